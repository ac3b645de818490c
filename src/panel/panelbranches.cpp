/*
 * Each branch leaves usbrxdata untouched until its marker and a line end are there, then hands the
 * text to its callbacks and clears the whole buffer. Both return Continue whether or not they
 * acted.
 */
#include "panelbranches.h"

#include "link/protocol.h"

ReferenceReadBranch::ReferenceReadBranch(Apply log, Apply apply)
    : m_log(std::move(log))
    , m_apply(std::move(apply))
{
}

ReplyBranch::Flow ReferenceReadBranch::run(ReceiveState &state)
{
    QString &text = state.usbrxdata;
    const qsizetype marker = text.indexOf(Protocol::kReferenceMarker);
    if (marker < 0 || !text.contains(Protocol::kLineEnd))
        return Flow::Continue;
    const QString rest = QString(text).remove(marker, Protocol::kReferenceMarker.size());
    m_log(rest);
    m_apply(rest);
    text.clear();
    return Flow::Continue;
}

PositionsReadBranch::PositionsReadBranch(Apply apply)
    : m_apply(std::move(apply))
{
}

ReplyBranch::Flow PositionsReadBranch::run(ReceiveState &state)
{
    const qsizetype marker = state.usbrxdata.indexOf(Protocol::kPositionsMarker);
    // The search starts at the marker, so a line end left from earlier text does not count as the
    // end of this reply.
    if (marker < 0 || state.usbrxdata.indexOf(Protocol::kLineEnd, marker) < 0)
        return Flow::Continue;
    m_apply(state.usbrxdata);
    state.usbrxdata.clear();
    return Flow::Continue;
}
