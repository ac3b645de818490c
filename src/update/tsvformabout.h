#pragma once

#include "ui/dialogframe.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QVariantAnimation>

class QLabel;

// The about frame: the program's name and version over a turning, lit cube and the
// tilted word "KORVAND" in a gold glow, all drawn by the program itself. The cube turns only
// while the frame is on screen; a closed frame is gone and costs nothing.
class TsvFormAbout final : public DialogFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TsvFormAbout)
    friend class DialogFrame;

public:
    static TsvFormAbout *CurrentAbout() { return current<TsvFormAbout>(); }

    // Frees the frame at once: the about frame waits for no close timer.
    void btExitClick() override;

    QWidget *scene() const { return Viewport3D1; }
    // "V" and the program's four-number version, under the name.
    QLabel *versionLabel() const { return LabelVersion; }
    bool animating() const { return m_tick.isActive(); }
    bool cubeHovered() const { return m_hovered; }
    // 0 for the tomato-red material, 1 for red under the mouse.
    qreal redness() const { return m_redness; }
    qreal angle() const;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void dialogsResized() override;

private:
    explicit TsvFormAbout(MessageLayer *layer);

    void paintScene();
    void paintWord(QPainter &p, const QRectF &area) const;
    void setHovered(bool hovered);
    void updateTick();

    QWidget *Viewport3D1 = nullptr;
    QLabel *LabelVersion = nullptr;
    QElapsedTimer m_clock;    // the turn's time, since Create
    QTimer m_tick;            // one repaint per frame while shown
    QVariantAnimation m_colour; // tomato to red and back, 0.2 s
    qreal m_redness = 0;
    bool m_hovered = false;
};

// Shows the about frame unless it is shown; returns it, or null then.
TsvFormAbout *ShowAbout(MessageLayer *layer);
