/*
 * Numbers each outcome and closes the box still open, so that an outcome still waiting its turn
 * behind other boxes finds its ticket outdated and shows nothing.
 */
#include "outcomebox.h"

#include "ui/tmsgframe.h"

OutcomeBox::OutcomeBox(QObject *parent)
    : QObject(parent)
{
}

void OutcomeBox::show(MessageLayer *layer, const QString &text, TMsgDlgType type)
{
    const quint64 ticket = ++m_latest;
    if (m_shown && !m_shown->isClosing())
        m_shown->btExitClick(); // its word no longer holds
    afterMessageBoxes(this, [this, layer, ticket, text, type] {
        if (ticket != m_latest)
            return;
        fxMessageDlg(layer, text, type, msgDlgButtons({TMsgDlgBtn::mbOK}), TMsgDlgBtn::mbOK);
        m_shown = TMsgFrame::CurrentMsgFrame();
    });
}
