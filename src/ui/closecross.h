#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QVariantAnimation>

// The round close button of a dialog frame: a filled circle with a cross cut out
// of it, half transparent until the mouse is over it.
class CloseCross final : public QAbstractButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CloseCross)

public:
    CloseCross(int diameter, QColor color, QWidget *parent);

    qreal opacity() const { return m_opacity; }
    QSize sizeHint() const override { return size(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void fadeTo(qreal target);

    QColor m_color;
    qreal m_opacity = 0.5;
    QVariantAnimation m_fade;
};
