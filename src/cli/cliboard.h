#pragma once

#include "cli/clioptions.h"
#include "settings/settings.h"
#include "storage/boardfilecommands.h"
#include "storage/boardfilelist.h"
#include "storage/boardfilerequests.h"

#include <QObject>
#include <QSet>
#include <QStringList>

#include <memory>
#include <optional>

class BatchDownload;
class BoardSettingsController;
class CliSession;

// The commands that talk to the board, each driving the same core objects the
// window's features drive: the list download, host playback, the board-file
// exchanges and their bounded waits, the batch download and the settings read.
// Each returns the exit status.
class CliBoard final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CliBoard)

public:
    CliBoard(CliSession &session, const CliOptions &options, QObject *parent = nullptr);
    ~CliBoard() override;

    // Checks what needs no board (names, texts, files to read) and reads the files:
    // a usage or file error ends the run before the link is opened.
    int prepare();
    int run();

private:
    int identify();
    int send();
    int stop();
    int play();
    int download();
    int files();
    int read();
    int remove();
    int rename();
    int runFile();
    int offline();
    int format();
    int upload();
    int settings();

    void installBranches();
    // The command's text, checked to stay one command line (exit 2 otherwise).
    bool usableText(const QString &text);
    bool usableName(const QString &name);
    // Waits for one of the board's confirmation markers.
    int awaitMarker(QLatin1StringView marker, const QString &what);
    // Asks for the file list and waits for it, as the window refreshes its list.
    int refreshList(const QString &what);
    QString what() const;
    QString word(const QString &key, const QStringList &args = {}) const;

    CliSession &m_session;
    const CliOptions &m_options;
    BoardFileRequests m_requests;
    BoardFileCommands m_files;

    QStringList m_rows; // the list to play or download, the texts to send

    // What the board's replies brought.
    QSet<QString> m_markers;
    std::optional<QList<BoardFile>> m_list;
    bool m_listInvalid = false;
    std::optional<QStringList> m_read;
    QString m_readFailed; // the message key of a read that ended without a file
    bool m_noReply = false;
    bool m_listMissing = false;
    bool m_eraseUnfinished = false;
    std::function<void()> m_nextRow;
    std::function<void(const QString &)> m_stored;
    BatchDownload *m_batch = nullptr;
    HeldSettings m_held;
    std::unique_ptr<BoardSettingsController> m_controller;
};
