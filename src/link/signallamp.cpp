/*
 * Paints a small labelled rectangle whose background follows a lit flag: pulse() raises the flag
 * and a single-shot timer drops it again.
 */
#include "signallamp.h"

#include <QPainter>

#include <chrono>

using namespace std::chrono_literals;

SignalLamp::SignalLamp(const QString &text, QColor lit, QColor dark, QWidget *parent)
    : QWidget(parent)
    , m_text(text)
    , m_litColor(lit)
    , m_darkColor(dark)
{
    setFixedSize(48, 17);
    m_off.setSingleShot(true);
    m_off.setInterval(100ms);
    connect(&m_off, &QTimer::timeout, this, [this] {
        m_lit = false;
        update();
    });
}

void SignalLamp::pulse()
{
    if (!m_lit) {
        m_lit = true;
        update();
    }
    // Starting a running timer restarts it, so pulses at 0 and 60 ms keep the lamp lit until about
    // 160 ms.
    m_off.start();
}

void SignalLamp::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), color());
    p.setPen(Qt::white);
    QFont f = font();
    f.setPixelSize(11);
    f.setBold(true);
    p.setFont(f);
    p.drawText(rect(), Qt::AlignCenter, m_text);
}
