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
    if (at >= 0 && state.usbrxdata.indexOf(Protocol::kLineEnd, at) >= 0) {
        const BoardIdentity id = Protocol::parseIdentityReply(state.usbrxdata);
        state.usbrxdata.clear();
        if (m_apply)
            m_apply(id);
    }
    return Flow::Continue;
}

ReplyBranch::Flow LineEndBranch::run(ReceiveState &state)
{
    if (state.usbrxdata.contains(Protocol::kLineEnd))
        state.usbrxdata.clear();
    return Flow::Continue;
}
