#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>
#include <initializer_list>

// The five kinds of message box; each shows its own picture.
enum class TMsgDlgType : quint8 { mtWarning = 0, mtError = 1, mtInformation = 2, mtConfirmation = 3, mtCustom = 4 };

// The buttons of a message box. The value is the button's tag and its bit in a set.
enum class TMsgDlgBtn : quint8 {
    mbYes = 0,
    mbNo = 1,
    mbOK = 2,
    mbCancel = 3,
    mbAbort = 4,
    mbRetry = 5,
    mbIgnore = 6,
    mbAll = 7,
    mbNoToAll = 8,
    mbYesToAll = 9,
    mbHelp = 10,
    mbClose = 11,
};
inline constexpr int kMsgDlgBtnCount = 12;

// A set of buttons: bit n stands for the button of value n.
using TMsgDlgButtons = quint16;

constexpr TMsgDlgButtons msgDlgButtons(std::initializer_list<TMsgDlgBtn> buttons)
{
    TMsgDlgButtons set = 0;
    for (TMsgDlgBtn b : buttons)
        set = TMsgDlgButtons(set | (1u << quint8(b)));
    return set;
}

// Answers arrive here, never as a return value: no box blocks its caller.
// The message box's answer: the button's value, mbOK for the close cross.
using TfxInputCloseDialogProc = std::function<void(TMsgDlgBtn Button)>;
// The input box's answer: the typed text and the button's value.
using TfxInputOkProc = std::function<void(const QString &Value, TMsgDlgBtn Button)>;
