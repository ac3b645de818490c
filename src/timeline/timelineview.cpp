/*
 * Paints the model's rows as curves over time and turns mouse, wheel and key input into view
 * changes or signals. The model is held const, so an edit is only asked for by a signal and comes
 * back through rowsChanged, where shiftRows() moves the cached marks and the selection along
 * before the repaint. Painting, hit testing and dragging share m_scale, which keeps what is drawn
 * and what is hit in the same place; code here that moves it then calls changed(). A mouse press
 * sets m_press, and later moves and the release act by it.
 */
#include "timelineview.h"

#include "timeline/curveenvelope.h"
#include "timeline/motionmodel.h"

#include <QElapsedTimer>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

constexpr int kMarkBand = 4;     // the mark band at the ruler's foot
constexpr int kMarkerSize = 5;
constexpr int kHit = 6;          // pixels around a marker or a curve that still hit it
constexpr int kDragStart = 4;    // pixels before a press becomes a drag
constexpr int kPlotMargin = 4;
// Marks are read while painting until the paint has run this long (at least a few of
// them, so that reading always moves on); the rest soon after. A mark is the gate's
// test of a row, tens of microseconds each, so a long list shows its marks over a few
// frames instead of holding up the first.
constexpr qint64 kMarksBudgetNs = 12'000'000;
constexpr int kMarksAtLeast = 64;
constexpr double kWheelZoom = 1.0015;
// Curve points up to which edges are smoothed: smoothing strokes every segment, about
// 0.3 µs a point, while denser curves are filled per pixel column at a fraction of that.
constexpr qsizetype kSmoothPoints = 1500;

// A channel's curve, reduced to what a pixel column can show: where the curve enters
// the column, its lowest and highest point, and where it leaves. Zoomed in, each point
// has a column of its own and the curve is exact. Points far outside the view are
// clipped, so painting never meets coordinates it cannot represent.
class Curve
{
public:
    Curve(double left, double right) : m_left(left), m_right(right) {}

    // Points must come in order of time, since the first one past the right edge closes the curve
    // for good. Points left of the view are only remembered, so that the line entering the view
    // can be cut at the edge.
    void add(double x, double y)
    {
        if (m_done)
            return;
        if (m_hasPrevious) {
            const double px = m_previous.x();
            const double py = m_previous.y();
            // With the left edge at -4, a line from (-104, 0) to (96, 100) enters at y = 50. The
            // condition makes x greater than px, so the division is sound.
            if (px < m_left && x >= m_left)
                put(m_left, py + (y - py) * (m_left - px) / (x - px));
            if (x > m_right) {
                if (px <= m_right)
                    put(m_right, px == x ? y : py + (y - py) * (m_right - px) / (x - px));
                // The crossing at the right edge is the last point stored; whatever follows, such
                // as the hold to the list's end, is ignored.
                m_done = true;
            }
        }
        m_previous = {x, y};
        m_hasPrevious = true;
        if (x >= m_left && x <= m_right)
            put(x, y);
    }

    // Closes the column still open. Calling it again adds nothing, because flush() returns when no
    // column is open.
    const QPolygonF &points()
    {
        flush();
        return m_points;
    }

private:
    void put(double x, double y)
    {
        const int column = int(std::floor(x));
        // A point in a new column writes out the previous one; points in the same column only
        // widen its low and high and replace its last point.
        if (!m_open || column != m_column) {
            flush();
            m_column = column;
            m_first = m_last = {x, y};
            m_low = m_high = y;
            m_open = true;
            return;
        }
        m_low = std::min(m_low, y);
        m_high = std::max(m_high, y);
        m_last = {x, y};
    }

    // Writes at most four points per column. The heights 10, 2, 30, 12 come out unchanged, while
    // 10, 11, 12 become 10 and 12, since the extremes are then the ends. Low and high are placed
    // at the first point's x, which is less than a pixel off.
    void flush()
    {
        if (!m_open)
            return;
        m_open = false;
        m_points << m_first;
        const double x = m_first.x();
        if (m_low < std::min(m_first.y(), m_last.y()))
            m_points << QPointF(x, m_low);
        if (m_high > std::max(m_first.y(), m_last.y()))
            m_points << QPointF(x, m_high);
        if (m_last != m_first)
            m_points << m_last;
    }

    double m_left;
    double m_right;
    QPolygonF m_points;
    int m_column = std::numeric_limits<int>::min();
    QPointF m_first;
    QPointF m_last;
    double m_low = 0;
    double m_high = 0;
    bool m_open = false;
    QPointF m_previous;
    bool m_hasPrevious = false;
    bool m_done = false;
};

QString timeLabel(double ms, double step)
{
    // Enough decimals to tell neighbouring ticks apart: with a step of 200 ms, 400 ms reads "0.4
    // s"; with a step of 20 ms, 420 ms reads "0.42 s".
    const int decimals = step >= 1000 ? 0 : step >= 100 ? 1 : step >= 10 ? 2 : 3;
    return QStringLiteral("%1 s").arg(ms / 1000.0, 0, 'f', decimals);
}

} // namespace

TimelineView::TimelineView(const MotionModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("TimelineView"));
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, move events arrive only while a button is held, which is when
    // mouseMoveEvent() has something to do.
    setMouseTracking(false);
    // Qt does not clear the background for an opaque widget, so paintTimeline() has to fill the
    // whole area before it draws.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(120, 80);
    connect(&model, &MotionModel::rowsChanged, this, [this](int first, int removed, int inserted) {
        // The marks and the selection must be shifted before the repaint, which indexes m_marks by
        // the model's new row numbers.
        shiftRows(first, removed, inserted);
        update();
    });
    // One entry per row, where 0 means not read yet; markOf() fills it in on demand.
    m_marks.assign(std::size_t(model.count()), 0);
}

void TimelineView::setSources(Sources sources)
{
    m_sources = std::move(sources);
    update();
}

void TimelineView::setTexts(const QString &rowText, const QString &atText)
{
    m_rowText = rowText;
    m_atText = atText;
}

void TimelineView::changed()
{
    update();
    emit viewChanged();
}

void TimelineView::fitAll()
{
    m_scale.fit(double(m_model.totalTime()), width());
    // Once set, resizing and ordinary row changes leave the user's zoom alone; only a wholly new
    // list is fitted again.
    m_fitted = true;
    changed();
}

void TimelineView::showNewList()
{
    // Only the opening rows are fitted, up to kOpeningRows, so that a long list does not open
    // squeezed into a few pixels. An empty list returns with m_fitted unchanged, so the first fit
    // still happens once rows arrive.
    const int last = std::min(m_model.count(), kOpeningRows) - 1;
    if (last < 0)
        return;
    m_scale.fit(double(m_model.startOf(last) + m_model.waitOf(last)), width());
    m_fitted = true;
    changed();
}

void TimelineView::zoomBy(double factor)
{
    m_scale.zoomAt(width() / 2.0, factor);
    changed();
}

void TimelineView::showRow(int row)
{
    if (row < 0 || row >= m_model.count())
        return;
    const double start = double(m_model.startOf(row));
    const double end = start + double(m_model.waitOf(row));
    const double x0 = m_scale.xOf(start);
    const double x1 = m_scale.xOf(end);
    // A row wholly in view causes no movement, which keeps the picture still while stepping
    // through neighbours.
    if (x0 >= 0 && x1 <= width())
        return;
    // Puts the row's start a quarter of the width from the left: at width 800 a start at x = 1000
    // is panned by 800 and lands at 200. Near the list's start the scale's clamp can leave it
    // further left.
    m_scale.panBy(x0 - width() / 4.0);
    changed();
}

void TimelineView::setPlayhead(std::optional<double> ms, bool follow)
{
    // An unchanged time returns early and so causes neither a repaint nor viewChanged.
    if (m_playhead == ms)
        return;
    m_playhead = ms;
    if (ms && follow) {
        const double x = m_scale.xOf(*ms);
        // A page on when the playhead reaches the right edge, as a player turns pages.
        if (x < 0 || x > width() - 20)
            m_scale.panBy(x - 20);
    }
    changed();
}

void TimelineView::setSelectedMarker(Marker marker)
{
    if (m_selected == marker)
        return;
    m_selected = marker;
    update();
}

QRect TimelineView::plotRectFor(const QSize &size, bool legend) const
{
    // The size is a parameter because the picture painted need not be the widget's own size. The
    // height stays at 10 or more, which keeps the division by height - 1 in pulseAtY() and the
    // slope in yOf() meaningful in a tiny view.
    return QRect(0, kRuler + kPlotMargin, size.width(),
                 std::max(10, size.height() - kRuler - 2 * kPlotMargin - (legend ? kLegend : 0)));
}

// The lowest pulse stands on the bottom line and the highest on the top one. pulseAtY() is the
// inverse, and the two must change together or a dragged marker would leave the pointer.
double TimelineView::yOf(double pulse, const QRect &plot) const
{
    const double share = (pulse - MotionModel::kLowest) / double(MotionModel::kHighest - MotionModel::kLowest);
    return plot.bottom() - share * (plot.height() - 1);
}

double TimelineView::pulseAtY(double y) const
{
    const QRect plot = plotRect();
    const double share = (plot.bottom() - y) / double(std::max(1, plot.height() - 1));
    return MotionModel::kLowest + share * (MotionModel::kHighest - MotionModel::kLowest);
}

bool TimelineView::markersShown() const
{
    if (m_model.count() == 0)
        return false;
    const int first = std::max(0, m_model.rowAt(qint64(std::floor(m_scale.msAt(0)))));
    const int last = m_model.rowAt(qint64(std::ceil(m_scale.msAt(width()))));
    // Markers show while the view has at least five pixels per row: at width 800, up to 160 rows.
    // The same test guards markerAt(), so a marker that is not drawn cannot be hit.
    return last - first + 1 <= std::max(1, width() / 5);
}

// Keeps m_marks and the selection in line with the model after removed rows at first gave way to
// inserted ones. The model already holds the new rows here while m_marks still has the old length,
// so the test for a wholly new list has to come before m_marks is changed.
void TimelineView::shiftRows(int first, int removed, int inserted)
{
    // A list replaced as a whole (a file opened) is shown whole.
    const bool newList = first == 0 && removed == int(m_marks.size()) && removed != inserted && inserted > 0;
    // Rows that were replaced are read again; rows after them move along.
    if (first > int(m_marks.size()))
        first = int(m_marks.size());
    const int gone = std::min<int>(removed, int(m_marks.size()) - first);
    m_marks.erase(m_marks.begin() + first, m_marks.begin() + first + gone);
    m_marks.insert(m_marks.begin() + first, std::size_t(inserted), 0);
    // If the lengths still disagree, all marks are forgotten and read again, because a shifted
    // cache would tint the wrong rows and paintTimeline() indexes it without a bounds check.
    if (m_marks.size() != std::size_t(m_model.count()))
        m_marks.assign(std::size_t(m_model.count()), 0);
    // With rows 2 to 4 replaced by one row, a selection on row 7 moves to 5 and one on row 3 is
    // cleared. When as many rows come in as go out, the selection stays, so editing a row in
    // place, as a drag or nudge does, keeps its marker selected.
    if (m_selected.isValid() && m_selected.row >= first) {
        if (m_selected.row < first + removed && removed != inserted)
            m_selected = {};
        else if (m_selected.row >= first + removed)
            m_selected.row += inserted - removed;
    }
    // The fit needs the widget's real width, so it waits while the view is hidden.
    if (m_model.count() > 0 && (!m_fitted || newList) && isVisible())
        showNewList();
}

void TimelineView::invalidateMarks()
{
    std::fill(m_marks.begin(), m_marks.end(), 0);
    update();
}

// Returns 0 for an unmarked row, else one more than the colour's index in m_markColours. The
// stored byte is one higher again, because 0 there means unread: 1 is read and unmarked, 2 is the
// first colour. It is const but fills the cache, so painting and tips can both call it.
int TimelineView::markOf(int row) const
{
    if (row < 0 || std::size_t(row) >= m_marks.size())
        return 0;
    quint8 &mark = m_marks[std::size_t(row)];
    if (mark == 0) {
        const QColor colour = m_sources.markColour ? m_sources.markColour(row) : QColor();
        mark = 1;
        if (colour.isValid()) {
            auto it = std::find(m_markColours.begin(), m_markColours.end(), colour.rgba());
            // The limit keeps the stored value within a byte: the 250th colour has index 249 and
            // is stored as 251. Once the table is full, a row with a further new colour counts as
            // unmarked.
            if (it == m_markColours.end() && m_markColours.size() < 250)
                it = m_markColours.insert(m_markColours.end(), colour.rgba());
            if (it != m_markColours.end())
                mark = quint8(2 + (it - m_markColours.begin()));
        }
    }
    return mark - 1;
}

void TimelineView::readMarksLater()
{
    // A paint may ask once for each row it skipped; the flag folds these into one repaint. The
    // zero timer lets waiting events run first, so the view keeps answering while a long list's
    // marks fill in.
    if (m_marksQueued)
        return;
    m_marksQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_marksQueued = false;
        update();
    });
}

void TimelineView::paintEvent(QPaintEvent *)
{
    // Runs before anything is read, so that whatever the callback updates is already in this
    // paint.
    if (m_sources.beforePaint)
        m_sources.beforePaint();
    QPainter painter(this);
    paintTimeline(painter, size(), false);
    if (hasFocus()) {
        painter.setPen(QPen(QColor(0x1c, 0x7e, 0xd6), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

// Draws back to front: background, selected rows, grid, mark tints, curves, markers, sound flags,
// playhead. Moving a step changes what covers what. Times come from the widget's own scale, so a
// wider size shows more time at the same zoom, not the same span enlarged.
void TimelineView::paintTimeline(QPainter &p, const QSize &size, bool legend) const
{
    const QRect plot = plotRectFor(size, legend);
    const int width = size.width();
    const double t0 = m_scale.msAt(0);
    const double t1 = m_scale.msAt(width);
    const qint64 total = m_model.totalTime();
    // Without a source every bit is set, so all channels show.
    const quint32 visible = m_sources.visibleChannels ? m_sources.visibleChannels() : ~0u;
    const auto colour = [this](int channel) {
        return m_sources.colour ? m_sources.colour(channel) : QColor(Qt::darkGray);
    };

    p.fillRect(QRect(QPoint(), size), Qt::white);
    p.fillRect(QRect(0, 0, width, kRuler), QColor(0xf1, 0xf3, 0xf5));
    // Past the list's end.
    if (const double xEnd = m_scale.xOf(double(total)); xEnd < width)
        p.fillRect(QRectF(std::max(0.0, xEnd), plot.top(), width - std::max(0.0, xEnd), plot.height()),
                   QColor(0xf8, 0xf9, 0xfa));

    // The selected rows, as spans.
    if (m_sources.selectedRows && m_model.count() > 0) {
        const QColor span(0x1c, 0x7e, 0xd6, 45);
        for (const auto &[first, last] : m_sources.selectedRows()) {
            // The pairs are inclusive row numbers from outside this class; a pair that does not
            // fit the model's present rows is skipped before startOf() is asked.
            if (first < 0 || last >= m_model.count() || first > last)
                continue;
            const double x0 = m_scale.xOf(double(m_model.startOf(first)));
            const double x1 = m_scale.xOf(double(m_model.startOf(last) + m_model.waitOf(last)));
            if (x1 < 0 || x0 > width)
                continue;
            // At least two pixels wide, so that a selected row still shows when zoomed far out or
            // when its wait is zero.
            p.fillRect(QRectF(x0, 0, std::max(2.0, x1 - x0), plot.bottom() + kPlotMargin), span);
        }
    }

    // Pulse lines and the ruler's ticks.
    QFont small = font();
    small.setPointSizeF(std::max(6.0, small.pointSizeF() - 1.5));
    p.setFont(small);
    const QFontMetrics metrics(small);
    p.setPen(QColor(0xe9, 0xec, 0xef));
    for (int pulse = MotionModel::kLowest; pulse <= MotionModel::kHighest; pulse += 500)
        p.drawLine(QPointF(0, yOf(pulse, plot)), QPointF(width, yOf(pulse, plot)));
    // The gap asked for is the width of a sample label plus 14 pixels, measured in the small font,
    // so labels follow the font's size.
    const double step = TimelineScale::tickStep(m_scale.msPerPixel(), metrics.horizontalAdvance(QStringLiteral("00.00 s")) + 14);
    // Starts at the first multiple of step in view, so ticks stay on round times while panning:
    // with t0 at 1300 and a step of 500 the first tick is 1500.
    for (double t = std::ceil(t0 / step) * step; t <= t1; t += step) {
        const double x = m_scale.xOf(t);
        p.setPen(QColor(0xe9, 0xec, 0xef));
        p.drawLine(QPointF(x, kRuler), QPointF(x, plot.bottom()));
        p.setPen(QColor(0x86, 0x8e, 0x96));
        p.drawLine(QPointF(x, kRuler - 6), QPointF(x, kRuler));
        p.setPen(QColor(0x49, 0x50, 0x57));
        p.drawText(QPointF(x + 3, kRuler - 7), timeLabel(t, step));
    }
    p.setPen(QColor(0xad, 0xb5, 0xbd));
    for (int pulse = MotionModel::kLowest; pulse <= MotionModel::kHighest; pulse += 500)
        p.drawText(QPointF(2, yOf(pulse, plot) - 2), QString::number(pulse));

    // One pass over the rows in view: curves, markers, marks and sound flags.
    struct Dot
    {
        QPointF at;
        int channel;
        Marker marker;
    };
    struct Band
    {
        double x0;
        double x1;
        int mark;
        int row;
    };
    std::vector<Dot> dots;
    std::vector<Band> bands;
    std::vector<double> flags;
    std::vector<Curve> curves;
    curves.reserve(MotionModel::kChannels + 1);
    // Index 0 stays unused so that a channel's number is its index. The four extra pixels on each
    // side put the cut ends of the lines outside the picture.
    for (int n = 0; n <= MotionModel::kChannels; ++n)
        curves.emplace_back(-4.0, width + 4.0);
    // The pulse each channel was last sent to; empty until a row names the channel, so no curve is
    // drawn before its first target is known.
    std::array<std::optional<int>, MotionModel::kChannels + 1> held{};
    std::array<double, MotionModel::kChannels + 1> heldY{}; // where held stands
    m_lastPaintRows = 0;
    if (m_model.count() > 0 && t1 >= 0) {
        const int first = std::max(0, m_model.rowAt(qint64(std::floor(t0))));
        const bool showDots = markersShown();
        MotionModel::Cursor c = m_model.cursor(first);
        const double firstX = m_scale.xOf(double(c.start()));
        for (int n = 1; n <= MotionModel::kChannels; ++n) {
            if (!(visible & (1u << (n - 1))))
                continue;
            // Rows before the view are not walked; the model gives the pulse each channel brings
            // into the first row. The curve starts at that row's start, often left of the view,
            // and Curve cuts it at the edge.
            held[std::size_t(n)] = m_model.heldBefore(first, n);
            if (held[std::size_t(n)]) {
                heldY[std::size_t(n)] = yOf(*held[std::size_t(n)], plot);
                curves[std::size_t(n)].add(firstX, heldY[std::size_t(n)]);
            }
        }
        int marksRead = 0;
        QElapsedTimer marksClock;
        marksClock.start();
        // Rows come in order of time, so the walk stops at the first one starting beyond the right
        // edge, and the cost follows the rows in view instead of the list's length.
        for (; !c.atEnd() && c.start() <= t1; c.next()) {
            ++m_lastPaintRows;
            const MotionRow &row = c.current();
            const double xs = m_scale.xOf(double(c.start()));
            if (row.kind == MotionRow::Kind::Sound)
                flags.push_back(xs);
            const int r = c.row();
            // The order of the tests matters. A mark already read costs nothing and is not
            // counted; the first 64 unread ones are read whatever the clock says; after that the
            // clock decides. Each paint thus makes progress and the repaints come to an end.
            if (m_marks[std::size_t(r)] != 0 || marksRead++ < kMarksAtLeast
                || marksClock.nsecsElapsed() < kMarksBudgetNs) {
                if (const int mark = markOf(r)) {
                    const double xw = m_scale.xOf(double(c.start() + c.wait()));
                    // Neighbouring rows with the same mark grow one band. Besides saving fills,
                    // this keeps the half-transparent tint from showing darker seams where two
                    // bands would overlap.
                    if (!bands.empty() && bands.back().mark == mark && bands.back().x1 >= xs - 0.5)
                        bands.back().x1 = xw;
                    else
                        bands.push_back({xs, xw, mark, r});
                }
            } else {
                // The cast drops const only to set the queue flag and start the timer; nothing
                // this paint reads is changed.
                const_cast<TimelineView *>(this)->readMarksLater();
            }
            // Stands after the flag and mark steps on purpose: a row that moves no visible channel
            // can still be a sound or carry a mark.
            if (!(row.mask & visible))
                continue;
            // A move ends at the row's start plus its time, not its wait. A negative time counts
            // as zero, here and in markerAt(), markerPos() and tipAt(), so marker, hit and tip
            // agree.
            const double xe = m_scale.xOf(double(c.start() + std::max(0, row.time)));
            const quint32 *groups = c.groups();
            for (int g = 0; g < row.count; ++g) {
                const int n = MotionRow::channelOf(groups[g]);
                if (!(visible & (1u << (n - 1))))
                    continue;
                const int to = m_model.resolve(groups[g]);
                const double y = yOf(to, plot);
                Curve &curve = curves[std::size_t(n)];
                // First the old pulse is held level to the row's start, then the line runs to the
                // new target. For a channel at 1500 and a row at 2000 ms that goes to 2000 in 500
                // ms, the points are (2000 ms, 1500) and (2500 ms, 2000). Without the first point
                // the line would slope all the way from the previous move. A channel with nothing
                // held begins at the end of its first move.
                if (held[std::size_t(n)])
                    curve.add(xs, heldY[std::size_t(n)]);
                curve.add(xe, y);
                held[std::size_t(n)] = to;
                heldY[std::size_t(n)] = y;
                if (showDots)
                    dots.push_back({{xe, y}, n, {r, n}});
            }
        }
    }

    // Marked rows: the list's tint behind the curves, and a band on the ruler.
    for (const Band &b : bands) {
        // A band's mark is one more than its colour's index; rows with mark 0 made no band, so the
        // index cannot go below zero.
        const QColor tint = QColor::fromRgba(m_markColours[std::size_t(b.mark - 1)]);
        const QRectF span(b.x0, plot.top(), std::max(2.0, b.x1 - b.x0), plot.height());
        p.fillRect(span, QColor(tint.red(), tint.green(), tint.blue(), 110));
        // The ruler's band uses the same hue with saturation raised to at least 160 and value held
        // to at most 210, so a pale tint still stands out on the light ruler.
        p.fillRect(QRectF(b.x0, kRuler - kMarkBand, std::max(2.0, b.x1 - b.x0), kMarkBand),
                   QColor::fromHsv(tint.hsvHue(), std::max(tint.hsvSaturation(), 160), std::min(tint.value(), 210)));
    }

    // The curves hold their last pulse to the list's end. Cosmetic one-pixel pens: a wider
    // pen is outlined as a path, which costs seconds for a dense curve. Smoothed edges
    // only while the curves are sparse enough to afford them.
    const double xEnd = m_scale.xOf(double(total));
    qsizetype points = 0;
    for (int n = 1; n <= MotionModel::kChannels; ++n) {
        if (const std::optional<int> last = held[std::size_t(n)])
            curves[std::size_t(n)].add(std::max(xEnd, 0.0), yOf(*last, plot));
        // points() also closes the curve's last column, so it comes after the final add(). The sum
        // runs over all channels, because the cost of smoothing depends on them together.
        points += curves[std::size_t(n)].points().size();
    }
    std::vector<QColor> colours(MotionModel::kChannels + 1);
    for (int n = 1; n <= MotionModel::kChannels; ++n)
        colours[std::size_t(n)] = colour(n);
    // Only here are edges smoothed, and the hint is switched off again so that grid lines, markers
    // and flags drawn later stay sharp.
    if (points <= kSmoothPoints) {
        p.setRenderHint(QPainter::Antialiasing, true);
        for (int n = 1; n <= MotionModel::kChannels; ++n) {
            const QPolygonF &line = curves[std::size_t(n)].points();
            if (line.size() < 2)
                continue;
            QPen pen(colours[std::size_t(n)], 1);
            pen.setCosmetic(true);
            p.setPen(pen);
            p.drawPolyline(line);
        }
        p.setRenderHint(QPainter::Antialiasing, false);
    } else {
        std::vector<QRect> spans;
        // One envelope and one span buffer serve all channels in turn. Without clear() a channel's
        // colour would also fill the columns of the channels before it.
        CurveEnvelope envelope(-4, width + 4);
        for (int n = 1; n <= MotionModel::kChannels; ++n) {
            const QPolygonF &line = curves[std::size_t(n)].points();
            if (line.size() < 2)
                continue;
            envelope.clear();
            for (qsizetype i = 1; i < line.size(); ++i)
                envelope.addSegment(line[i - 1], line[i]);
            envelope.spans(spans);
            p.setPen(Qt::NoPen);
            p.setBrush(colours[std::size_t(n)]);
            p.drawRects(spans.data(), int(spans.size()));
            // What the envelope hands back as lines is stroked on top of its filled spans in the
            // same colour.
            if (const std::vector<QLineF> &lines = envelope.lines(); !lines.empty()) {
                QPen pen(colours[std::size_t(n)], 1);
                pen.setCosmetic(true);
                p.setPen(pen);
                p.drawLines(lines.data(), int(lines.size()));
            }
        }
    }

    // Markers a channel at a time, each a square in the channel's colour inside a darker
    // frame, filled as whole pixels; the selected one last so that it stays on top.
    std::optional<Dot> selectedDot;
    std::vector<QRect> frames;
    std::vector<QRect> insides;
    p.setPen(Qt::NoPen);
    // Grouping by channel lets each colour be set once and its squares drawn in two calls. Frames
    // come before insides, or the darker squares would cover the bright ones.
    for (int n = 1; n <= MotionModel::kChannels && !dots.empty(); ++n) {
        frames.clear();
        insides.clear();
        for (const Dot &d : dots) {
            if (d.channel != n)
                continue;
            if (d.marker == m_selected) {
                selectedDot = d;
                continue;
            }
            // A marker at x = 100 gives lround(97.5) = 98, so its frame covers pixels 98 to 103
            // and its inside 99 to 102. Whole pixels keep all markers equally sharp.
            const QRect frame(int(std::lround(d.at.x() - kMarkerSize / 2.0)), int(std::lround(d.at.y() - kMarkerSize / 2.0)),
                              kMarkerSize + 1, kMarkerSize + 1);
            frames.push_back(frame);
            insides.push_back(frame.adjusted(1, 1, -1, -1));
        }
        if (frames.empty())
            continue;
        const QColor c = colours[std::size_t(n)];
        p.setBrush(c.darker(150));
        p.drawRects(frames.data(), int(frames.size()));
        p.setBrush(c);
        p.drawRects(insides.data(), int(insides.size()));
    }
    // Filled only when the selected marker's row was walked and markers are shown; a selection
    // outside the view draws nothing.
    if (selectedDot) {
        constexpr double half = (kMarkerSize + 2) / 2.0;
        p.setPen(QPen(QColor(Qt::black), 2));
        p.setBrush(colours[std::size_t(selectedDot->channel)]);
        p.drawRect(QRectF(selectedDot->at.x() - half, selectedDot->at.y() - half, 2 * half, 2 * half));
    }

    // Sound rows: a flag at the row's start.
    const QColor coral(0xff, 0x7f, 0x50);
    for (const double x : flags) {
        p.setPen(QPen(coral, 1, Qt::DashLine));
        p.drawLine(QPointF(x, kRuler), QPointF(x, plot.bottom()));
        QPainterPath flag;
        flag.moveTo(x, kRuler + 1);
        flag.lineTo(x + 8, kRuler + 4);
        flag.lineTo(x, kRuler + 7);
        flag.closeSubpath();
        p.fillPath(flag, coral);
    }

    if (m_playhead) {
        const double x = m_scale.xOf(*m_playhead);
        p.setPen(QPen(QColor(0xe0, 0x31, 0x31), 2));
        p.drawLine(QPointF(x, 0), QPointF(x, plot.bottom() + kPlotMargin));
        QPainterPath head;
        head.moveTo(x - 5, 0);
        head.lineTo(x + 5, 0);
        head.lineTo(x, 7);
        head.closeSubpath();
        p.fillPath(head, QColor(0xe0, 0x31, 0x31));
    }

    p.setPen(QColor(0xde, 0xe2, 0xe6));
    p.drawLine(0, kRuler, width, kRuler);

    if (legend) {
        // The channels shown, so a shared picture says which curve is which.
        double x = 4;
        const double y = size.height() - kLegend / 2.0;
        for (int n = 1; n <= MotionModel::kChannels; ++n) {
            if (!(visible & (1u << (n - 1))))
                continue;
            p.fillRect(QRectF(x, y - 4, 8, 8), colour(n));
            p.setPen(QColor(0x49, 0x50, 0x57));
            const QString name = QStringLiteral("S%1").arg(n);
            p.drawText(QPointF(x + 11, y + metrics.ascent() / 2.0 - 1), name);
            x += 16 + metrics.horizontalAdvance(name);
        }
    }
}

// Finds the nearest visible marker within a square around the pointer, taking the larger of the
// two offsets as the distance. Starting at kHit + 0.5 lets an offset of 6 pixels count and one of
// 6.5 miss. The comparison is strict, so of two equally near markers the earlier row, then the
// earlier group, wins.
TimelineView::Marker TimelineView::markerAt(const QPointF &pos) const
{
    if (!markersShown() || !plotRect().adjusted(0, -kHit, 0, kHit).contains(pos.toPoint()))
        return {};
    const quint32 visible = m_sources.visibleChannels ? m_sources.visibleChannels() : ~0u;
    // A row's marker lies before the next row starts, so only rows starting near the
    // pointer can hold it.
    const int first = std::max(0, m_model.rowAt(qint64(std::floor(m_scale.msAt(pos.x() - kHit)))));
    const int last = m_model.rowAt(qint64(std::ceil(m_scale.msAt(pos.x() + kHit))));
    const QRect plot = plotRect();
    Marker best;
    double bestDistance = kHit + 0.5;
    for (MotionModel::Cursor c = m_model.cursor(first); !c.atEnd() && c.row() <= last; c.next()) {
        const MotionRow &row = c.current();
        const double x = m_scale.xOf(double(c.start() + std::max(0, row.time)));
        for (int g = 0; g < row.count; ++g) {
            const int n = MotionRow::channelOf(c.groups()[g]);
            if (!(visible & (1u << (n - 1))))
                continue;
            const double y = yOf(m_model.resolve(c.groups()[g]), plot);
            const double distance = std::max(std::abs(x - pos.x()), std::abs(y - pos.y()));
            if (distance < bestDistance) {
                bestDistance = distance;
                best = {c.row(), n};
            }
        }
    }
    return best;
}

// Gives a place outside the widget for a row scrolled out of view, and nothing when the model has
// no target for that row and channel.
std::optional<QPointF> TimelineView::markerPos(Marker marker) const
{
    const std::optional<int> target = m_model.targetOf(marker.row, marker.channel);
    if (!target)
        return std::nullopt;
    const qint64 at = m_model.startOf(marker.row) + std::max(0, m_model.row(marker.row).time);
    return QPointF(m_scale.xOf(double(at)), yOf(*target, plotRect()));
}

// Answers with the first thing that fits: on the ruler the mark or the time, below it a marker, a
// sound flag, a curve, and last the row's mark. The order runs from small targets to large ones,
// since a mark's tint fills the plot's whole height and would otherwise hide the tips of
// everything on it.
QString TimelineView::tipAt(const QPointF &pos) const
{
    const double ms = m_scale.msAt(pos.x());
    const int row = m_model.rowAt(qint64(std::floor(ms)));
    const QString at = m_atText.arg(ms / 1000.0, 0, 'f', 3);
    if (row >= 0 && pos.y() < kRuler) {
        // The band is only four pixels high, so two more above it also count.
        if (markOf(row) && m_sources.markTip && pos.y() >= kRuler - kMarkBand - 2)
            return m_rowText.arg(row + 1) + QStringLiteral(": ") + m_sources.markTip(row);
        return m_rowText.arg(row + 1) + QStringLiteral(", ") + at;
    }
    const auto describe = [this](int channel, double pulse) {
        return QStringLiteral("S%1: %2").arg(channel).arg(m_sources.pulseText ? m_sources.pulseText(channel, pulse)
                                                                              : QString::number(qRound(pulse)));
    };
    if (const Marker m = markerAt(pos); m.isValid()) {
        const qint64 end = m_model.startOf(m.row) + std::max(0, m_model.row(m.row).time);
        return describe(m.channel, *m_model.targetOf(m.row, m.channel)) + QStringLiteral(", ")
               + m_rowText.arg(m.row + 1) + QStringLiteral(", ") + m_atText.arg(double(end) / 1000.0, 0, 'f', 3);
    }
    // A sound flag says what it plays.
    if (row >= 0 && m_model.row(row).kind == MotionRow::Kind::Sound
        && std::abs(m_scale.xOf(double(m_model.startOf(row))) - pos.x()) <= kHit && m_sources.line)
        return m_sources.line(row) + QStringLiteral(", ") + m_rowText.arg(row + 1);
    // The nearest curve within reach.
    const quint32 visible = m_sources.visibleChannels ? m_sources.visibleChannels() : ~0u;
    const QRect plot = plotRect();
    int best = 0;
    double bestPulse = 0;
    double bestDistance = kHit + 0.5;
    for (int n = 1; n <= MotionModel::kChannels; ++n) {
        if (!(visible & (1u << (n - 1))))
            continue;
        // Asks for the pulse at the pointer's time, so the distance is measured straight up or
        // down. A channel without a pulse at that time is passed over.
        const std::optional<double> pulse = m_model.pulseAt(n, qint64(std::llround(ms)));
        if (!pulse)
            continue;
        const double distance = std::abs(yOf(*pulse, plot) - pos.y());
        if (distance < bestDistance) {
            bestDistance = distance;
            best = n;
            bestPulse = *pulse;
        }
    }
    if (best)
        return describe(best, bestPulse) + QStringLiteral(", ") + at;
    if (row >= 0 && markOf(row) && m_sources.markTip)
        return m_rowText.arg(row + 1) + QStringLiteral(": ") + m_sources.markTip(row);
    return {};
}

bool TimelineView::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        // Over nothing in particular, the view's own tip says how to use it.
        const QString found = tipAt(help->pos());
        const QString tip = found.isEmpty() ? toolTip() : found;
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, this);
        // Tips are handled wholly here; passing the event on would let QWidget show its own tip
        // over the one just found.
        return true;
    }
    return QWidget::event(event);
}

void TimelineView::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    const QPointF pos = event->position();
    // m_pressPos stays for the whole gesture, to measure the travel that makes a drag, while
    // m_lastPos follows the pointer for panning.
    m_pressPos = m_lastPos = pos;
    m_moved = false;
    m_axis = Axis::Undecided;
    if (event->button() == Qt::MiddleButton) {
        m_press = Press::Pan;
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    if (pos.y() < kRuler) {
        // Scrubbing starts at once only when the playhead itself is grabbed. A press elsewhere on
        // the ruler waits: released in place it jumps there, moved it pans.
        const bool onPlayhead = m_playhead && std::abs(m_scale.xOf(*m_playhead) - pos.x()) <= kHit;
        m_press = onPlayhead && m_scrubAllowed ? Press::Scrub : Press::Ruler;
        return;
    }
    if (const Marker m = markerAt(pos); m.isValid()) {
        m_press = Press::Marker;
        m_dragged = m;
        // The row's start is kept from the press, so the pointer's time is measured from one fixed
        // point while the drag's previews change rows.
        m_dragStart = m_model.startOf(m.row);
        setSelectedMarker(m);
        // Sent before any markerDragged, so the receiver can keep the row as it was and put it
        // back if the drag is dropped.
        emit markerPressed(m.row, m.channel);
        return;
    }
    m_press = Press::Plot;
}

void TimelineView::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF pos = event->position();
    const QPointF travel = pos - m_pressPos;
    // Once set it stays set, so a drag that returns near its start can still restore the old
    // value.
    if (!m_moved && std::max(std::abs(travel.x()), std::abs(travel.y())) >= kDragStart)
        m_moved = true;
    switch (m_press) {
    case Press::None:
        break;
    case Press::Ruler:
    case Press::Plot:
        if (!m_moved)
            break;
        // From here the gesture is a pan, so the release neither jumps the playhead nor picks a
        // row.
        m_press = Press::Pan;
        [[fallthrough]];
    case Press::Pan:
        // Moving the pointer right brings earlier times into view, so the content follows the
        // hand.
        m_scale.panBy(m_lastPos.x() - pos.x());
        changed();
        break;
    case Press::Scrub:
        emit scrubbed(std::max(0.0, m_scale.msAt(pos.x())));
        break;
    case Press::Marker: {
        if (!m_moved)
            break;
        // The axis is chosen once, at the first move of four pixels or more, and kept until the
        // next press, so one drag changes either pulse or time. Equal travel counts as a pulse
        // drag.
        if (m_axis == Axis::Undecided)
            m_axis = std::abs(travel.x()) > std::abs(travel.y()) ? Axis::Time : Axis::Pulse;
        if (m_axis == Axis::Pulse) {
            // A pointer above or below the plot gives a pulse outside the drawn range; it is
            // passed on as it is, and the channel's limits are left to the receiver.
            const int pulse = int(std::lround(pulseAtY(pos.y())));
            emit markerDragged(m_dragged.row, m_dragged.channel, pulse, std::nullopt);
        } else {
            const double ms = m_scale.msAt(pos.x()) - double(m_dragStart);
            // The row's new time is the distance from its start, rounded to a multiple of
            // kTimeStep. Left of the start it stays at 0.
            const qint64 time = std::max<qint64>(0, std::llround(ms / kTimeStep) * kTimeStep);
            emit markerDragged(m_dragged.row, m_dragged.channel, std::nullopt, time);
        }
        break;
    }
    }
    m_lastPos = pos;
}

void TimelineView::mouseReleaseEvent(QMouseEvent *event)
{
    // Cleared before any signal goes out, so a slot that leads back into this view finds no press
    // active. After Escape it is already None, and the release then does nothing.
    const Press press = std::exchange(m_press, Press::None);
    const QPointF pos = event->position();
    switch (press) {
    case Press::Marker:
        emit dragFinished(true); // a click without a drag changes nothing
        break;
    case Press::Ruler:
        if (m_scrubAllowed)
            emit scrubbed(std::max(0.0, m_scale.msAt(pos.x())));
        break;
    case Press::Plot:
        // A plain click in the plot picks the row under the pointer's time; rowAt() gives a
        // negative number where there is none.
        if (const int row = m_model.rowAt(qint64(std::floor(m_scale.msAt(pos.x())))); row >= 0)
            emit rowPicked(row);
        break;
    case Press::None:
    case Press::Pan:
    case Press::Scrub:
        break;
    }
}

void TimelineView::wheelEvent(QWheelEvent *event)
{
    const QPoint delta = event->angleDelta();
    if (delta.x() != 0 || event->modifiers() & Qt::ShiftModifier) {
        // A sideways wheel, or Shift with the wheel, pans.
        m_scale.panBy(-(delta.x() != 0 ? delta.x() : delta.y()) / 2.0);
    } else {
        // The power makes zooming the same in small and large wheel steps: a delta of 120 zooms by
        // about 1.2, and two of 60 give the same.
        m_scale.zoomAt(event->position().x(), std::pow(kWheelZoom, delta.y()));
    }
    changed();
    event->accept();
}

void TimelineView::keyPressEvent(QKeyEvent *event)
{
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const int big = shift ? 10 : 1;
    switch (event->key()) {
    case Qt::Key_Escape:
        if (m_press == Press::Marker) {
            // Ends the drag while the button is still down: later moves find no press and change
            // nothing. dragFinished(false) tells the receiver to drop what the drag had previewed.
            m_press = Press::None;
            if (m_moved)
                emit dragFinished(false);
            return;
        }
        break;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (ctrl)
            pickNeighbour(0, event->key() == Qt::Key_Up ? -1 : 1);
        else if (m_selected.isValid())
            emit nudged((event->key() == Qt::Key_Up ? 1 : -1) * kNudgePulse * big, 0);
        // Arrow keys end here even with nothing selected, so they do not pass on to the parent.
        return;
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (ctrl)
            pickNeighbour(event->key() == Qt::Key_Left ? -1 : 1, 0);
        else if (m_selected.isValid())
            emit nudged(0, (event->key() == Qt::Key_Left ? -1 : 1) * kNudgeTime * big);
        return;
    case Qt::Key_Plus:
    // On many keyboards plus is Shift with the equals key, so the bare key zooms in as well.
    case Qt::Key_Equal:
        zoomBy(1.5);
        return;
    case Qt::Key_Minus:
        zoomBy(1 / 1.5);
        return;
    case Qt::Key_0:
        fitAll();
        return;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        // Moves by four fifths of the width, so a fifth of the old view stays in sight.
        m_scale.panBy((event->key() == Qt::Key_PageUp ? -0.8 : 0.8) * width());
        changed();
        return;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

// Moves the selection from the keyboard, by row or by channel, over visible channels only. It
// works on a copy of the marker and selects it at the end, so a search that finds nothing leaves
// the selection as it was.
void TimelineView::pickNeighbour(int rowStep, int channelStep)
{
    const quint32 visible = m_sources.visibleChannels ? m_sources.visibleChannels() : ~0u;
    if (m_model.count() == 0)
        return;
    // With nothing selected the search starts at the row under the view's middle, with channel 0,
    // which stands for none yet.
    Marker m = m_selected.isValid() ? m_selected : Marker{std::max(0, m_model.rowAt(qint64(m_scale.msAt(width() / 2.0)))), 0};
    const auto named = [&](int row, int channel) {
        return channel >= 1 && channel <= MotionModel::kChannels && (visible & (1u << (channel - 1)))
               && m_model.row(row).names(channel);
    };
    if (channelStep != 0 || !m.isValid()) {
        // The next channel the row names, round its channels.
        const int step = channelStep == 0 ? 1 : channelStep;
        for (int i = 1, n = m.channel; i <= MotionModel::kChannels; ++i) {
            // Wraps in both directions: from the last channel a step of 1 leads to channel 1, and
            // from channel 1 a step of -1 leads to the last. Adding kChannels keeps the remainder
            // from going negative.
            n = (n - 1 + step + MotionModel::kChannels) % MotionModel::kChannels + 1;
            if (named(m.row, n)) {
                m.channel = n;
                break;
            }
        }
    }
    for (int row = m.row + rowStep; rowStep != 0 && row >= 0 && row < m_model.count(); row += rowStep) {
        // Rows that name no visible channel are stepped over. The first that does is taken,
        // keeping the channel when the row names it and otherwise using its lowest visible one.
        if (m_model.row(row).mask & visible) {
            m.row = row;
            if (!named(row, m.channel)) {
                for (int n = 1; n <= MotionModel::kChannels; ++n) {
                    if (named(row, n)) {
                        m.channel = n;
                        break;
                    }
                }
            }
            break;
        }
    }
    // Catches a start that names nothing visible, for instance when the selected marker's channel
    // has since been hidden and no neighbour was found.
    if (!named(m.row, m.channel))
        return;
    setSelectedMarker(m);
    showRow(m.row);
    emit markerPicked(m.row, m.channel);
}

void TimelineView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Gives the first fit once the widget has a width; after any fit, resizing keeps the scale and
    // only shows more or less time.
    if (!m_fitted && m_model.count() > 0)
        showNewList();
}
