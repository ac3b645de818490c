#pragma once

#include <QByteArrayList>
#include <QString>

#include <chrono>

// How the board itself behaves (as opposed to how its link misbehaves, FaultOptions).
struct BoardOptions {
    enum class FileListForm { Json, Lines };

    QString storageDir;                           // empty: the files live in memory
    std::chrono::milliseconds formatTime{1500};   // from "Format+Start" to "Format+OK"
    FileListForm fileListForm = FileListForm::Json;
    QByteArrayList keyEvents;                     // game-pad events ("7D") played on every link
    std::chrono::milliseconds keyInterval{500};   // between two of them
    bool keyRepeat = false;                       // start over after the last
};
