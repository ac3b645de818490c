#pragma once

#include "link/replybranch.h"

#include <functional>

class BatchUpload;

// The first test of every tick: while a batch file is being sent, an "A" as the last
// character asks for the next block and "#Down+File" confirms the file.
class BatchDownloadBranch final : public ReplyBranch
{
public:
    // The transfer of the open batch dialog, or null when none is open.
    using Current = std::function<BatchUpload *()>;

    explicit BatchDownloadBranch(Current current);
    DispatchStep step() const override { return DispatchStep::BatchDownload; }
    Flow run(ReceiveState &state) override;

    static constexpr QLatin1StringView kFileStored{"#Down+File"};

private:
    Current m_current;
};
