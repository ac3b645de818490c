#pragma once

#include "link/replybranch.h"

#include <QString>

#include <functional>

// A reply recognised by a marker anywhere in the receive text: the text is emptied
// and the action runs.
class MarkerBranch final : public ReplyBranch
{
public:
    MarkerBranch(DispatchStep step, QString marker, std::function<void()> action);
    DispatchStep step() const override { return m_step; }
    Flow run(ReceiveState &state) override;

private:
    DispatchStep m_step;
    QString m_marker;
    std::function<void()> m_action;
};
