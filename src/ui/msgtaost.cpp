/*
 * Shows a line of text over the message layer and removes itself after a countdown or a click.
 * ShowTaost reuses the toast held in the layer's currentToast or creates one and stores it there.
 * closeToast clears that entry before the deferred deletion, so a later call builds a new toast
 * instead of reusing a closing one; once the widget is gone, the layer can hide.
 */
#include "msgtaost.h"

#include "messagelayer.h"

#include <QKeyEvent>
#include <QPainter>

#include <algorithm>
#include <chrono>

namespace {
constexpr int kBoxHeight = 24;
constexpr int kBottomMargin = 50;
constexpr int kTextPadding = 10;
QFont toastFont()
{
    QFont f;
    f.setPixelSize(13);
    return f;
}
} // namespace

TMsgTaost::TMsgTaost(MessageLayer *layer)
    : QWidget(layer)
{
    setObjectName(QStringLiteral("TMsgTaost"));
    setGeometry(layer->rect());
    setFocusPolicy(Qt::StrongFocus);
    layer->installEventFilter(this);
    m_closeTime.setSingleShot(true);
    connect(&m_closeTime, &QTimer::timeout, this, &TMsgTaost::closeToast);
}

TMsgTaost *TMsgTaost::ShowTaost(MessageLayer *layer, const QString &text, int seconds)
{
    auto *toast = qobject_cast<TMsgTaost *>(layer->currentToast().data());
    if (!toast) {
        toast = new TMsgTaost(layer);
        layer->currentToast() = toast;
        toast->setMsg(text);
        toast->show();
        toast->raise();
    } else {
        toast->m_closeTime.stop();
        toast->setMsg(text);
    }
    // Zero or negative seconds count as 1. Starting the timer again replaces the earlier
    // countdown.
    toast->m_closeTime.start(std::chrono::seconds(std::max(seconds, 1)));
    return toast;
}

void TMsgTaost::setMsg(const QString &text)
{
    m_msg = text;
    update();
}

QRect TMsgTaost::messageRect() const
{
    const int textWidth = QFontMetrics(toastFont()).horizontalAdvance(m_msg);
    // The padding is the total for both sides, 5 pixels each: text 90 wide gives a box of 100,
    // which starts at x = 150 in a toast 400 wide.
    const int w = textWidth + kTextPadding;
    return QRect((width() - w) / 2, height() - kBottomMargin - kBoxHeight, w, kBoxHeight);
}

void TMsgTaost::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, 26)); // opacity 0.1
    p.setRenderHint(QPainter::Antialiasing);
    const QRect box = messageRect();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 204)); // opacity 0.8
    p.drawRoundedRect(box, 5, 5);
    p.setPen(Qt::white);
    p.setFont(toastFont());
    p.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, m_msg);
}

void TMsgTaost::mousePressEvent(QMouseEvent *event)
{
    event->accept(); // the click closes the toast and reaches nothing below
    closeToast();
}

void TMsgTaost::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == 137)
        event->accept();
    else
        QWidget::keyReleaseEvent(event);
}

bool TMsgTaost::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void TMsgTaost::closeToast()
{
    // The object lives on until the event loop deletes it, so a second call in that time must do
    // nothing.
    if (m_closing)
        return;
    m_closing = true;
    m_closeTime.stop();
    hide();
    // The entry is cleared only while it still names this toast, so another toast's entry
    // survives.
    if (auto *layer = qobject_cast<MessageLayer *>(parentWidget()); layer && layer->currentToast() == this)
        layer->currentToast() = nullptr;
    // The call comes from the toast's own mouse handler or timer, so deleting it at once would
    // destroy an object still in use.
    deleteLater();
}
