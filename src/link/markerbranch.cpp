/*
 * Reacts to a marker in the receive text and returns Continue whether it matched or not.
 */
#include "markerbranch.h"

#include "link/receivestate.h"

MarkerBranch::MarkerBranch(DispatchStep step, QString marker, std::function<void()> action)
    : m_step(step)
    , m_marker(std::move(marker))
    , m_action(std::move(action))
{
}

ReplyBranch::Flow MarkerBranch::run(ReceiveState &state)
{
    if (state.usbrxdata.contains(m_marker)) {
        // Emptied first, so text the action stores there is kept.
        state.usbrxdata.clear();
        m_action();
    }
    return Flow::Continue;
}
