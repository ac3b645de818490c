/*
 * Paints the close button and fades it as the mouse comes and goes. Entering and leaving start
 * m_fade towards 1.0 or 0.5; its steps store m_opacity and ask for a repaint, and paintEvent draws
 * with that value.
 */
#include "closecross.h"

#include <QPainter>
#include <QPainterPath>

#include <chrono>

using namespace std::chrono_literals;

CloseCross::CloseCross(int diameter, QColor color, QWidget *parent)
    : QAbstractButton(parent)
    , m_color(color)
{
    setObjectName(QStringLiteral("btExit"));
    setFixedSize(diameter, diameter);
    // A click on the cross takes no focus from the control being edited, and Tab passes it by.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    m_fade.setDuration(int(std::chrono::milliseconds(200ms).count()));
    connect(&m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_opacity = v.toReal();
        update();
    });
}

// Starts from the opacity on screen, so a mouse that leaves at 0.7 fades from 0.7 to 0.5 without a
// jump.
void CloseCross::fadeTo(qreal target)
{
    m_fade.stop();
    m_fade.setStartValue(m_opacity);
    m_fade.setEndValue(target);
    m_fade.start();
}

void CloseCross::enterEvent(QEnterEvent *event)
{
    fadeTo(1.0);
    QAbstractButton::enterEvent(event);
}

void CloseCross::leaveEvent(QEvent *event)
{
    fadeTo(0.5);
    QAbstractButton::leaveEvent(event);
}

void CloseCross::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(m_opacity);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath circle;
    circle.addEllipse(r);

    // The cross is cut out of the disc, so whatever lies below shows through it.
    const qreal arm = r.width() * 0.22;
    // With a diameter of 20, r is 19 wide and the bar about 8.4 by 2.3; below a width of 12.5 the
    // 1.5 minimum applies.
    const qreal thick = qMax<qreal>(1.5, r.width() * 0.12);
    const QPointF c = r.center();
    QPainterPath bar;
    bar.addRect(QRectF(-arm, -thick / 2, 2 * arm, thick));
    QPainterPath cross;
    for (qreal angle : {45.0, -45.0}) {
        QTransform t;
        // The rotation acts on the bar first and the move second, so it turns about its own
        // middle.
        t.translate(c.x(), c.y());
        t.rotate(angle);
        cross = cross.united(t.map(bar));
    }
    p.fillPath(circle.subtracted(cross), m_color);
}
