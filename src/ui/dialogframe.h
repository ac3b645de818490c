#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QPointF>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <utility>

class CloseCross;
class MessageLayer;
class QKeyEvent;
class QMouseEvent;

// A dialog laid over the main window: a dim layer that swallows every click, with the
// dialog panel in its middle. At most one frame of each class is open; a frame is
// closed by its own 10 ms timer, never inside the handler that closes it.
class DialogFrame : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DialogFrame)

public:
    ~DialogFrame() override;

    // The open frame of a class, or null.
    template <class Frame>
    static Frame *current()
    {
        return static_cast<Frame *>(openFrame(Frame::staticMetaObject));
    }
    static DialogFrame *openFrame(const QMetaObject &frameClass);

    // Creates a hidden frame of the class on the layer and counts it as open, unless
    // one is open already: then returns null and the open one keeps its state. Frame
    // constructors take the layer first and the given arguments after it.
    template <class Frame, class... Args>
    static Frame *createOnce(MessageLayer *layer, Args &&...args)
    {
        if (openFrame(Frame::staticMetaObject))
            return nullptr;
        auto *frame = new Frame(layer, std::forward<Args>(args)...);
        frame->registerOpen();
        return frame;
    }
    // createOnce, then showFrame.
    template <class Frame, class... Args>
    static Frame *showOnce(MessageLayer *layer, Args &&...args)
    {
        Frame *frame = createOnce<Frame>(layer, std::forward<Args>(args)...);
        if (frame)
            frame->showFrame();
        return frame;
    }

    // Sizes the frame to the layer, shows it on top of everything and takes the focus.
    void showFrame();
    // The close cross: starts closing.
    virtual void btExitClick();
    bool isClosing() const { return m_closing; }

    QWidget *dialogs() const { return pDialogs; }
    QWidget *dragOutline() const { return vDrag; }
    QWidget *background() const { return pBackGround; }
    QWidget *closeStrip() const { return pExit; }
    CloseCross *closeCross() const { return btExit; }
    bool dragging() const { return FMove; }

    // Enter presses the focused push button, else the default button; Escape presses
    // the cancel button, or the close cross of a frame without one.
    void setDefaultButton(QAbstractButton *button) { m_defaultButton = button; }
    void setCancelButton(QAbstractButton *button) { m_cancelButton = button; }
    QAbstractButton *defaultButton() const { return m_defaultButton; }
    QAbstractButton *cancelButton() const { return m_cancelButton; }

protected:
    struct Look
    {
        QSize panelSize;
        qreal dimOpacity = 0.1;
        bool closeCross = true;
        int crossDiameter = 20;
        QColor crossColor = Qt::black;
        QColor face = Qt::white;
    };

    DialogFrame(MessageLayer *layer, const QString &name, const Look &look);

    // Enables Timer1; the frame goes when it fires, 10 ms later.
    void startClosing();

    // Shared handlers.
    void Timer1Timer();
    virtual void FrameKeyDown(QKeyEvent *event);
    void FrameKeyUp(QKeyEvent *event);
    void FrameResize();
    void pBackGroundResize();
    void pDialogsMouseDown(QMouseEvent *event);
    void pDialogsMouseMove(QMouseEvent *event);
    void pDialogsMouseUp(QMouseEvent *event);

    // A frame whose panel fills it cannot be dragged and is never re-centred.
    void setDialogsFill(bool fill);
    // Called after pDialogs changed size, so a subclass can lay out its content.
    virtual void dialogsResized() {}

    bool event(QEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    QWidget *pBackGround = nullptr;
    QWidget *vDrag = nullptr;
    QWidget *pDialogs = nullptr;
    QWidget *pMsgBackGround = nullptr;
    QWidget *pExit = nullptr;
    CloseCross *btExit = nullptr;
    QTimer Timer1;

    bool FMove = false;
    QPointF FDownPos;

private:
    void registerOpen();
    void centreDialogs();
    void placeCloseCross();
    void paintBackground();
    void paintFace();
    // Enter and Escape; true when the key pressed a button.
    bool answerKey(const QKeyEvent *event);

    Look m_look;
    QPointer<QWidget> m_focusBefore; // gets the focus back when the frame goes
    QPointer<QAbstractButton> m_defaultButton;
    QPointer<QAbstractButton> m_cancelButton;
    const QMetaObject *m_frameClass = nullptr; // set once the frame is registered as open
    bool m_fill = false;
    bool m_centred = true; // until the user drags the panel away
    bool m_closing = false;
};
