/*
 * Passes the board's replies to the batch transfer that awaits them, and lets the dispatcher
 * continue in every case.
 */
#include "batchdownloadbranch.h"

#include "batchdownload.h"

#include "link/protocol.h"

BatchDownloadBranch::BatchDownloadBranch(Current current)
    : m_current(std::move(current))
{
}

ReplyBranch::Flow BatchDownloadBranch::run(ReceiveState &state)
{
    BatchDownload *transfer = m_current ? m_current() : nullptr;
    if (!transfer || !transfer->awaitsConfirmation())
        return Flow::Continue;
    if (transfer->isRunning() && state.lastCharIs(Protocol::kNextPiece)) {
        // Used up here, so the list download's row test cannot take it as well.
        state.forgetLastChar();
        state.usbrxdata.clear();
        transfer->blockRequested();
    }
    // The buffer is already empty after an "A", so one run reports either a block request or a
    // confirmation, not both.
    if (state.usbrxdata.contains(Protocol::kBatchFileStored)) {
        state.usbrxdata.clear();
        transfer->fileStored();
    }
    return Flow::Continue;
}
