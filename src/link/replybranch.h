#pragma once

#include "receivestate.h"

// The receive tests, in the order in which one tick runs them. A branch's place in
// this list is its place in the order, so adding a reply means adding one branch.
enum class DispatchStep
{
    BatchDownload,
    FileRead,
    SettingsRead,
    FileReadGate,
    FileListLine,
    DownloadRow,
    DownloadStored,
    FileDeleted,
    ReferenceRead,
    BaudSet,
    Ps2Stored,
    Ps2Key,
    FormatStarted,
    ActionGroupFinished,
    FileRenamed,
    PositionsRead,
    BuzzerOff,
    BuzzerOn,
    NrfStored,
    MpuStored,
    MpuReading,
    OfflineEnabled,
    FormatDone,
    Identity,
    OfflineDisabled,
    LineFileList,
    JsonFileList,
    LineEnd,
};

class ReplyBranch
{
public:
    enum class Flow
    {
        Continue,
        EndTick,
    };

    virtual ~ReplyBranch() = default;
    virtual DispatchStep step() const = 0;
    virtual Flow run(ReceiveState &state) = 0;
};
