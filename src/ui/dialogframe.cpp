#include "dialogframe.h"

#include "ui/shapewidget.h"

#include "closecross.h"
#include "messagelayer.h"
#include "texttable.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHash>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

#include <chrono>

using namespace std::chrono_literals;

namespace {
constexpr int kDragKeyCode = 137; // consumed on release, as the toast does
constexpr int kCrossOverhang = 10;
constexpr int kFillMargin = 8;
constexpr int kGlowRadius = 14;

// Which frame of each class is on screen. QPointer empties itself should the window
// take a frame down with it.
QHash<const QMetaObject *, QPointer<DialogFrame>> &openFrames()
{
    static QHash<const QMetaObject *, QPointer<DialogFrame>> frames;
    return frames;
}
} // namespace

DialogFrame::DialogFrame(MessageLayer *layer, const QString &name, const Look &look)
    : QWidget(nullptr)
    , m_look(look)
{
    // Built without a parent and hidden on purpose: the layer shows itself as soon as
    // it gains a child, and must not show a half-built frame.
    hide();
    setObjectName(name);
    setFocusPolicy(Qt::StrongFocus);
    layer->installEventFilter(this);

    pBackGround = new QWidget(this);
    pBackGround->setObjectName(QStringLiteral("pBackGround"));
    pBackGround->installEventFilter(this);

    pDialogs = new QWidget(this);
    pDialogs->setObjectName(QStringLiteral("pDialogs"));
    pDialogs->resize(look.panelSize);
    pDialogs->installEventFilter(this);

    pMsgBackGround = new QWidget(pDialogs);
    pMsgBackGround->setObjectName(QStringLiteral("pMsgBackGround"));
    pMsgBackGround->setAttribute(Qt::WA_TransparentForMouseEvents);
    pMsgBackGround->setGeometry(pDialogs->rect());
    pMsgBackGround->installEventFilter(this);

    // The cross overhangs the panel's corner, so it lives beside the panel, not in it.
    pExit = new QWidget(this);
    pExit->setObjectName(QStringLiteral("pExit"));
    pExit->resize(look.crossDiameter, look.crossDiameter);
    btExit = new CloseCross(look.crossDiameter, look.crossColor, pExit);
    connect(btExit, &CloseCross::clicked, this, [this] { btExitClick(); });
    // Every frame's cross says what it does, whether or not the frame has captions to look up.
    btExit->setToolTip(TextTable::PickLangText(
        TextTable::builtIn().raw(TextTable::kOther, QStringLiteral("DialogFrame.btExit.Hint")), layer->language()));
    pExit->setVisible(look.closeCross);

    vDrag = ShapeWidget::dragOutline(this);

    Timer1.setInterval(10ms);
    connect(&Timer1, &QTimer::timeout, this, &DialogFrame::Timer1Timer);

    setParent(layer); // stays hidden until showFrame
    // Sized last: the resize handlers need every part above.
    setGeometry(layer->rect());
    pBackGround->setGeometry(rect());
    centreDialogs();
}

DialogFrame::~DialogFrame()
{
    // metaObject() is no longer the subclass's here; use the class recorded at opening.
    if (!m_frameClass)
        return;
    auto &frames = openFrames();
    auto it = frames.find(m_frameClass);
    if (it != frames.end() && (it->isNull() || it->data() == this))
        frames.erase(it);
}

DialogFrame *DialogFrame::openFrame(const QMetaObject &frameClass)
{
    auto &frames = openFrames();
    auto it = frames.find(&frameClass);
    if (it == frames.end())
        return nullptr;
    if (it->isNull()) {
        frames.erase(it);
        return nullptr;
    }
    return it->data();
}

void DialogFrame::registerOpen()
{
    m_frameClass = metaObject();
    openFrames().insert(m_frameClass, this);
}

void DialogFrame::showFrame()
{
    if (auto *layer = parentWidget())
        setGeometry(layer->rect());
    centreDialogs();
    m_focusBefore = QApplication::focusWidget();
    show();
    raise();
    // Keys go to the dialog, not to whatever had the focus beneath it.
    setFocus(Qt::OtherFocusReason);
}

void DialogFrame::btExitClick()
{
    startClosing();
}

void DialogFrame::startClosing()
{
    m_closing = true;
    Timer1.start();
}

void DialogFrame::Timer1Timer()
{
    Timer1.stop();
    auto &frames = openFrames();
    auto it = frames.find(m_frameClass);
    if (it != frames.end() && it->data() == this)
        frames.erase(it);
    hide();
    if (m_focusBefore && m_focusBefore->isVisible())
        m_focusBefore->setFocus(Qt::OtherFocusReason);
    deleteLater();
}

void DialogFrame::FrameKeyDown(QKeyEvent *event)
{
    // Keys do nothing in a dialog and must not reach the window beneath it.
    event->accept();
}

void DialogFrame::FrameKeyUp(QKeyEvent *event)
{
    if (event->key() == kDragKeyCode)
        event->accept();
    else
        event->ignore();
}

void DialogFrame::FrameResize()
{
    if (!m_fill && width() < pDialogs->width())
        pDialogs->resize(width() - 10, pDialogs->height());
}

void DialogFrame::pBackGroundResize()
{
    centreDialogs();
}

void DialogFrame::setDialogsFill(bool fill)
{
    m_fill = fill;
    centreDialogs();
}

void DialogFrame::centreDialogs()
{
    m_centred = true;
    if (m_fill)
        pDialogs->setGeometry(rect().adjusted(kFillMargin, 0, -kFillMargin, 0));
    else
        pDialogs->move((width() - pDialogs->width()) / 2, (height() - pDialogs->height()) / 2);
    placeCloseCross();
}

void DialogFrame::placeCloseCross()
{
    const QRect panel = pDialogs->geometry();
    pExit->move(panel.x() + panel.width() + kCrossOverhang - pExit->width(), panel.y() - kCrossOverhang);
    pExit->raise();
    vDrag->raise();
}

void DialogFrame::pDialogsMouseDown(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || m_fill)
        return;
    FMove = true;
    FDownPos = event->position();
    vDrag->setGeometry(pDialogs->geometry());
    vDrag->show();
    vDrag->raise();
    m_centred = false;
}

void DialogFrame::pDialogsMouseMove(QMouseEvent *event)
{
    if (!FMove || !(event->buttons() & Qt::LeftButton))
        return;
    // The panel stays put while dragged, so its coordinates are stable; the frame
    // fills its parent, so an offset there is the same offset here.
    const QPointF offset = event->position() - FDownPos;
    vDrag->move(vDrag->pos() + offset.toPoint());
    FDownPos += QPointF(offset.toPoint());
}

void DialogFrame::pDialogsMouseUp(QMouseEvent *)
{
    if (!FMove)
        return;
    FMove = false;
    pDialogs->move(vDrag->pos());
    vDrag->hide();
}

bool DialogFrame::event(QEvent *event)
{
    // The frame is modal: no shortcut of the window beneath (Ctrl+O, Del, a menu's
    // Alt+letter) fires while the focus is in it; the keys reach its controls instead.
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

bool DialogFrame::focusNextPrevChild(bool next)
{
    // Tab cycles through the frame's own controls and never reaches the window beneath.
    QWidget *start = QApplication::focusWidget();
    if (!start || !isAncestorOf(start))
        start = this;
    QWidget *w = start;
    for (;;) {
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == start)
            return true;
        if (w != this && isAncestorOf(w) && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
}

bool DialogFrame::answerKey(const QKeyEvent *event)
{
    if (m_closing || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    const auto usable = [](QAbstractButton *b) { return b && b->isVisible() && b->isEnabled(); };
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        auto *focused = qobject_cast<QPushButton *>(QApplication::focusWidget());
        QAbstractButton *b = focused && isAncestorOf(focused) ? focused : m_defaultButton.data();
        if (!usable(b))
            return false;
        b->click();
        return true;
    }
    case Qt::Key_Escape:
        if (m_cancelButton) {
            if (usable(m_cancelButton))
                m_cancelButton->click();
            return true;
        }
        if (!pExit->isVisible())
            return false;
        btExitClick();
        return true;
    default:
        return false;
    }
}

void DialogFrame::keyPressEvent(QKeyEvent *event)
{
    // Keys the focused control left unused arrive here.
    if (!event->isAutoRepeat() && answerKey(event)) {
        event->accept();
        return;
    }
    FrameKeyDown(event);
}

void DialogFrame::keyReleaseEvent(QKeyEvent *event)
{
    FrameKeyUp(event);
}

void DialogFrame::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    FrameResize();
    pBackGround->setGeometry(rect());
}

void DialogFrame::mousePressEvent(QMouseEvent *event)
{
    event->accept(); // the dim layer swallows every click over the window
}

bool DialogFrame::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (watched == parent()) {
        if (type == QEvent::Resize)
            setGeometry(parentWidget()->rect());
    } else if (watched == pBackGround) {
        if (type == QEvent::Resize)
            pBackGroundResize();
        else if (type == QEvent::Paint)
            paintBackground();
        else if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease
                 || type == QEvent::MouseButtonDblClick)
            return true;
    } else if (watched == pDialogs) {
        switch (type) {
        case QEvent::MouseButtonPress:
            pDialogsMouseDown(static_cast<QMouseEvent *>(event));
            return true;
        case QEvent::MouseMove:
            pDialogsMouseMove(static_cast<QMouseEvent *>(event));
            return true;
        case QEvent::MouseButtonRelease:
            pDialogsMouseUp(static_cast<QMouseEvent *>(event));
            return true;
        case QEvent::MouseButtonDblClick:
            return true;
        case QEvent::Resize:
            pMsgBackGround->setGeometry(pDialogs->rect());
            dialogsResized();
            // A centred panel stays centred when it changes size.
            if (m_centred && !m_fill)
                pDialogs->move((width() - pDialogs->width()) / 2, (height() - pDialogs->height()) / 2);
            Q_FALLTHROUGH();
        case QEvent::Move:
            placeCloseCross();
            pBackGround->update();
            break;
        default:
            break;
        }
    } else if (watched == pMsgBackGround && type == QEvent::Paint) {
        paintFace();
    }
    return QWidget::eventFilter(watched, event);
}

void DialogFrame::paintBackground()
{
    QPainter p(pBackGround);
    QColor dim(Qt::black);
    dim.setAlphaF(float(m_look.dimOpacity));
    p.fillRect(pBackGround->rect(), dim);
    if (!pDialogs->isVisible() || m_fill)
        return;
    // A soft black glow around the panel: rings fading out from its edge.
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    const QRectF panel = QRectF(pDialogs->geometry());
    for (int i = 1; i <= kGlowRadius; ++i) {
        const qreal fade = 1.0 - qreal(i) / (kGlowRadius + 1);
        QColor ring(Qt::black);
        ring.setAlphaF(float(0.8 * 0.4 * fade * fade * 0.5));
        p.setPen(QPen(ring, 1.0));
        const qreal grow = i - 0.5;
        p.drawRoundedRect(panel.adjusted(-grow, -grow, grow, grow), 4 + grow, 4 + grow);
    }
}

void DialogFrame::paintFace()
{
    QPainter p(pMsgBackGround);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 0, 0, 40), 1));
    p.setBrush(m_look.face);
    p.drawRoundedRect(QRectF(pMsgBackGround->rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
}

