/*
 * Draws a saturation/value square with a hue strip at its right and turns mouse positions on them
 * into a colour. Hue, saturation and value are the state behind both markers, and the packed
 * colour is derived from them on a pick or split into them by setColor(). A press fixes which of
 * the two areas is being dragged, and moves keep feeding that area until release. Painting and
 * picking share the same rectangles and the same scale, so a marker lands where the mouse was.
 */
#include "colorpicker.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {
constexpr int kHueWidth = 12;
constexpr int kGap = 3;
const QColor kFrame(0, 0, 0, 70);
} // namespace

ColorPicker::ColorPicker(QWidget *parent)
    : QWidget(parent)
{
    setCursor(Qt::CrossCursor);
}

void ColorPicker::setColor(TAlphaColor color)
{
    // Ends the loop when a listener of colorChanged() sets the same colour back.
    if (color == m_color)
        return;
    m_color = color;
    float h = 0;
    // getHsvF() reports hue -1 for a grey, so the old hue stays: after blue, setting grey leaves
    // the strip's bar on blue.
    QColor::fromRgba(color).getHsvF(&h, &m_saturation, &m_value);
    if (h >= 0)
        m_hue = h;
    update();
    emit colorChanged(m_color);
}

QRect ColorPicker::fieldRect() const
{
    // At a width of 100 the field covers x 0 to 84, the gap 85 to 87 and the strip 88 to 99.
    return QRect(0, 0, width() - kHueWidth - kGap, height());
}

QRect ColorPicker::hueRect() const
{
    return QRect(width() - kHueWidth, 0, kHueWidth, height());
}

void ColorPicker::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);

    const QRectF field = fieldRect();
    // White to the pure hue gives saturation from left to right; clear to black laid over it gives
    // value from top to bottom. Together they show the HSV colour of each point.
    QLinearGradient across(field.topLeft(), field.topRight());
    across.setColorAt(0, Qt::white);
    across.setColorAt(1, QColor::fromHsvF(m_hue, 1, 1));
    QLinearGradient down(field.topLeft(), field.bottomLeft());
    down.setColorAt(0, QColor(0, 0, 0, 0));
    down.setColorAt(1, Qt::black);
    QPainterPath fieldShape;
    fieldShape.addRoundedRect(field.adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
    p.fillPath(fieldShape, across);
    p.fillPath(fieldShape, down);
    p.setPen(QPen(kFrame, 1));
    p.drawPath(fieldShape);

    const QRectF strip = hueRect();
    QLinearGradient hues(strip.topLeft(), strip.bottomLeft());
    for (int i = 0; i <= 6; ++i)
        hues.setColorAt(i / 6.0, QColor::fromHsvF(i == 6 ? 0 : i / 6.0f, 1, 1));
    QPainterPath stripShape;
    stripShape.addRoundedRect(strip.adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
    p.fillPath(stripShape, hues);
    p.drawPath(stripShape);

    // The markers: a ring on the field, a bar across the strip.
    const QPointF spot(field.left() + m_saturation * (field.width() - 1),
                       field.top() + (1 - m_value) * (field.height() - 1));
    p.setBrush(Qt::NoBrush);
    // A dark ring around a white one stays visible on both light and dark colours.
    p.setPen(QPen(QColor(0, 0, 0, 150), 1));
    p.drawEllipse(spot, 4.5, 4.5);
    p.setPen(QPen(Qt::white, 1.5));
    p.drawEllipse(spot, 3.5, 3.5);

    // The inverse of the hue formula in pickAt(); change the two together.
    const qreal y = strip.top() + m_hue * (strip.height() - 1);
    const QRectF bar(strip.left() - 1, y - 2, strip.width() + 2, 4);
    p.setPen(QPen(QColor(0, 0, 0, 150), 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(bar.adjusted(0.5, 0.5, -0.5, -0.5), 1.5, 1.5);
}

void ColorPicker::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // Everything left of the strip's gap belongs to the field.
    m_target = event->position().x() >= hueRect().left() - kGap / 2.0 ? Target::Hue : Target::Field;
    // A press already picks, without waiting for a move.
    pickAt(event->position());
}

void ColorPicker::mouseMoveEvent(QMouseEvent *event)
{
    // The area comes from the press, not from the current position, so a drag that strays from the
    // strip onto the field still changes the hue.
    if (m_target != Target::None && (event->buttons() & Qt::LeftButton))
        pickAt(event->position());
}

void ColorPicker::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_target = Target::None;
}

void ColorPicker::pickAt(QPointF pos)
{
    if (m_target == Target::Hue) {
        const QRect strip = hueRect();
        // Dividing by height - 1 lets the last pixel row reach exactly 1: in a strip 101 high, y =
        // 50 gives 0.5. The max() avoids a division by zero at height 1, and the clamp takes
        // positions outside the widget.
        m_hue = std::clamp(float((pos.y() - strip.top()) / std::max(1, strip.height() - 1)), 0.0f, 1.0f);
    } else {
        const QRect field = fieldRect();
        m_saturation = std::clamp(float((pos.x() - field.left()) / std::max(1, field.width() - 1)), 0.0f, 1.0f);
        m_value = std::clamp(1.0f - float((pos.y() - field.top()) / std::max(1, field.height() - 1)), 0.0f, 1.0f);
    }
    update();
    // The bottom of the strip is hue 1, which is red again, the same as its top.
    const TAlphaColor picked = QColor::fromHsvF(m_hue >= 1.0f ? 0.0f : m_hue, m_saturation, m_value).rgba() | 0xFF000000u;
    // The markers may have moved although the colour has not: at saturation 0 a new hue still
    // gives the same grey, so update() runs before this test and no signal follows.
    if (picked == m_color)
        return;
    m_color = picked;
    emit colorChanged(m_color);
}
