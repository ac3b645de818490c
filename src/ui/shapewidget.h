#pragma once

#include <QColor>
#include <QWidget>

class QPainter;

// A plain drawn shape, antialiased: a rounded rectangle or an ellipse filling the
// widget, with an optional fill and an optional outline.
class ShapeWidget final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ShapeWidget)

public:
    enum class Shape { RoundedRect, Ellipse };

    explicit ShapeWidget(Shape shape, QWidget *parent = nullptr);
    // The dashed outline that follows a dragged channel or dialog; hidden, and
    // transparent for the mouse.
    static ShapeWidget *dragOutline(QWidget *parent);

    // Draws a shape as the widget draws itself within bounds, for a widget that paints
    // one on its own face instead of holding a ShapeWidget.
    static void paint(QPainter &painter, const QRectF &bounds, Shape shape, const QColor &fill, const QColor &stroke,
                      Qt::PenStyle strokeStyle = Qt::SolidLine, qreal strokeWidth = 1.0, qreal radius = 0);

    // An invalid colour means no fill or no outline.
    QColor fill() const { return m_fill; }
    void setFill(const QColor &color);
    QColor stroke() const { return m_stroke; }
    void setStroke(const QColor &color, Qt::PenStyle style = Qt::SolidLine);
    // The outline's width in pixels; 1 unless set.
    void setStrokeWidth(qreal width);
    void setCornerRadius(qreal radius);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Shape m_shape;
    QColor m_fill;
    QColor m_stroke;
    Qt::PenStyle m_strokeStyle = Qt::SolidLine;
    qreal m_strokeWidth = 1.0;
    qreal m_radius = 0;
};
