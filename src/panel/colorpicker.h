#pragma once

#include "panel/colortext.h"

#include <QWidget>

// A compact colour picker: a saturation/value field beside a hue strip. It has no
// alpha control: a colour set from outside is kept exactly, and a colour picked with
// the mouse is opaque.
class ColorPicker final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ColorPicker)

public:
    explicit ColorPicker(QWidget *parent = nullptr);

    TAlphaColor color() const { return m_color; }
    void setColor(TAlphaColor color);

    QRect fieldRect() const;
    QRect hueRect() const;

signals:
    // Emitted for every change, whether picked or set.
    void colorChanged(TAlphaColor color);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    enum class Target { None, Field, Hue };

    void pickAt(QPointF pos);

    TAlphaColor m_color = 0xFFFFFFFF;
    // Kept apart from the colour so the hue survives greys, where it is undefined.
    float m_hue = 0;
    float m_saturation = 0;
    float m_value = 1;
    Target m_target = Target::None;
};
