/*
 * Picks two kinds of reply out of the receive buffer, passes the text to callbacks while donotsend
 * is set, and then empties the buffer so the same reply is not handled twice.
 */
#include "panelbranches.h"

ReferenceReadBranch::ReferenceReadBranch(Apply log, Apply apply)
    : m_log(std::move(log))
    , m_apply(std::move(apply))
{
}

ReplyBranch::Flow ReferenceReadBranch::run(ReceiveState &state)
{
    QString &text = state.usbrxdata;
    const qsizetype marker = text.indexOf(u"#CK");
    // An unfinished reply stays in the buffer, so a later run can find it whole.
    if (marker < 0 || !text.contains(u"\r\n"))
        return Flow::Continue;
    const QString rest = QString(text).remove(marker, 3);
    m_log(rest);
    state.donotsend = true;
    m_apply(rest);
    state.donotsend = false;
    text.clear();
    return Flow::Continue;
}

PositionsReadBranch::PositionsReadBranch(Apply apply)
    : m_apply(std::move(apply))
{
}

ReplyBranch::Flow PositionsReadBranch::run(ReceiveState &state)
{
    if (!state.usbrxdata.contains(u"PWMR"))
        return Flow::Continue;
    state.donotsend = true;
    m_apply(state.usbrxdata);
    state.donotsend = false;
    state.usbrxdata.clear();
    return Flow::Continue;
}
