#include "batchdownloadbranch.h"

#include "batchupload.h"

BatchDownloadBranch::BatchDownloadBranch(Current current)
    : m_current(std::move(current))
{
}

ReplyBranch::Flow BatchDownloadBranch::run(ReceiveState &state)
{
    BatchUpload *upload = m_current ? m_current() : nullptr;
    if (!upload || !upload->isRunning())
        return Flow::Continue;
    if (state.lastCharIs(u'A')) {
        // Used up here, so the list download's row test cannot take it as well.
        state.forgetLastChar();
        state.usbrxdata.clear();
        upload->blockRequested();
    }
    if (state.usbrxdata.contains(kFileStored)) {
        state.usbrxdata.clear();
        upload->fileStored();
    }
    return Flow::Continue;
}
