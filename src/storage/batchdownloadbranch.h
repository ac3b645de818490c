#pragma once

#include "link/replybranch.h"

#include <functional>

class BatchDownload;

// The first test of every tick: while a batch file is being sent, an "A" as the last
// character asks for the next block and "#Down+File" confirms the file; the confirmation
// also counts for a file given up.
class BatchDownloadBranch final : public ReplyBranch
{
public:
    // The transfer while it may take a reply, or null.
    using Current = std::function<BatchDownload *()>;

    explicit BatchDownloadBranch(Current current);
    DispatchStep step() const override { return DispatchStep::BatchDownload; }
    Flow run(ReceiveState &state) override;

private:
    Current m_current;
};
