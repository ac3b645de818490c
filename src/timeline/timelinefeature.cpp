/*
 * Adds a timeline pane to the command list's splitter and ties the list, the motion model, the
 * view, the servo panel and playback together. The list holds the data: the model follows it, the
 * view draws from the model and from callbacks, and an edit made on the timeline goes back as new
 * line text. Drags and the smoothing frame write previews with the undo history switched off, then
 * restore the old text and write the result once with the history on. The pane has to be built
 * before the list and playback are connected, because those handlers use its view.
 */
#include "timelinefeature.h"

#include "editor/commandlistmodel.h"
#include "editor/editorfeature.h"
#include "editor/listfiles.h"
#include "link/boardlink.h"
#include "panel/panelfeature.h"
#include "panel/servopanel.h"
#include "panel/servovalues.h"
#include "panel/tfservo.h"
#include "settings/settings.h"
#include "timeline/motionedit.h"
#include "timeline/motionmodel.h"
#include "timeline/rowmirror.h"
#include "timeline/timelinelegend.h"
#include "timeline/timelineview.h"
#include "timeline/tsvformmirrorpairs.h"
#include "timeline/tsvformsmooth.h"
#include "ui/designed.h"
#include "ui/featurehost.h"
#include "ui/languagepass.h"
#include "ui/listgrid.h"
#include "ui/tmsgframe.h"

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QSaveFile>
#include <QSplitter>
#include <QSvgGenerator>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

using namespace std::chrono_literals;

namespace {

constexpr int kLegendWidth = 64;
// About thirty playhead updates a second.
constexpr auto kPlayheadFrame = 33ms;

QString name(const char *objectName)
{
    return QString::fromLatin1(objectName);
}

// While it lives, changes of the list are not recorded: previews that are undone
// before the real edit is made.
class Unrecorded
{
public:
    // The earlier state is kept, not assumed to be on, so a guard inside another one does not
    // switch the history back on too early.
    explicit Unrecorded(CommandListHistory &history) : m_history(history), m_was(history.isEnabled())
    {
        m_history.setEnabled(false);
    }
    ~Unrecorded() { m_history.setEnabled(m_was); }
    Unrecorded(const Unrecorded &) = delete;
    Unrecorded &operator=(const Unrecorded &) = delete;

private:
    CommandListHistory &m_history;
    bool m_was;
};

} // namespace

TimelineFeature::TimelineFeature(FeatureHost &host, EditorFeature &editor, QObject *parent)
    : QObject(parent)
    , m_host(host)
    , m_editor(editor)
    , m_list(editor.commandList())
    , m_grid(editor.commandGrid())
{
    m_model = new MotionModel(this);
    // The model has to exist before the pane, since the view is built on a reference to it. The
    // references and limits are then set once here and again before each paint.
    m_model->follow(m_list);
    syncResolution();
    // The list's start column reads the same start times the timeline draws.
    m_list->setStartTimes([this](int row) -> std::optional<qint64> {
        // The list may ask for a row that the model does not hold, and such a row has no start
        // time.
        if (row < 0 || row >= m_model->count())
            return std::nullopt;
        return m_model->startOf(row);
    });
    // A change moves the start of the rows after it only: the list repaints when one of
    // those is in sight (it repaints its changed rows by itself).
    connect(m_model, &MotionModel::rowsChanged, this, [this](int first) {
        QWidget *viewport = m_grid->viewport();
        // rowAt gives -1 when the rows end above the bottom of the viewport. Then the last row is
        // in sight, so a change anywhere calls for a repaint.
        const int lastShown = m_grid->rowAt(viewport->height() - 1);
        if (lastShown < 0 || first <= lastShown)
            viewport->update();
    });
    buildPane();
    connectList();
    connectPlayback();
    m_editor.commandSplitter()->addWidget(m_pane);
    m_editor.commandSplitter()->setStretchFactor(0, 2);
    m_editor.commandSplitter()->setStretchFactor(1, 3);
    m_editor.commandSplitter()->setSizes({420, 580});
}

TimelineFeature::~TimelineFeature() = default;

void TimelineFeature::buildPane()
{
    // Made without a parent. The splitter takes the pane over when the constructor adds it.
    m_pane = new QWidget;
    m_pane->setObjectName(name("TimelinePane"));
    auto *column = new QVBoxLayout(m_pane);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_bar = new QToolBar(m_pane);
    m_bar->setObjectName(name("TimelineBar"));
    m_bar->setIconSize(QSize(12, 12));
    m_bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_bar->setStyleSheet(QStringLiteral("QToolBar { border: none; spacing: 2px; padding: 1px; }"
                                        "QToolButton { padding: 1px 5px; }"
                                        "QToolButton:focus { border: 2px solid #1c7ed6; border-radius: 3px; }"));
    const auto action = [this](const char *objectName, const QString &designed, void (TimelineFeature::*handler)()) {
        QAction *a = m_bar->addAction(Designed::caption(name(objectName), designed));
        a->setObjectName(name(objectName));
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    m_fitAction = action("TimelineFit", QStringLiteral("全部"), &TimelineFeature::fitClick);
    m_smoothAction = action("TimelineSmooth", QStringLiteral("平滑…"), &TimelineFeature::smoothClick);
    m_mirrorAction = action("TimelineMirror", QStringLiteral("镜像行"), &TimelineFeature::mirrorRowsClick);
    m_pairsAction = action("TimelinePairs", QStringLiteral("镜像对…"), &TimelineFeature::pairsClick);
    m_exportAction = action("TimelineExport", QStringLiteral("导出…"), &TimelineFeature::exportClick);
    m_bar->addSeparator();
    m_scrubSendAction = m_bar->addAction(Designed::caption(name("TimelineScrubSend"), QStringLiteral("拖动时发送")));
    m_scrubSendAction->setObjectName(name("TimelineScrubSend"));
    m_scrubSendAction->setCheckable(true);
    // The bar's buttons are reached by Tab like the command bar's.
    for (QAction *a : m_bar->actions()) {
        if (QWidget *button = m_bar->widgetForAction(a))
            button->setFocusPolicy(Qt::TabFocus);
    }
    column->addWidget(m_bar);

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    m_legend = new TimelineLegend(m_pane);
    m_legend->setFixedWidth(kLegendWidth);
    ServoPanel *panel = m_host.panel().panel();
    // Both callbacks ask the panel at the time of the call, so the legend keeps no copy that has
    // to be updated from here.
    m_legend->setPanelSource([panel](int n) { return QColor::fromRgba(panel->servo(n)->GetServoColor()); },
                             [panel](int n) { return panel->channelShown(n); });
    m_view = new TimelineView(*m_model, m_pane);
    row->addWidget(m_legend);
    row->addWidget(m_view, 1);
    column->addLayout(row, 1);
    connect(m_legend, &TimelineLegend::changed, m_view, qOverload<>(&QWidget::update));
    // Leaving move mode is where the panel's colours and shown channels change.
    connect(panel, &ServoPanel::layoutSaved, m_legend, &TimelineLegend::refresh);

    // The view reaches the list, the legend and the panel only through these callbacks, and they
    // capture this, so the feature has to outlive the view's last paint.
    TimelineView::Sources sources;
    sources.visibleChannels = [this] { return m_legend->visibleMask(); };
    sources.colour = [this](int n) { return m_legend->colour(n); };
    sources.selectedRows = [this] {
        QList<std::pair<int, int>> spans;
        if (QItemSelectionModel *selection = m_grid->selectionModel()) {
            for (const QItemSelectionRange &range : selection->selection())
                spans.append({range.top(), range.bottom()});
        }
        return spans;
    };
    // Colour and tip come from the list's own command column, so a mark on the timeline agrees
    // with the one beside the row.
    sources.markColour = [this](int row) {
        return m_list->data(m_list->index(row, CommandListModel::ColumnCmd), Qt::BackgroundRole).value<QColor>();
    };
    sources.markTip = [this](int row) {
        return m_list->data(m_list->index(row, CommandListModel::ColumnCmd), Qt::ToolTipRole).toString();
    };
    sources.line = [this](int row) { return m_list->line(row); };
    sources.pulseText = [this, panel](int channel, double pulse) {
        const double angle = ServoValues::pulseAngle(pulse, panel->servo(channel)->GetServoAngle(),
                                                     MotionModel::kLowest, MotionModel::kHighest);
        return m_host.LangString(name("Tmain.TimelinePulse")).arg(qRound(pulse)).arg(angle, 0, 'f', 1);
    };
    // References and limits are fetched here before painting, which is why a change of limits only
    // has to request an update of the view.
    sources.beforePaint = [this] {
        syncResolution();
        m_legend->refresh();
    };
    m_view->setSources(std::move(sources));

    connect(m_view, &TimelineView::markerPressed, this, &TimelineFeature::markerPressed);
    connect(m_view, &TimelineView::markerPicked, this, [this](int row, int) { showRowInList(row); });
    connect(m_view, &TimelineView::rowPicked, this, &TimelineFeature::showRowInList);
    connect(m_view, &TimelineView::markerDragged, this, &TimelineFeature::markerDragged);
    connect(m_view, &TimelineView::dragFinished, this, &TimelineFeature::dragFinished);
    connect(m_view, &TimelineView::nudged, this, &TimelineFeature::nudge);
    connect(m_view, &TimelineView::scrubbed, this, &TimelineFeature::scrubTo);

    // Shown and hidden from the list's menu or Ctrl+T anywhere in the window.
    m_showAction = new QAction(Designed::caption(name("TimelineShow"), QStringLiteral("时间线")), this);
    m_showAction->setObjectName(name("TimelineShow"));
    m_showAction->setCheckable(true);
    m_showAction->setChecked(true);
    m_showAction->setShortcut(Qt::CTRL | Qt::Key_T);
    // Adding the action to the window itself makes the shortcut work without the list's menu being
    // open.
    if (QWidget *window = m_host.window())
        window->addAction(m_showAction);
    // Connected after the initial setChecked, so that first check neither runs setShown nor writes
    // a setting.
    connect(m_showAction, &QAction::toggled, this, &TimelineFeature::setShown);
    QMenu *menu = m_editor.listMenu();
    menu->addSeparator();
    menu->addActions({m_showAction, m_smoothAction, m_mirrorAction, m_pairsAction});
}

void TimelineFeature::connectList()
{
    // Rows selected in the list show as spans; a row picked there comes into view.
    const auto selectionChanged = [this] {
        m_view->update();
        const int row = m_grid->selectedRow();
        // During a drag or playback the view must not jump to the selected row, as that would move
        // the picture under the pointer or away from the playhead.
        if (row >= 0 && !m_drag && m_playRow < 0)
            m_view->showRow(row);
    };
    connect(m_grid->selectionModel(), &QItemSelectionModel::selectionChanged, this, selectionChanged);
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, selectionChanged);
    // The list's marks were looked at again (a limit changed, a row was re-checked).
    connect(m_list, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &, const QModelIndex &, const QList<int> &roles) {
                if (roles.contains(Qt::BackgroundRole))
                    m_view->invalidateMarks();
            });
    connect(&m_host.panel(), &PanelFeature::limitsChanged, m_view, qOverload<>(&QWidget::update));
}

void TimelineFeature::connectPlayback()
{
    m_playheadTimer.setInterval(kPlayheadFrame);
    connect(&m_playheadTimer, &QTimer::timeout, this, [this] {
        if (m_playRow < 0 || m_playRow >= m_model->count() || !m_pane->isVisible())
            return;
        // The playhead stops at the end of the row's wait if the next row is late. A row starting
        // at 2000 ms with a wait of 500 shows 2500 after 700 ms have passed, not 2700.
        const qint64 since = std::min<qint64>(m_sincePlayed.elapsed(), m_model->waitOf(m_playRow));
        m_view->setPlayhead(double(m_model->startOf(m_playRow) + since), true);
    });
    // Each played row restarts the clock, so timing errors do not add up from row to row. The
    // playhead is set at once instead of waiting for the next tick.
    connect(&m_editor, &EditorFeature::rowPlayed, this, [this](int row) {
        m_playRow = row;
        m_sincePlayed.start();
        if (row >= 0 && row < m_model->count())
            m_view->setPlayhead(double(m_model->startOf(row)), true);
    });
    // Scrubbing and playback would both move the playhead, so only one is allowed at a time. When
    // playback ends the playhead stays where it was, and the row of -1 lets selection changes
    // scroll the view again.
    connect(&m_editor, &EditorFeature::playbackChanged, this, [this](bool active) {
        m_view->setScrubAllowed(!active);
        if (active) {
            m_playheadTimer.start();
        } else {
            m_playheadTimer.stop();
            m_playRow = -1;
        }
    });
}

void TimelineFeature::loadAtStart()
{
    // With no stored value the pane is shown, and only a stored "0" hides it.
    setShown(m_host.settings().file().value(kShownKey, QStringLiteral("1")) != QLatin1StringView("0"));
}

void TimelineFeature::SetLanguage(const LanguagePass &pass)
{
    pass.applyToMenu(m_bar->actions());
    pass.applyToMenu({m_showAction});
    for (QAction *a : m_bar->actions()) {
        QString tip;
        // An action for which the pass has no hint keeps the tool tip it had.
        if (pass.hint(a->objectName(), &tip))
            a->setToolTip(tip);
    }
    m_legend->setMenuTexts(m_host.LangString(name("Tmain.TimelineSolo")),
                           m_host.LangString(name("Tmain.TimelineShowAll")),
                           m_host.LangString(name("Tmain.TimelineFollowPanel")));
    m_view->setTexts(m_host.LangString(name("Tmain.TimelineRow")), m_host.LangString(name("Tmain.TimelineAt")));
}

void TimelineFeature::beforeClose(const std::function<void()> &proceed)
{
    // While the smoothing frame is open the list holds preview rows in place of the real ones, so
    // the frame's exit is run before the close goes on.
    if (TsvFormSmooth *frame = TsvFormSmooth::current())
        frame->btExitClick();
    proceed();
}

void TimelineFeature::syncResolution()
{
    const ServoPanel *panel = m_host.panel().panel();
    m_model->setReferences(panel->Servocankao());
    const PulseLimits &limits = m_host.link().limits();
    // Channels count from 1 here, as in the other channel loops of this class.
    for (int n = 1; n <= MotionModel::kChannels; ++n)
        m_model->setLimits(n, limits.range(n));
}

void TimelineFeature::setShown(bool shown)
{
    // The nested call made through toggled does the hiding or showing and the settings write. When
    // it returns, the check below finds the pane already in the wanted state, so the setting is
    // written once.
    if (m_showAction->isChecked() != shown)
        m_showAction->setChecked(shown); // comes back here through toggled
    // Asks for the pane's state relative to its parent. Plain isVisible would be false while the
    // window itself is not yet on screen, and the comparison at start would then be wrong.
    if (m_pane->isVisibleTo(m_pane->parentWidget()) == shown)
        return;
    m_pane->setVisible(shown);
    m_host.reportSettingsWrite(m_host.settings().setValue(kShownKey, shown ? QStringLiteral("1") : QStringLiteral("0")));
}

bool TimelineFeature::isShown() const
{
    return m_showAction->isChecked();
}

bool TimelineFeature::sendsWhileScrubbing() const
{
    return m_scrubSendAction->isChecked();
}

void TimelineFeature::fitClick()
{
    m_view->fitAll();
}

QList<int> TimelineFeature::selectedRows() const
{
    QList<int> rows;
    if (QItemSelectionModel *selection = m_grid->selectionModel()) {
        for (const QItemSelectionRange &range : selection->selection()) {
            for (int row = range.top(); row <= range.bottom(); ++row)
                rows << row;
        }
    }
    // The selection may consist of several ranges in any order, and ranges over different columns
    // can name the same row. The callers get each row once, ascending.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

void TimelineFeature::showRowInList(int row)
{
    // As a row chosen with the keys: selected and scrolled to, nothing applied or sent.
    m_grid->selectRow(row);
}

void TimelineFeature::toast(const char *key, int seconds)
{
    m_host.ShowTaost(m_host.LangString(name(key)), seconds);
}

void TimelineFeature::scrubTo(double ms)
{
    m_view->setPlayhead(ms, false);
    QList<std::pair<int, int>> pose;
    for (int n = 1; n <= MotionModel::kChannels; ++n) {
        // A channel without a known pulse at this time is left out of the pose, so no position is
        // made up for it.
        if (const std::optional<double> pulse = m_model->pulseAt(n, qint64(std::llround(ms))))
            pose.append({n, int(std::nearbyint(*pulse))});
    }
    m_host.panel().showPose(pose, sendsWhileScrubbing());
}

QString TimelineFeature::withPulse(const QString &line, int row, int channel, int pulse) const
{
    const PulseLimits::Range limits = m_model->limits(channel);
    // First held to the model's overall range, then to the channel's own limits, which therefore
    // have the last word. std::clamp needs minimum to be no greater than maximum.
    pulse = std::clamp(std::clamp(pulse, MotionModel::kLowest, MotionModel::kHighest), limits.minimum, limits.maximum);
    const std::optional<quint32> group = m_model->groupOf(row, channel);
    // A row that writes an offset keeps doing so. With a reference of 1500, a pulse of 1620 is
    // written as the offset 120.
    const bool relative = group && MotionRow::isRelative(*group);
    const int value = relative ? pulse - m_model->references()[std::size_t(channel)] : pulse;
    return MotionEdit::withValue(line, channel, relative, value);
}

void TimelineFeature::previewLine(int row, const QString &line)
{
    // The guard covers just this one write and gives the history its earlier state back on return.
    const Unrecorded quiet(m_list->history());
    m_list->setLine(row, line);
}

void TimelineFeature::previewLines(const QStringList &lines)
{
    const Unrecorded quiet(m_list->history());
    m_list->setLines(lines);
}

void TimelineFeature::commitMove(int row, int channel, const QString &before, const QString &after)
{
    // The list still holds the last preview here. Putting the old line back unrecorded first makes
    // the recorded step run from the line before the drag to the final one, so a single undo
    // returns to the start. A cancelled drag passes the same text twice and ends after this
    // restore.
    previewLine(row, before);
    if (after == before)
        return;
    // The group has to stay alive until setLine has run, so that the edit falls into it. The row
    // is given counting from 1.
    const CommandListHistory::Group step(m_list->history(), CommandListHistory::Edit::MoveMarker,
                                         {QString::number(channel), QString::number(row + 1)});
    m_list->setLine(row, after, CommandListHistory::Edit::MoveMarker);
}

void TimelineFeature::markerPressed(int row, int channel)
{
    showRowInList(row);
    // An earlier drag is dropped even when the list is read-only, so moves that follow cannot
    // continue it.
    m_drag.reset();
    if (m_list->isReadOnly())
        return;
    m_drag = Drag{row, channel, m_list->line(row)};
}

void TimelineFeature::markerDragged(int row, int channel, std::optional<int> pulse, std::optional<qint64> time)
{
    if (!m_drag || m_drag->row != row || m_drag->channel != channel || !m_editor.listEditable())
        return;
    // Every move starts again from the line as it was at the press. Clamping and rounding do not
    // pile up, and a part that is no longer being changed returns to its first value.
    QString line = m_drag->before;
    if (pulse)
        line = withPulse(line, row, channel, *pulse);
    if (time)
        line = CommandListModel::withRowTime(line, *time);
    previewLine(row, line);
}

void TimelineFeature::dragFinished(bool keep)
{
    if (!m_drag)
        return;
    // The drag is taken out before the list is written, so handlers that run during the commit
    // already see no drag in progress.
    const Drag drag = *std::exchange(m_drag, std::nullopt);
    // The list may have become shorter since the press, and then there is no line to restore or
    // keep.
    if (drag.row >= m_list->count())
        return;
    const QString after = m_list->line(drag.row);
    // If the drag is given up or the list has become read-only, the old line is passed as the
    // result too. That removes the preview and records nothing.
    commitMove(drag.row, drag.channel, drag.before, keep && !m_list->isReadOnly() ? after : drag.before);
}

void TimelineFeature::nudge(int pulseStep, int timeStep)
{
    const TimelineView::Marker m = m_view->selectedMarker();
    const std::optional<int> target = m_model->targetOf(m.row, m.channel);
    if (!target || !m_editor.listEditable())
        return;
    const QString before = m_list->line(m.row);
    QString after = before;
    if (pulseStep != 0)
        after = withPulse(after, m.row, m.channel, *target + pulseStep);
    if (timeStep != 0) {
        // A negative row time counts as 0 before the step is added, and the sum does not go below
        // 0: a time of 20 with a step of -50 gives 0.
        const qint64 time = std::max<qint64>(0, std::max(0, m_model->row(m.row).time) + timeStep);
        after = CommandListModel::withRowTime(after, time);
    }
    commitMove(m.row, m.channel, before, after);
}

void TimelineFeature::smoothClick()
{
    const QList<int> rows = selectedRows();
    if (rows.size() < 2) {
        toast("Tmain.SmoothSelectTwo");
        return;
    }
    // A second frame would take the first one's preview rows for the original list.
    if (!m_editor.listEditable() || TsvFormSmooth::current())
        return;
    const QStringList easings{m_host.LangString(name("Tmain.SmoothLinear")), m_host.LangString(name("Tmain.SmoothEaseIn")),
                              m_host.LangString(name("Tmain.SmoothEaseOut")),
                              m_host.LangString(name("Tmain.SmoothEaseInOut"))};
    TsvFormSmooth *frame = DialogFrame::createOnce<TsvFormSmooth>(m_host.messageLayer(), easings);
    if (!frame)
        return;
    // The handlers below run after this function has returned, so they hold their own copies of
    // the original lines and rows. The result is shared, because the preview fills it and the
    // accept handler reads it.
    const QStringList original = m_list->lines();
    auto result = std::make_shared<MotionSmoothing::Result>();
    const auto preview = [this, frame, original, rows, result] {
        // Smoothed from the rows as they were, not from the last preview.
        previewLines(original);
        *result = MotionSmoothing::smooth(*m_model, original, rows, frame->easing(), frame->step());
        previewLines(result->lines);
        if (result->moves == 0)
            frame->setSummary(m_host.LangString(name("Tmain.SmoothNothing")), false);
        else
            frame->setSummary(m_host.LangString(name("Tmain.SmoothSummary"))
                                  .arg(result->moves)
                                  .arg(result->lines.size() - original.size() + result->moves)
                                  .arg(original.size())
                                  .arg(result->lines.size()),
                              true);
    };
    connect(frame, &TsvFormSmooth::settingsChanged, this, preview);
    connect(frame, &TsvFormSmooth::rejected, this, [this, original] { previewLines(original); });
    connect(frame, &TsvFormSmooth::accepted, this, [this, original, result] {
        // The original goes back unrecorded first, so the undo step spans from the real list to
        // the smoothed one and knows nothing of the previews. If no move was replaced, the list
        // simply stays as it was.
        previewLines(original);
        if (result->moves == 0 || !m_editor.listEditable())
            return;
        m_list->setLines(result->lines, CommandListHistory::Edit::Smooth);
        // selectRow makes the first new row current, then the selection is extended to the last
        // one. Rows between two smoothed moves are selected as well, even if they were left
        // unchanged.
        m_grid->selectRow(result->first);
        m_grid->selectionModel()->select(
            QItemSelection(m_list->index(result->first, 0), m_list->index(result->last, m_list->columnCount() - 1)),
            QItemSelectionModel::Select);
    });
    // Run once before the frame appears, so the list and the summary already match the initial
    // settings.
    preview();
    frame->showFrame();
    frame->easingBox()->setFocus(Qt::OtherFocusReason);
}

MirrorPairs TimelineFeature::mirrorPairs() const
{
    // Pairs once kept, even none, are the user's; until then the layout's own.
    const QString missing = QStringLiteral("\x01");
    const QString stored = m_host.settings().file().value(MirrorPairs::kKey, missing);
    if (stored != missing)
        return MirrorPairs::fromText(stored);
    quint32 shown = 0;
    for (int n = 1; n <= MotionModel::kChannels; ++n) {
        if (m_host.panel().panel()->channelShown(n))
            shown |= 1u << (n - 1);
    }
    return MirrorPairs::forShownChannels(shown);
}

void TimelineFeature::mirrorRowsClick()
{
    const QList<int> rows = selectedRows();
    if (rows.isEmpty()) {
        toast("Tmain.MirrorSelect");
        return;
    }
    const MirrorPairs pairs = mirrorPairs();
    if (pairs.isEmpty()) {
        toast("Tmain.MirrorNoPairs", 3);
        return;
    }
    if (!m_editor.listEditable())
        return;
    QStringList lines = m_list->lines();
    int left = 0;
    // A row that cannot be mirrored exactly is counted and left as it is, while the others still
    // change. A row without a paired channel comes back as the same text and is not counted as
    // left.
    for (int row : rows) {
        const std::optional<QString> mirrored = RowMirror::mirror(lines[row], pairs, m_model->references());
        if (mirrored)
            lines[row] = *mirrored;
        else
            ++left;
    }
    // All rows are written in one call, so the mirroring is recorded as one edit.
    m_list->setLines(lines, CommandListHistory::Edit::MirrorRows);
    if (left > 0)
        m_host.ShowTaost(m_host.LangString(name("Tmain.MirrorLeft")).arg(left), 3);
}

void TimelineFeature::pairsClick()
{
    TsvFormMirrorPairs::Texts texts{m_host.LangString(name("Tmain.MirrorSwap")),
                                    m_host.LangString(name("Tmain.MirrorInvert")),
                                    m_host.LangString(name("Tmain.MirrorPairLine")),
                                    m_host.LangString(name("Tmain.MirrorTaken"))};
    TsvFormMirrorPairs *frame = DialogFrame::createOnce<TsvFormMirrorPairs>(m_host.messageLayer(), mirrorPairs(), texts);
    if (!frame)
        return;
    // Saved only when the frame is accepted. From then on mirrorPairs reads the stored pairs and
    // no longer derives them from the channels the panel shows.
    connect(frame, &TsvFormMirrorPairs::accepted, this, [this](const MirrorPairs &pairs) {
        m_host.reportSettingsWrite(m_host.settings().setValue(MirrorPairs::kKey, pairs.toText()));
    });
    frame->showFrame();
    frame->list()->setFocus(Qt::OtherFocusReason);
}

void TimelineFeature::exportClick()
{
    const QString png = m_host.LangString(name("Tmain.ExportFilterPng"));
    const QString svg = m_host.LangString(name("Tmain.ExportFilterSvg"));
    auto *dialog = new QFileDialog(m_host.window());
    dialog->setObjectName(name("SaveDialogTimeline"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilters({png, svg});
    dialog->setDefaultSuffix(QStringLiteral("png"));
    const QString file = m_editor.files().FFileName();
    if (!file.isEmpty())
        dialog->setDirectory(QFileInfo(file).absolutePath());
    // completeBaseName drops only the last suffix, so a list called "walk.v2.txt" suggests
    // "walk.v2.png".
    dialog->selectFile(file.isEmpty() ? QStringLiteral("timeline.png") : QFileInfo(file).completeBaseName() + QStringLiteral(".png"));
    // The suffix is added to a typed name that has none, so it has to follow the chosen filter.
    // exportTo then picks the format by the ending of the path, not by the filter.
    connect(dialog, &QFileDialog::filterSelected, dialog, [dialog, svg](const QString &filter) {
        dialog->setDefaultSuffix(filter == svg ? QStringLiteral("svg") : QStringLiteral("png"));
    });
    connect(dialog, &QFileDialog::fileSelected, this, [this](const QString &path) {
        if (const std::optional<QString> error = exportTo(path)) {
            fxMessageDlg(m_host.messageLayer(), m_host.LangString(name("Tmain.ExportFailed")).arg(path, *error),
                         TMsgDlgType::mtError, msgDlgButtons({TMsgDlgBtn::mbOK}), TMsgDlgBtn::mbOK);
        } else {
            m_host.ShowTaost(m_host.LangString(name("Tmain.ExportSaved")).arg(path), 2);
        }
    });
    // open returns at once, so the outcome is handled in the fileSelected handler, and the dialog
    // deletes itself when closed.
    dialog->open();
}

std::optional<QString> TimelineFeature::exportTo(const QString &path) const
{
    // The data replaces the target only at commit. Each earlier return leaves a file that was
    // already there as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    // The picture is as wide as the view is now, with extra height for the legend.
    const QSize size(m_view->width(), m_view->height() + TimelineView::kLegend);
    if (path.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive)) {
        QSvgGenerator svg;
        svg.setOutputDevice(&file);
        svg.setSize(size);
        svg.setViewBox(QRect(QPoint(), size));
        svg.setTitle(QStringLiteral("KORVAND"));
        // Declared after the generator, so the painter is destroyed first and ends the drawing.
        // Both are gone when this block closes, which completes the SVG text before the commit
        // below.
        QPainter painter(&svg);
        m_view->paintTimeline(painter, size, true);
    } else {
        // A new QImage has undefined pixels, so paintTimeline has to cover the whole size.
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        m_view->paintTimeline(painter, size, true);
        painter.end();
        if (!image.save(&file, "PNG"))
            return file.errorString().isEmpty() ? QStringLiteral("PNG") : file.errorString();
    }
    if (!file.commit())
        return file.errorString();
    return std::nullopt;
}
