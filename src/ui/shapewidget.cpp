/*
 * Draws a rounded rectangle or an ellipse from a few stored style values. The setters store a
 * value and call update(), so the drawing waits for the next paint event. paintEvent hands the
 * stored values to the static paint(), which reads no member and so serves other widgets' painters
 * too.
 */
#include "shapewidget.h"

#include <QPainter>

ShapeWidget::ShapeWidget(Shape shape, QWidget *parent)
    : QWidget(parent)
    , m_shape(shape)
{
}

ShapeWidget *ShapeWidget::dragOutline(QWidget *parent)
{
    auto *outline = new ShapeWidget(Shape::RoundedRect, parent);
    outline->setObjectName(QStringLiteral("vDrag"));
    outline->setStroke(QColor::fromRgba(0xFF7D7979), Qt::DashLine);
    outline->setAttribute(Qt::WA_TransparentForMouseEvents);
    outline->hide();
    return outline;
}

void ShapeWidget::setFill(const QColor &color)
{
    if (color == m_fill)
        return;
    m_fill = color;
    update();
}

void ShapeWidget::setStroke(const QColor &color, Qt::PenStyle style)
{
    if (color == m_stroke && style == m_strokeStyle)
        return;
    m_stroke = color;
    m_strokeStyle = style;
    update();
}

void ShapeWidget::setStrokeWidth(qreal width)
{
    m_strokeWidth = width;
    update();
}

void ShapeWidget::setCornerRadius(qreal radius)
{
    m_radius = radius;
    update();
}

void ShapeWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paint(p, rect(), m_shape, m_fill, m_stroke, m_strokeStyle, m_strokeWidth, m_radius);
}

void ShapeWidget::paint(QPainter &p, const QRectF &bounds, Shape shape, const QColor &fill, const QColor &stroke,
                        Qt::PenStyle strokeStyle, qreal strokeWidth, qreal radius)
{
    p.setRenderHint(QPainter::Antialiasing);
    QRectF r = bounds;
    if (stroke.isValid()) {
        QPen pen(stroke, strokeWidth, strokeStyle);
        // A cosmetic pen keeps its width in pixels even when the caller's painter is scaled.
        pen.setCosmetic(true);
        p.setPen(pen);
        // Half the width in, so the line falls on whole pixels inside the widget.
        const qreal half = strokeWidth / 2;
        // With a width of 1, bounds of 100 by 40 become a rectangle from (0.5, 0.5) to (99.5,
        // 39.5), and the line covers the outermost pixels.
        r.adjust(half, half, -half, -half);
    } else {
        p.setPen(Qt::NoPen);
    }
    p.setBrush(fill.isValid() ? QBrush(fill) : QBrush(Qt::NoBrush));
    if (shape == Shape::Ellipse)
        p.drawEllipse(r);
    else
        p.drawRoundedRect(r, radius, radius);
}
