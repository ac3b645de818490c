#pragma once

#include "dialogframe.h"
#include "msgdlgtypes.h"

#include <array>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;

// The program's message box and input box, laid over the main window. Shown by
// fxMessageDlg and fxInputBox; the answer goes to the caller's callback.
class TMsgFrame final : public DialogFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TMsgFrame)
    friend class DialogFrame;

public:
    // The message or input box on screen, or null.
    static TMsgFrame *CurrentMsgFrame() { return current<TMsgFrame>(); }

    QString Msg() const { return GetMsg(); }
    QString GetMsg() const { return m_msg; }
    void SetMsg(const QString &Value);
    void SetDialogType(TMsgDlgType Value);
    void SetButtons(TMsgDlgButtons Value);
    void SetDefaultButton(TMsgDlgBtn Value);

    TfxInputCloseDialogProc CloseDialogProc() const { return FCloseDialogProc; }
    void setCloseDialogProc(TfxInputCloseDialogProc proc) { FCloseDialogProc = std::move(proc); }
    TfxInputOkProc CloseDialogProc1() const { return FOkProc; }
    void setCloseDialogProc1(TfxInputOkProc proc) { FOkProc = std::move(proc); }

    // Answers with the tag of the clicked button, or mbOK for the close cross.
    void ButtonClick(QObject *Sender);
    void btExitClick() override;

    // True while the frame on screen is an unanswered input box.
    bool IsInputDialog = false;

    // The controls, for the window's tests and styling.
    QPushButton *button(TMsgDlgBtn which) const;
    QList<QPushButton *> buttonsInOrder() const;
    QLabel *picture(TMsgDlgType kind) const { return m_pictures[std::size_t(kind)]; }
    QLabel *messageText() const { return vMsg; }
    QScrollArea *messageArea() const { return pMsg; }
    QLineEdit *input() const { return Edit1; }
    QWidget *buttonRow() const { return pButtons; }
    QScrollArea *buttonViewport() const { return hsbbuttons; }

protected:
    void FrameKeyDown(QKeyEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void dialogsResized() override;

private:
    friend void fxMessageDlg(MessageLayer *, const QString &, TMsgDlgType, TMsgDlgButtons, TMsgDlgBtn,
                             TfxInputCloseDialogProc);
    friend void fxInputBox(MessageLayer *, const QString &, const QString &, TfxInputOkProc);

    enum class MessagePlacement { Fill, Top };

    explicit TMsgFrame(MessageLayer *layer);
    void Edit1KeyDown(QKeyEvent *event);
    void layoutPanel();
    void placeMessage(MessagePlacement placement);
    void placeInput();
    void copyMessage() const;
    // What Escape presses: Cancel, Close or No, else a lone button, else none.
    QPushButton *escapeButton() const;

    QWidget *Layout3 = nullptr;
    QLabel *imgWarning = nullptr;
    QLabel *imgError = nullptr;
    QLabel *imgInformation = nullptr;
    QLabel *imgConfirmation = nullptr;
    QLabel *imgCustom = nullptr;
    std::array<QLabel *, 5> m_pictures{};
    QWidget *pMessage = nullptr;
    QScrollArea *hsbbuttons = nullptr;
    QWidget *pButtons = nullptr;
    QScrollArea *pMsg = nullptr;
    QLabel *vMsg = nullptr;
    QLineEdit *Edit1 = nullptr;

    TfxInputOkProc FOkProc;
    TfxInputCloseDialogProc FCloseDialogProc;

    QString m_language; // the window's, for the buttons' captions
    QString m_msg;
    int m_oneLineWidth = 0;
    MessagePlacement m_placement = MessagePlacement::Fill;
    bool m_answered = false;
};

// Shows a message box unless one is on screen (then nothing happens and the callback
// is never called). Returns at once; the answer goes to CloseDialogProc, if given.
void fxMessageDlg(MessageLayer *layer, const QString &Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons,
                  TMsgDlgBtn DefaultButton, TfxInputCloseDialogProc CloseDialogProc = {});

// Runs then() at once when no message box is on screen, otherwise once the boxes on
// screen are gone; a box just answered stays registered until its closing timer runs.
void afterMessageBoxes(QObject *context, std::function<void()> then);

// Shows a one-line input box with "Yes" and "No" unless a box is on screen. Returns at
// once; OkProc receives the text and the button.
void fxInputBox(MessageLayer *layer, const QString &Msg, const QString &Default, TfxInputOkProc OkProc);
