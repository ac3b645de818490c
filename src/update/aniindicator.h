#pragma once

#include <QTimer>
#include <QWidget>

// The busy animation of the update frame: a ring of fading spokes. Its timer runs
// only while it is both running and on screen.
class AniIndicator final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AniIndicator)

public:
    explicit AniIndicator(QWidget *parent = nullptr);

    void setRunning(bool running);
    bool running() const { return m_running; }
    bool animating() const { return m_timer.isActive(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void updateTimer();

    QTimer m_timer;
    int m_step = 0;
    bool m_running = false;
};
