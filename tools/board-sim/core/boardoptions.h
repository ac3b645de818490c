#pragma once

#include <QString>

#include <chrono>

// How the board itself behaves (as opposed to how its link misbehaves, FaultOptions).
struct BoardOptions {
    enum class FileListForm { Json, Lines };

    QString storageDir;                           // empty: the files live in memory
    std::chrono::milliseconds formatTime{1500};   // from "Format+Start" to "Format+OK"
    FileListForm fileListForm = FileListForm::Json;
};
