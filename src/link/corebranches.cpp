#include "corebranches.h"

ReplyBranch::Flow FileReadGateBranch::run(ReceiveState &state)
{
    return state.Freadbtn ? Flow::EndTick : Flow::Continue;
}

IdentityBranch::IdentityBranch(Apply apply)
    : m_apply(std::move(apply))
{
}

ReplyBranch::Flow IdentityBranch::run(ReceiveState &state)
{
    // Wait for the line end: a reply split across two reads would otherwise yield a
    // cut or shifted firmware version.
    const qsizetype at = state.usbrxdata.indexOf(Protocol::kIdentityMarker);
    const qsizetype end = at < 0 ? -1 : state.usbrxdata.indexOf(Protocol::kLineEnd, at);
    if (end >= 0) {
        // The reply is the line from the marker: junk received before it must not
        // supply the "+OK+" or the model words.
        const BoardIdentity id = Protocol::parseIdentityReply(state.usbrxdata.mid(at, end - at));
        state.usbrxdata.clear();
        if (m_apply)
            m_apply(id);
    }
    return Flow::Continue;
}

ReplyBranch::Flow LineEndBranch::run(ReceiveState &state)
{
    dropLines(state.usbrxdata);
    return Flow::Continue;
}

bool LineEndBranch::dropLines(QString &text)
{
    // A reply whose beginning arrived after the last line end waits for the rest.
    const qsizetype end = text.lastIndexOf(Protocol::kLineEnd);
    if (end < 0)
        return false;
    text.remove(0, end + Protocol::kLineEnd.size());
    return true;
}
