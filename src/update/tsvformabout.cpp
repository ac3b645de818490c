/*
 * Draws and animates the about frame. A 16 ms timer asks Viewport3D1 to repaint, the event filter
 * catches that paint and runs paintScene, and the cube's angle comes from elapsed time, so a late
 * frame costs smoothness, not speed. Mouse moves are tested against the projection that painting
 * also uses, and a change of hover starts a colour animation whose value, m_redness, the next
 * paint reads. Show and hide events of the frame and of the scene start and stop the timer.
 */
#include "tsvformabout.h"

#include "aboutcube.h"
#include "updateversion.h"
#include "ui/messagelayer.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <chrono>

using namespace std::chrono_literals;

namespace {
constexpr QSize kPanelSize(425, 395);
// fromRgba keeps the top byte as alpha, which the plain QColor constructor would drop: 0xDC is 220
// of 255, so the panel is slightly see-through.
const QColor kPanel = QColor::fromRgba(0xDC065B79);
const QColor kTitle = QColor::fromRgba(0xFFDDDDDD);
const QColor kTomato(0xFF, 0x63, 0x47);
const QColor kRed(0xFF, 0x00, 0x00);
const QColor kTurquoise(0x40, 0xE0, 0xD0);
const QColor kGold(0xFF, 0xD7, 0x00);
constexpr int kTitleTop = 14;
constexpr int kTitleHeight = 56;
constexpr int kFrameMs = 16;
constexpr int kExtrusion = 6; // depth of the 3D letters, in layers

// Where the cube stands in the scene: below the title, above the word.
QRectF cubeBox(const QWidget *scene)
{
    // A scene of 417 by 387 gives a box of 237 by 217.
    return QRectF(scene->rect()).adjusted(90, 70, -90, -100);
}
} // namespace

TsvFormAbout::TsvFormAbout(MessageLayer *layer)
    : DialogFrame(layer, QStringLiteral("TsvFormAbout"), Look{kPanelSize, 0.1, true, 20, Qt::red, kPanel})
{
    Viewport3D1 = new QWidget(pDialogs);
    Viewport3D1->setObjectName(QStringLiteral("Viewport3D1"));
    // Without tracking, moves would arrive only while a button is held and hovering would go
    // unnoticed.
    Viewport3D1->setMouseTracking(true);
    Viewport3D1->installEventFilter(this);
    LabelVersion = new QLabel(QStringLiteral("V") + UpdateVersion::FileVersionText(), Viewport3D1);
    LabelVersion->setObjectName(QStringLiteral("LabelVersion"));
    LabelVersion->setAlignment(Qt::AlignCenter);
    LabelVersion->setTextInteractionFlags(Qt::TextSelectableByMouse); // to quote in a report
    LabelVersion->setStyleSheet(QStringLiteral("color: #dddddd; font-size: 13px;"));

    m_tick.setInterval(kFrameMs);
    connect(&m_tick, &QTimer::timeout, Viewport3D1, qOverload<>(&QWidget::update));
    m_colour.setDuration(200);
    connect(&m_colour, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_redness = v.toReal();
        Viewport3D1->update();
    });
    // Create starts the turn.
    m_clock.start();
    dialogsResized();
}

qreal TsvFormAbout::angle() const
{
    // The clock runs on while the frame is hidden, so the cube comes back at the angle it would
    // have reached by then.
    return AboutCube::angleAt(m_clock.elapsed());
}

void TsvFormAbout::btExitClick()
{
    // The shared closing step, run now: the reference empties and the frame goes as
    // soon as this click has been handled.
    Timer1Timer();
}

void TsvFormAbout::dialogsResized()
{
    if (!Viewport3D1)
        return;
    Viewport3D1->setGeometry(pDialogs->rect().adjusted(4, 4, -4, -4));
    LabelVersion->setGeometry(0, kTitleTop + kTitleHeight - 14, Viewport3D1->width(), 18);
}

void TsvFormAbout::showEvent(QShowEvent *event)
{
    DialogFrame::showEvent(event);
    updateTick();
}

void TsvFormAbout::hideEvent(QHideEvent *event)
{
    DialogFrame::hideEvent(event);
    // Stopped directly, because a minimised window still counts as visible and updateTick would
    // start the timer again.
    m_tick.stop();
}

void TsvFormAbout::updateTick()
{
    if (isVisible())
        m_tick.start();
    else
        m_tick.stop();
}

bool TsvFormAbout::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Viewport3D1) {
        switch (event->type()) {
        case QEvent::Paint:
            paintScene();
            // The event ends here, so the widget's own paint handler does not run.
            return true;
        case QEvent::MouseMove: {
            const auto faces = AboutCube::project(angle(), cubeBox(Viewport3D1));
            setHovered(AboutCube::contains(faces, static_cast<QMouseEvent *>(event)->position()));
            break;
        }
        case QEvent::Leave:
            setHovered(false);
            break;
        case QEvent::Hide:
            // Hidden with its window (minimised, say): no more repaints.
            m_tick.stop();
            break;
        case QEvent::Show:
            updateTick();
            break;
        default:
            break;
        }
    }
    return DialogFrame::eventFilter(watched, event);
}

void TsvFormAbout::setHovered(bool hovered)
{
    // Each mouse move over the scene comes here; without this test the animation would restart all
    // the time.
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    m_colour.stop();
    // Starting from the present value avoids a jump: leaving at 0.4 fades from 0.4 to 0.
    m_colour.setStartValue(m_redness);
    m_colour.setEndValue(hovered ? 1.0 : 0.0);
    m_colour.start();
}

void TsvFormAbout::paintScene()
{
    QPainter p(Viewport3D1);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF area = Viewport3D1->rect();

    QFont font = p.font();
    font.setPixelSize(33);
    p.setFont(font);
    p.setPen(kTitle);
    p.drawText(QRectF(0, kTitleTop, area.width(), kTitleHeight), Qt::AlignCenter, QStringLiteral("KORVAND"));

    // The scene's gold glow.
    const QRectF scene = area.adjusted(0, kTitleTop + kTitleHeight, 0, 0);
    // A scene height of 387 leaves 317 below the title, so the radius is about 174.
    QRadialGradient glow(scene.center(), scene.height() * 0.55);
    QColor gold = kGold;
    gold.setAlphaF(0.45f);
    glow.setColorAt(0, gold);
    gold.setAlphaF(0.12f);
    glow.setColorAt(0.6, gold);
    glow.setColorAt(1, Qt::transparent);
    p.fillRect(scene, glow);

    // Red is full at both ends, so only green and blue move: at 0.5 green falls from 99 to about
    // 50.
    const QColor material = QColor::fromRgbF(float(kTomato.redF() + (kRed.redF() - kTomato.redF()) * m_redness),
                                             float(kTomato.greenF() * (1 - m_redness)),
                                             float(kTomato.blueF() * (1 - m_redness)));
    const auto faces = AboutCube::project(angle(), cubeBox(Viewport3D1));
    p.setPen(QPen(QColor(0, 0, 0, 60), 1));
    // Nothing is sorted here; the faces are painted in the order project returns them.
    for (const AboutCube::Face &face : faces) {
        p.setBrush(AboutCube::shade(material, face.light));
        p.drawPolygon(face.polygon);
    }

    paintWord(p, QRectF(0, area.height() - 120, area.width(), 110));
}

void TsvFormAbout::paintWord(QPainter &p, const QRectF &area) const
{
    QFont font = p.font();
    font.setPixelSize(54);
    font.setBold(true);
    QPainterPath word;
    word.addText(0, 0, font, QStringLiteral("KORVAND"));
    const QRectF bounds = word.boundingRect();
    // Tilted back by 45° about its horizontal axis, in perspective, standing on the
    // lower edge of the area.
    QTransform tilt;
    // The steps reach a point in reverse order: the bottom centre of the letters goes to the
    // origin, the tilt turns about that edge, then the word is moved to its place. The lower edge
    // therefore stays where it is put.
    tilt.translate(area.center().x(), area.bottom() - 8);
    tilt.rotate(45, Qt::XAxis);
    tilt.translate(-bounds.center().x(), -bounds.bottom());
    const QPainterPath front = tilt.map(word);

    p.save();
    p.setPen(Qt::NoPen);
    // The gold glow around the letters: wide, faint strokes under them.
    for (int w = 14; w >= 4; w -= 5) {
        QColor gold = kGold;
        gold.setAlphaF(0.10f);
        p.strokePath(front, QPen(gold, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    }
    // The letters' depth: layers below the face, darker the deeper.
    for (int i = kExtrusion; i >= 1; --i) {
        // The deepest layer goes first, at factor 202 or about half brightness; the top one has
        // 142.
        p.setBrush(kTurquoise.darker(130 + i * 12));
        p.drawPath(front.translated(0, i));
    }
    p.setBrush(kTurquoise);
    p.drawPath(front);
    p.restore();
}

TsvFormAbout *ShowAbout(MessageLayer *layer)
{
    return DialogFrame::showOnce<TsvFormAbout>(layer);
}
