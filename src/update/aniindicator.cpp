/*
 * Draws a ring of twelve spokes whose darkest one moves on a step every 80 ms. The timer only
 * advances m_step and asks for a repaint; paintEvent derives the whole picture from that step.
 * setRunning and the show event both go through updateTimer, which weighs the wish to run against
 * visibility.
 */
#include "aniindicator.h"

#include <QPainter>

#include <chrono>

using namespace std::chrono_literals;

namespace {
constexpr int kSpokes = 12;
}

AniIndicator::AniIndicator(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_timer.setInterval(80ms);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_step = (m_step + 1) % kSpokes;
        update();
    });
}

void AniIndicator::setRunning(bool running)
{
    m_running = running;
    updateTimer();
}

void AniIndicator::updateTimer()
{
    if (m_running && isVisible())
        m_timer.start();
    else
        m_timer.stop();
}

void AniIndicator::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    updateTimer();
}

void AniIndicator::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // m_running is left alone, so the next show event resumes the animation without another
    // setRunning call.
    m_timer.stop();
}

void AniIndicator::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal side = qMin(width(), height());
    p.translate(width() / 2.0, height() / 2.0);
    QPen pen(QColor(0x06, 0x5B, 0x79));
    pen.setWidthF(side / 12.0);
    pen.setCapStyle(Qt::RoundCap);
    for (int i = 0; i < kSpokes; ++i) {
        // The spoke of the current step is darkest; the ones behind it fade out.
        const int age = (m_step - i + kSpokes) % kSpokes;
        // With m_step 2, spoke 2 has age 0 and is opaque, spoke 1 has 11/12 alpha, and spoke 3
        // wraps to age 11 and 1/12.
        QColor c = pen.color();
        c.setAlphaF(float(1.0 - age / double(kSpokes)));
        pen.setColor(c);
        p.setPen(pen);
        p.save();
        p.rotate(i * 360.0 / kSpokes);
        p.drawLine(QPointF(0, -side * 0.22), QPointF(0, -side * 0.42));
        p.restore();
    }
}
