#pragma once

#include "link/replybranch.h"

#include <QString>

#include <functional>

// "#CK" and the board's stored reference string, once its line end is there: the
// references and then the panel take the values.
class ReferenceReadBranch final : public ReplyBranch
{
public:
    using Apply = std::function<void(const QString &references)>;
    // Both see the text without "#CK"; apply holds live sending back itself.
    ReferenceReadBranch(Apply log, Apply apply);
    DispatchStep step() const override { return DispatchStep::ReferenceRead; }
    Flow run(ReceiveState &state) override;

private:
    Apply m_log;
    Apply m_apply;
};

// "PWMR": positions read back from bus servos move the panel. The reply of 32 servos
// often arrives in pieces, so it acts once a line end follows the marker: a cut last
// group would otherwise be applied as a wrong position.
class PositionsReadBranch final : public ReplyBranch
{
public:
    using Apply = std::function<void(const QString &text)>;
    explicit PositionsReadBranch(Apply apply);
    DispatchStep step() const override { return DispatchStep::PositionsRead; }
    Flow run(ReceiveState &state) override;

private:
    Apply m_apply;
};
