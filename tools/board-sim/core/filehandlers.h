#pragma once

#include "boardoptions.h"
#include "boardstorage.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <chrono>

class BoardSession;
class CommandTable;

// The file manager's commands on the board's stored files. A command that names a refused
// or missing file gets no reply (the host then shows nothing happened); the time log says why.
class FileHandlers
{
public:
    // A stored run's time is its moves' and delays' times, this at the most.
    static constexpr std::chrono::milliseconds kMaxRunTime{3000};

    static void install(CommandTable &commands);

    // "#FList#Flist": the list as one JSON line, or "#" when the board holds no file.
    static void list(const QByteArray &line, BoardSession &session);
    // "#FRead-" name: "#Start", the file's lines, "#End", each line with CR LF.
    static void read(const QByteArray &line, BoardSession &session);
    // "#" base "GC" times (base: the name without ".txt"): "AGF" once the run is over.
    static bool matchesRun(QByteArrayView line);
    static void run(const QByteArray &line, BoardSession &session);
    // "#Enable#" base "GC" times: "Enable+OK". "#Disable": "Disable+OK".
    static void enable(const QByteArray &line, BoardSession &session);
    static void disable(const QByteArray &line, BoardSession &session);
    // "#FDel-" name: "FDel+OK".
    static void remove(const QByteArray &line, BoardSession &session);
    // "#FRname-" old ".txt" "-" new ".txt": "File.Rename+OK".
    static void rename(const QByteArray &line, BoardSession &session);
    // "#Format": "Format+Start" at once, "Format+OK" after the format time.
    static void format(const QByteArray &line, BoardSession &session);

    static QByteArray listReply(const QList<BoardStorage::FileInfo> &files, BoardOptions::FileListForm form);
    static QByteArray readReply(const QByteArray &content);
    // The sum of the "T" times and "#Delay=" values of a file's lines.
    static std::chrono::milliseconds playTime(const QByteArray &content);
};
