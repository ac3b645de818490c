#pragma once

#include "replybranch.h"

#include <QString>

#include <functional>

// "#CK" and the board's stored reference string, once its line end is there: the
// references and then the panel take the values, with live sending held back.
class ReferenceReadBranch final : public ReplyBranch
{
public:
    using Apply = std::function<void(const QString &references)>;
    // log sees the text after "#CK"; apply runs with donotsend set.
    ReferenceReadBranch(Apply log, Apply apply);
    DispatchStep step() const override { return DispatchStep::ReferenceRead; }
    Flow run(ReceiveState &state) override;

private:
    Apply m_log;
    Apply m_apply;
};

// "PWMR": positions read back from bus servos move the panel, with live sending held
// back. Fires on the marker with whatever has arrived.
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
