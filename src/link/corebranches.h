#pragma once

#include "protocol.h"
#include "replybranch.h"

#include <functional>

// While a file read runs nothing else is handled and nothing is thrown away.
class FileReadGateBranch final : public ReplyBranch
{
public:
    DispatchStep step() const override { return DispatchStep::FileReadGate; }
    Flow run(ReceiveState &state) override;
};

// The board identity reply.
class IdentityBranch final : public ReplyBranch
{
public:
    using Apply = std::function<void(const BoardIdentity &)>;
    explicit IdentityBranch(Apply apply);
    DispatchStep step() const override { return DispatchStep::Identity; }
    Flow run(ReceiveState &state) override;

private:
    Apply m_apply;
};

// Any line that no branch consumed is dropped as soon as its line end arrived; what
// came after the last line end is the beginning of a reply and stays.
class LineEndBranch final : public ReplyBranch
{
public:
    DispatchStep step() const override { return DispatchStep::LineEnd; }
    Flow run(ReceiveState &state) override;
    // Drops text up to and with its last line end; false when it holds none.
    static bool dropLines(QString &text);
};
