/*
 * Carries out the board commands on an open link. Branches installed at construction turn incoming
 * replies into state: markers seen, a file list, file lines, failure flags. A handler clears the
 * state it depends on, sends its request, and lets the session wait until a reply, a time-out flag
 * or a lost link satisfies its condition. prepare() must come before run(), because it loads the
 * rows that play, download and send work on. Commands that change the stored files, apart from
 * starting a run or switching offline mode, finish by reading the list again.
 */
#include "cliboard.h"

#include "cli/clilists.h"
#include "cli/clisession.h"
#include "boardsettings/boardsettingscontroller.h"
#include "boardsettings/boardsnapshot.h"
#include "editor/engineplayback.h"
#include "link/markerbranch.h"
#include "link/protocol.h"
#include "settings/settings.h"
#include "storage/batchdownload.h"
#include "storage/batchdownloadbranch.h"
#include "storage/boardfilenames.h"
#include "storage/downloadbranches.h"
#include "storage/filebranches.h"
#include "storage/listdownload.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QScopeGuard>
#include <QTextStream>

#include <cstdio>

using namespace std::chrono_literals;

namespace {

// The window reads the board's list again this long after a change has been confirmed.
constexpr auto kRefreshDelay = 100ms;

} // namespace

// The watchdogs are handed to the link and their outcomes become plain flags, which the waiting
// conditions poll. The reply waits are passed as a callable, so they are looked up when needed and
// not fixed at construction.
CliBoard::CliBoard(CliSession &session, const CliOptions &options, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_options(options)
    , m_requests(session.link().state(), [&session] { return session.link().replyWaits(); })
    , m_files(session.link(), m_requests)
{
    BoardLink &link = session.link();
    for (ReplyWatchdog *watchdog : m_requests.watchdogs())
        link.watch(*watchdog);
    connect(&m_requests, &BoardFileRequests::listMissing, this, [this] { m_listMissing = true; });
    connect(&m_requests, &BoardFileRequests::noReply, this, [this] { m_noReply = true; });
    connect(&m_requests, &BoardFileRequests::eraseUnfinished, this, [this] { m_eraseUnfinished = true; });
    installBranches();
}

CliBoard::~CliBoard() = default;

QString CliBoard::word(const QString &key, const QStringList &args) const
{
    return m_session.text()(key, args);
}

QString CliBoard::what() const
{
    return m_options.command;
}

// Gives the link one handler per kind of reply. The handlers outlive a single command step, so
// those that serve a transfer go through m_batch, m_nextRow and m_stored, which are empty except
// while upload() or download() is running; a reply that arrives outside that time is ignored.
void CliBoard::installBranches()
{
    BoardLink &link = m_session.link();
    link.addBranch(std::make_unique<BatchDownloadBranch>([this] { return m_batch && m_batch->busy() ? m_batch : nullptr; }));

    FileReadBranch::Hooks read;
    // A new read drops the lines of an earlier one, so m_read has a value only after a read has
    // completed. The two failure hooks store a text key, and read() takes a non-empty key as the
    // end of its wait.
    read.started = [this] { m_read.reset(); };
    read.read = [this](const QStringList &lines) { m_read = lines; };
    read.timedOut = [this] { m_readFailed = QStringLiteral("Tmain.FileReadTimeOut"); };
    read.tooLarge = [this] { m_readFailed = QStringLiteral("Tmain.FileReadTooLarge"); };
    read.silenceMs = [this] { return qint64(m_session.link().replyWaits().fileRead.count()); };
    link.addBranch(std::make_unique<FileReadBranch>(std::move(read)));

    link.addBranch(std::make_unique<DownloadRowBranch>([this] {
        if (m_nextRow)
            m_nextRow();
    }));
    link.addBranch(std::make_unique<DownloadStoredBranch>([this](const QString &number) {
        if (m_stored)
            m_stored(number);
    }));

    // The markers answer the exchanges; each also ends its bounded wait, as in the window.
    struct Marker
    {
        DispatchStep step;
        QLatin1StringView text;
        // Null for a marker that ends no bounded wait, as with the finished action group; such a
        // marker is still recorded in m_markers.
        void (BoardFileRequests::*request)();
    };
    const Marker markers[] = {
        {DispatchStep::FileDeleted, Protocol::kFileDeleted, &BoardFileRequests::confirmed},
        {DispatchStep::FormatStarted, Protocol::kFormatStarted, &BoardFileRequests::eraseStarted},
        {DispatchStep::ActionGroupFinished, Protocol::kActionGroupFinished, nullptr},
        {DispatchStep::FileRenamed, Protocol::kFileRenamed, &BoardFileRequests::confirmed},
        {DispatchStep::OfflineEnabled, Protocol::kOfflineEnabled, &BoardFileRequests::confirmed},
        {DispatchStep::FormatDone, Protocol::kFormatDone, &BoardFileRequests::eraseDone},
        {DispatchStep::OfflineDisabled, Protocol::kOfflineDisabled, &BoardFileRequests::confirmed},
    };
    for (const Marker &m : markers) {
        const QString text(m.text);
        const auto request = m.request;
        // Text and member pointer are captured by value because the table is local to this
        // function, while the branch stays with the link. Recording the marker as a set entry lets
        // a handler find it even if it arrived before the handler began to wait for it.
        link.addBranch(std::make_unique<MarkerBranch>(m.step, text, [this, text, request] {
            if (request)
                (m_requests.*request)();
            m_markers.insert(text);
        }));
    }
    link.addBranch(std::make_unique<LineFileListBranch>([] {}));
    // A list that cannot be parsed sets its own flag instead of leaving m_list empty.
    // refreshList() can then stop at once and report an invalid list, not wait on for a reply that
    // has already come.
    link.addBranch(std::make_unique<FileListLineBranch>([this](const QString &text) {
        const BoardFileList::Result list = BoardFileList::parse(text);
        if (list.status == BoardFileList::Status::Ok)
            m_list = list.files;
        else
            m_listInvalid = true;
    }));
    // This form of the reply yields an empty list that nevertheless has a value, so the wait in
    // refreshList() ends in success and files() prints no rows.
    link.addBranch(std::make_unique<JsonFileListBranch>([this] { m_list = QList<BoardFile>(); }));
}

// Checks everything that can be judged without the board and reports a refusal with the usage
// status. It also fills m_rows, the list lines for play and download and the texts for send.
// Commands that match no case, such as files or format, pass straight through.
int CliBoard::prepare()
{
    const QString &command = m_options.command;
    const QStringList &args = m_options.args;
    const auto refused = [this](const QString &key, const QStringList &values) {
        m_session.out().failure(word(key, values), CliSession::kUsageFailed);
        return CliSession::kUsageFailed;
    };
    if (command == QLatin1StringView("play") || command == QLatin1StringView("download")) {
        const CliLists::Loaded loaded = CliLists(m_session.settings()).open(args.at(0));
        if (loaded.error)
            return refused(loaded.error->key, loaded.error->args);
        if (loaded.lines.isEmpty())
            return refused(QStringLiteral("Cli.EmptyList"), {args.at(0)});
        m_rows = loaded.lines;
    } else if (command == QLatin1StringView("send")) {
        m_rows = args;
        // Only a single dash selects standard input; with "send - x" both arguments are sent as
        // texts. Input is read to its end before the first text goes out. Blank lines are dropped,
        // while the others keep their leading and trailing spaces.
        if (args == QStringList{QStringLiteral("-")}) {
            m_rows.clear();
            QTextStream in(stdin);
            while (!in.atEnd()) {
                const QString line = in.readLine();
                if (!line.trimmed().isEmpty())
                    m_rows.append(line);
            }
        }
        // The whole batch is checked before the first send, so one unusable text in the middle
        // means that none of them goes out.
        for (const QString &text : std::as_const(m_rows)) {
            if (!usableText(text))
                return CliSession::kUsageFailed;
        }
    } else if (command == QLatin1StringView("upload")) {
        // Every file is read before the board hears anything: a missing one is a usage error.
        for (const QString &path : args) {
            // This open is a test: the handle closes at the end of the pass, and upload() passes
            // on the paths. A file that disappears in between is reported later by the batch as
            // one it cannot open.
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly))
                return refused(QStringLiteral("TsvFormsvUpFiles.FileReadFailed"), {path, f.errorString()});
        }
    } else if (command == QLatin1StringView("read") || command == QLatin1StringView("delete")
               || command == QLatin1StringView("rename") || command == QLatin1StringView("run")
               || (command == QLatin1StringView("offline") && args.at(0) == QLatin1StringView("on"))) {
        // For offline the name follows the word "on": "offline on a 3" gives the arguments on, a,
        // 3, so the name is at index 1 and the count at index 2. "offline off" has no name and
        // does not reach this branch.
        QStringList names{args.at(command == QLatin1StringView("offline") ? 1 : 0)};
        // The names are reduced exactly as rename() reduces them, so what is checked here is what
        // gets sent. As both are tested, the settings file can be neither the source nor the
        // target of a rename.
        if (command == QLatin1StringView("rename"))
            names = {BoardFileNames::base(args.at(0)), BoardFileNames::typedBase(args.at(1))};
        for (const QString &name : std::as_const(names)) {
            if (!usableName(name))
                return CliSession::kUsageFailed;
            // The board's own settings file is neither deleted nor renamed.
            const bool changes = command == QLatin1StringView("delete") || command == QLatin1StringView("rename");
            if (changes && BoardFileNames::isSystemFile(name))
                return refused(QStringLiteral("Cli.SystemFile"), {name});
        }
    }
    return CliSession::kOk;
}

int CliBoard::run()
{
    using Handler = int (CliBoard::*)();
    static const QHash<QString, Handler> handlers{
        {QStringLiteral("identify"), &CliBoard::identify}, {QStringLiteral("send"), &CliBoard::send},
        {QStringLiteral("stop"), &CliBoard::stop},         {QStringLiteral("play"), &CliBoard::play},
        {QStringLiteral("download"), &CliBoard::download}, {QStringLiteral("files"), &CliBoard::files},
        {QStringLiteral("read"), &CliBoard::read},         {QStringLiteral("delete"), &CliBoard::remove},
        {QStringLiteral("rename"), &CliBoard::rename},     {QStringLiteral("run"), &CliBoard::runFile},
        {QStringLiteral("offline"), &CliBoard::offline},   {QStringLiteral("format"), &CliBoard::format},
        {QStringLiteral("upload"), &CliBoard::upload},     {QStringLiteral("settings"), &CliBoard::settings},
    };
    // A command without an entry gives a null member pointer, which has to be caught before the
    // call below. A new board command needs an entry here as well as any checks it wants in
    // prepare().
    const Handler handler = handlers.value(m_options.command);
    if (!handler)
        return CliSession::kUsageFailed;
    return (this->*handler)();
}

bool CliBoard::usableText(const QString &text)
{
    // Sending what is typed is the job, but as one command: a line break would make it several.
    if (BoardFileNames::isSafe(text))
        return true;
    m_session.out().failure(word(QStringLiteral("Cli.UnsafeText"), {BoardFileNames::display(text)}),
                            CliSession::kUsageFailed);
    return false;
}

// The empty case is tested separately so that it gets its own message; the remaining rule is the
// one for texts.
bool CliBoard::usableName(const QString &name)
{
    if (name.isEmpty()) {
        m_session.out().failure(word(QStringLiteral("Cli.EmptyName")), CliSession::kUsageFailed);
        return false;
    }
    return usableText(name);
}

// Waits for one marker, a missed reply or a lost link. Callers clear m_markers before they send,
// and it must not be cleared here: format() waits twice after one request, and a second marker
// that came early would be lost.
int CliBoard::awaitMarker(QLatin1StringView marker, const QString &whatFailed)
{
    m_noReply = false;
    const QString text(marker);
    // The wait also ends on a time-out or a lost link, so the marker is looked up once more. If it
    // did arrive, the command counts as confirmed even when one of the other conditions holds too.
    if (!m_session.waitFor([&] { return m_markers.contains(text) || m_noReply || m_session.lost(); })
        || !m_markers.contains(text))
        return m_session.failWaiting(whatFailed);
    return CliSession::kOk;
}

// Asks for the file list and waits for it. The old result and both flags are reset before the
// request, otherwise a list from an earlier call would satisfy the wait at once. On success m_list
// has a value, which files() relies on when it dereferences it.
int CliBoard::refreshList(const QString &whatFailed)
{
    m_list.reset();
    m_listInvalid = false;
    m_listMissing = false;
    m_files.requestList();
    // Unlike awaitMarker(), a lost link or a missing reply fails the call even if a list has
    // arrived.
    if (!m_session.waitFor([this] { return m_list || m_listInvalid || m_listMissing || m_session.lost(); })
        || m_listMissing || m_session.lost())
        return m_session.failWaiting(whatFailed);
    if (m_listInvalid)
        return m_session.fail(whatFailed, QStringLiteral("Tmain.FileListInvalid"));
    return CliSession::kOk;
}

// Sends nothing: CliApp::run() has already waited for the identity before it calls the handler, so
// the link's copy is simply printed.
int CliBoard::identify()
{
    const BoardIdentity &id = m_session.link().identity();
    m_session.out().result({{QStringLiteral("model"), CliSession::modelName(id)},
                            {QStringLiteral("busServos"), id.isuartboard},
                            {QStringLiteral("nrf24AndFallSensor"), id.has2216},
                            {QStringLiteral("boardtype"), id.boardtype},
                            {QStringLiteral("firmware"), id.firmwareversion}},
                           word(QStringLiteral("Cli.Identity"), {CliSession::modelName(id), id.firmwareversion}));
    return CliSession::kOk;
}

int CliBoard::send()
{
    BoardLink &link = m_session.link();
    for (const QString &text : std::as_const(m_rows)) {
        // Through the one send operation, so the motion gate holds every pulse; the time
        // it may lengthen is decided on the link's thread.
        const QString sent = link.gate().hold(text);
        // A failed send ends the loop, leaving the remaining texts unsent; the results already
        // printed tell how far it got. What is reported is the gate's form of the text, which can
        // differ from what was typed.
        if (!link.SendData(Protocol::endLine(text)))
            return m_session.fail(what(), QStringLiteral("Cli.ReasonLost"));
        m_session.out().result({{QStringLiteral("sent"), sent}}, QString());
    }
    return CliSession::kOk;
}

int CliBoard::stop()
{
    // The emergency stop of every front end, as the window's STOP button sends it.
    if (!m_session.link().emergencyStop())
        return m_session.fail(what(), QStringLiteral("Cli.ReasonLost"));
    m_session.out().result({{QStringLiteral("sent"), Protocol::stopAll().trimmed()}}, QString());
    return CliSession::kOk;
}

// Plays the loaded rows from the host and counts them as they go out. The callbacks refer to local
// variables declared before the playback object, so those outlive it. An interrupted playback
// still returns success, with "stopped" set to true and the number of rows played so far; only a
// lost link makes it fail.
int CliBoard::play()
{
    BoardLink &link = m_session.link();
    const QStringList &lines = m_rows;
    int played = 0;
    std::optional<HostPlayback::End> end;
    // The window's playback: the clock and the sends on the link's own thread.
    EnginePlayback::Window window;
    window.lines = [&lines] { return lines; };
    window.rowPlayed = [&played](int, const QString &) { ++played; };
    window.ended = [&end](HostPlayback::End e) { end = e; };
    EnginePlayback playback(std::move(window), link.playbackWire(), link.links().engineThread());
    link.syncGate();
    playback.start(m_options.cycle);
    // Must be taken before stop() is called, since it records whether the playback ended by itself
    // or the wait was broken off.
    const bool whole = m_session.waitFor([&] { return !playback.isActive() || m_session.lost(); });
    // Ctrl+C is the Stop button: playback ends where it is.
    playback.stop();
    if (m_session.lost() || (end && *end == HostPlayback::End::LinkLost))
        return m_session.fail(what(), QStringLiteral("Cli.ReasonLost"));
    const QJsonObject result{{QStringLiteral("played"), played}, {QStringLiteral("stopped"), !whole}};
    m_session.out().done(result, word(whole ? QStringLiteral("Cli.Played") : QStringLiteral("Cli.PlayStopped"),
                                      {QString::number(played)}));
    return CliSession::kOk;
}

// Sends the rows as one list transfer, with the board's replies setting the pace: each row reply
// reaches nextRow(), and the stored reply brings the number under which the list was kept. Success
// takes three stages in order: the stored reply, the transfer's own wish for a new file list, and
// that list arriving.
int CliBoard::download()
{
    BoardLink &link = m_session.link();
    const QStringList &lines = m_rows;
    ListDownload transfer(
        link.state(), [&lines] { return int(lines.size()); }, [&lines](int row) { return lines.at(row); });
    connect(&transfer, &ListDownload::send, &link, &BoardLink::sendTransfer);
    connect(&transfer, &ListDownload::fastPaceChanged, &link, &BoardLink::setFastPace);
    connect(&link, &BoardLink::linkLost, &transfer, &ListDownload::linkLost);
    const QString label = word(QStringLiteral("Cli.ProgressDownload"));
    connect(&transfer, &ListDownload::progress, this, [this, label](int percent) {
        m_session.out().progress(label, percent);
    });
    std::optional<QString> stored;
    double seconds = 0;
    bool timedOut = false;
    bool listWanted = false;
    connect(&transfer, &ListDownload::succeeded, this, [&](const QString &number, double s) {
        stored = number;
        seconds = s;
    });
    connect(&transfer, &ListDownload::timedOut, this, [&timedOut] { timedOut = true; });
    connect(&transfer, &ListDownload::fileListWanted, this, [&listWanted] { listWanted = true; });
    // The branches from installBranches() reach this local transfer through these two functions.
    // The guard below empties them on every way out and, being declared later, runs before the
    // transfer is destroyed.
    m_nextRow = [&transfer] { transfer.nextRow(); };
    m_stored = [&transfer](const QString &number) { transfer.stored(number); };
    const auto clear = qScopeGuard([this] {
        m_nextRow = nullptr;
        m_stored = nullptr;
    });

    transfer.setRowTimeout(int(link.replyWaits().downloadRow.count()));
    transfer.start();
    if (!m_session.waitFor([&] { return stored || timedOut; })) {
        // A signal: the transfer ends the way its own time-out ends it.
        transfer.abandon();
        // After abandoning, the transfer gets time to become idle before this function returns and
        // destroys it.
        m_session.settle([&] { return !transfer.busy(); });
        return m_session.fail(what(), QStringLiteral("Cli.ReasonInterrupted"));
    }
    if (!stored)
        return m_session.failWaiting(what());
    m_session.out().endProgress();
    // The window reads the board's list once the download has settled.
    if (!m_session.waitFor([&listWanted] { return listWanted; }))
        return m_session.fail(what(), QStringLiteral("Cli.ReasonInterrupted"));
    if (const int status = refreshList(what()); status != CliSession::kOk)
        return status;
    m_session.out().done({{QStringLiteral("stored"), stored->toInt()}, {QStringLiteral("seconds"), seconds}},
                         word(QStringLiteral("Cli.Downloaded"), {*stored, QString::number(seconds, 'f', 2)}));
    return CliSession::kOk;
}

int CliBoard::files()
{
    if (const int status = refreshList(what()); status != CliSession::kOk)
        return status;
    // Plain output is the display form of the name, a tab and the size, such as "a.txt", tab,
    // "120"; JSON gets the name as the board gave it.
    for (const BoardFile &f : std::as_const(*m_list))
        m_session.out().result({{QStringLiteral("name"), f.name}, {QStringLiteral("size"), f.size}},
                               BoardFileNames::display(f.name) + u'\t' + QString::number(f.size));
    return CliSession::kOk;
}

// Fetches one file from the board. Lines and failure key are reset before the request, so the wait
// cannot end on leftovers. Afterwards a lost link is reported first, then a failed read by its
// key, and past those checks m_read is known to hold the lines.
int CliBoard::read()
{
    const QString name = m_options.args.at(0);
    m_read.reset();
    m_readFailed.clear();
    if (!m_files.read(name))
        return m_session.fail(what(), QStringLiteral("Cli.ReasonLost"));
    if (!m_session.waitFor([this] { return m_read || !m_readFailed.isEmpty() || m_session.lost(); }) || m_session.lost())
        return m_session.failWaiting(what());
    if (!m_read)
        return m_session.fail(what(), m_readFailed);
    if (!m_options.output.isEmpty()) {
        // Saving goes through the same list code that loads files for play and download. An error
        // here concerns the user's output path, so it returns the usage status although the board
        // did its part.
        const CliLists lists(m_session.settings());
        if (const std::optional<CliMessage> error =
                lists.save(m_options.output, *m_read, CliLists::references(m_session.settings()))) {
            m_session.out().failure(word(error->key, error->args), CliSession::kUsageFailed);
            return CliSession::kUsageFailed;
        }
        m_session.out().done({{QStringLiteral("name"), name}, {QStringLiteral("rows"), m_read->size()},
                              {QStringLiteral("saved"), m_options.output}},
                             word(QStringLiteral("Cli.ReadSaved"), {name, m_options.output}));
        return CliSession::kOk;
    }
    // JSON mode gives a single object with all the lines in an array; otherwise the lines are
    // printed one by one, ready to be redirected to a file.
    if (m_session.out().json()) {
        m_session.out().result({{QStringLiteral("name"), name}, {QStringLiteral("lines"), QJsonArray::fromStringList(*m_read)}},
                               QString());
    } else {
        for (const QString &line : std::as_const(*m_read))
            m_session.out().plain(line);
    }
    return CliSession::kOk;
}

// Success needs the deletion marker and then a fresh list. If the file is gone but the list does
// not come, the command still fails, so a failure status does not prove that the file is still
// there. rename() follows the same pattern.
int CliBoard::remove()
{
    const QString name = m_options.args.at(0);
    m_markers.clear();
    if (!m_files.remove(name))
        return m_session.fail(what(), QStringLiteral("Cli.ReasonLost"));
    if (const int status = awaitMarker(Protocol::kFileDeleted, what()); status != CliSession::kOk)
        return status;
    if (!m_session.pause(kRefreshDelay))
        return m_session.fail(what(), QStringLiteral("Cli.ReasonInterrupted"));
    if (const int status = refreshList(what()); status != CliSession::kOk)
        return status;
    m_session.out().done({{QStringLiteral("deleted"), name}}, word(QStringLiteral("Cli.Deleted"), {name}));
    return CliSession::kOk;
}

int CliBoard::rename()
{
    const QString base = BoardFileNames::base(m_options.args.at(0));
    const QString newBase = BoardFileNames::typedBase(m_options.args.at(1));
    m_markers.clear();
    if (!m_files.rename(base, newBase))
        return m_session.fail(what(), QStringLiteral("Cli.ReasonLost"));
    if (const int status = awaitMarker(Protocol::kFileRenamed, what()); status != CliSession::kOk)
        return status;
    if (!m_session.pause(kRefreshDelay))
        return m_session.fail(what(), QStringLiteral("Cli.ReasonInterrupted"));
    if (const int status = refreshList(what()); status != CliSession::kOk)
        return status;
    // The request takes bare names, while the result shows them with the suffix, the form in which
    // the files are listed.
    const QString from = base + Protocol::kTxtSuffix;
    const QString to = newBase + Protocol::kTxtSuffix;
    m_session.out().done({{QStringLiteral("renamed"), from}, {QStringLiteral("to"), to}},
                         word(QStringLiteral("Cli.Renamed"), {from, to}));
    return CliSession::kOk;
}

int CliBoard::runFile()
{
    const QString base = BoardFileNames::base(m_options.args.at(0));
    // Without a count the file runs once. The count is kept as text for the request and the
    // message, and turned into a number for JSON.
    const QString times = m_options.args.size() > 1 ? m_options.args.at(1) : QStringLiteral("1");
    // A run answers only when it has finished, which may take minutes: the tool, like
    // the window, does not wait for it.
    if (!m_files.run(base, times))
        return m_session.fail(what(), QStringLiteral("Cli.ReasonLost"));
    m_session.out().done({{QStringLiteral("run"), base + Protocol::kTxtSuffix}, {QStringLiteral("times"), times.toInt()}},
                         word(QStringLiteral("Cli.RunStarted"), {base + Protocol::kTxtSuffix, times}));
    return CliSession::kOk;
}

// Both directions share one clearing of the markers, but each waits for its own, so a confirmation
// of the opposite state does not count as success.
int CliBoard::offline()
{
    m_markers.clear();
    if (m_options.args.at(0) == QLatin1StringView("off")) {
        if (!m_files.clearOffline())
            return m_session.fail(what(), QStringLiteral("Cli.ReasonLost"));
        if (const int status = awaitMarker(Protocol::kOfflineDisabled, what()); status != CliSession::kOk)
            return status;
        m_session.out().done({{QStringLiteral("offline"), false}}, word(QStringLiteral("Cli.OfflineOff")));
        return CliSession::kOk;
    }
    const QString base = BoardFileNames::base(m_options.args.at(1));
    const QString times = m_options.args.size() > 2 ? m_options.args.at(2) : QStringLiteral("1");
    if (!m_files.setOffline(base, times))
        return m_session.fail(what(), QStringLiteral("Cli.ReasonLost"));
    if (const int status = awaitMarker(Protocol::kOfflineEnabled, what()); status != CliSession::kOk)
        return status;
    m_session.out().done({{QStringLiteral("offline"), true},
                          {QStringLiteral("name"), base + Protocol::kTxtSuffix},
                          {QStringLiteral("times"), times.toInt()}},
                         word(QStringLiteral("Cli.OfflineOn"), {base + Protocol::kTxtSuffix, times}));
    return CliSession::kOk;
}

// Works in two stages under different limits: the start marker has to arrive within the normal
// reply wait, the done marker within the longer wait that ends in m_eraseUnfinished. That flag is
// cleared before the request, so an outcome reported during the first stage is kept for the
// second.
int CliBoard::format()
{
    m_markers.clear();
    m_eraseUnfinished = false;
    QElapsedTimer took;
    took.start();
    if (!m_files.format())
        return m_session.fail(what(), QStringLiteral("Cli.ReasonLost"));
    if (const int status = awaitMarker(Protocol::kFormatStarted, what()); status != CliSession::kOk)
        return status;
    const QString done(Protocol::kFormatDone);
    // The erase takes up to a minute; its own wait bounds it.
    if (!m_session.waitFor([&] { return m_markers.contains(done) || m_eraseUnfinished || m_session.lost(); })
        || !m_markers.contains(done))
        return m_session.failWaiting(what());
    if (!m_session.pause(kRefreshDelay))
        return m_session.fail(what(), QStringLiteral("Cli.ReasonInterrupted"));
    if (const int status = refreshList(what()); status != CliSession::kOk)
        return status;
    // Covers the whole command, from before the request to the arrival of the new list. With 41230
    // ms, JSON gets 41.23 and the message says 41.2.
    const double seconds = double(took.elapsed()) / 1000.0;
    m_session.out().done({{QStringLiteral("formatted"), true}, {QStringLiteral("seconds"), seconds}},
                         word(QStringLiteral("Cli.Formatted"), {QString::number(seconds, 'f', 1)}));
    return CliSession::kOk;
}

// Hands all files to one batch and waits for its verdict, either a duration or a failure. The link
// gets a test that tells it whether a transfer is running, and the batch's answer watch is
// registered before the start. A failed file ends the whole command; on success the list is read
// again before the result is printed.
int CliBoard::upload()
{
    BoardLink &link = m_session.link();
    BatchDownload batch(BatchDownload::Link{[&link](const QString &text) { link.SendData(text); },
                                            [&link](const QByteArray &bytes) { return link.sendBytes(bytes); },
                                            [&link](const QString &text) { return link.carriesText(text); },
                                            [&link](const QString &name, const QByteArray &data) {
                                                return link.gateStoredFile(name, data);
                                            }});
    m_batch = &batch;
    link.setTransferTest([&batch] { return batch.busy(); });
    // Both the branch and the link hold ways to reach the local batch. The guard is declared after
    // it and so cuts them before it is destroyed, whichever return is taken.
    const auto clear = qScopeGuard([this, &link] {
        m_batch = nullptr;
        link.setTransferTest(nullptr);
    });
    link.watch(batch.answerWatch());
    batch.setAnswerWait(link.replyWaits().batchBlock);
    const QString label = word(QStringLiteral("Cli.ProgressUpload"));
    connect(&batch, &BatchDownload::progress, this, [this, label](int percent) { m_session.out().progress(label, percent); });
    std::optional<qint64> finished;
    std::optional<CliMessage> failure;
    connect(&batch, &BatchDownload::finished, this, [&finished](qint64 ms) { finished = ms; });
    connect(&batch, &BatchDownload::failed, this,
            [&failure, &batch](int row, BatchDownload::Failure why, const QString &detail) {
                // The row is checked against the file list because a failure need not belong to a
                // file; the path is then empty. Unsafe or uncarried names are reported from the
                // detail text instead.
                const QString path = row >= 0 && row < batch.files().size() ? batch.files().at(row) : QString();
                switch (why) {
                case BatchDownload::Failure::CannotOpen:
                case BatchDownload::Failure::CannotRead:
                    failure = CliMessage{QStringLiteral("TsvFormsvUpFiles.FileReadFailed"), {path, detail}};
                    break;
                case BatchDownload::Failure::UnsafeName:
                    failure = CliMessage{QStringLiteral("TsvFormsvUpFiles.UnsafeFileName"), {detail}};
                    break;
                case BatchDownload::Failure::NameNotCarried:
                    failure = CliMessage{QStringLiteral("TsvFormsvUpFiles.FileNameNotCarried"), {detail}};
                    break;
                case BatchDownload::Failure::NoAnswer:
                    failure = CliMessage{QStringLiteral("TsvFormsvUpFiles.NoAnswer"), {QFileInfo(path).fileName()}};
                    break;
                case BatchDownload::Failure::StoredIncomplete:
                    // The same state has two wordings, depending on whether the batch ended
                    // because the board fell silent. Both keep a prefix that the status decision
                    // further down relies on.
                    failure = CliMessage{QString::fromLatin1(batch.endedForSilence() ? "TsvFormsvUpFiles.NoAnswerIncomplete"
                                                                                : "TsvFormsvUpFiles.EndedIncomplete"),
                                         {QFileInfo(path).fileName()}};
                    break;
                case BatchDownload::Failure::EndUnconfirmed:
                    failure = CliMessage{QString::fromLatin1(batch.endedForSilence() ? "TsvFormsvUpFiles.NoAnswerUnconfirmed"
                                                                                : "TsvFormsvUpFiles.EndedUnconfirmed"),
                                         {QFileInfo(path).fileName()}};
                    break;
                }
            });
    batch.setFiles(m_options.args);
    batch.start();
    if (!m_session.waitFor([&] { return finished || failure; })) {
        // A signal: the batch ends the way a board that stopped answering ends it.
        batch.giveUp();
        // Giving up does not necessarily finish the batch at once; it is destroyed on return, so
        // it is given time to become idle first.
        m_session.settle([&batch] { return !batch.busy(); });
        return m_session.fail(what(), QStringLiteral("Cli.ReasonInterrupted"));
    }
    if (failure) {
        // The board's part went wrong, not what the user gave.
        const bool usage = !failure->key.startsWith(QLatin1StringView("TsvFormsvUpFiles.NoAnswer"))
                           && !failure->key.startsWith(QLatin1StringView("TsvFormsvUpFiles.Ended"));
        const int status = usage ? CliSession::kUsageFailed : CliSession::kBoardFailed;
        m_session.out().failure(word(QStringLiteral("Cli.Failed"), {what(), word(failure->key, failure->args)}), status);
        return status;
    }
    m_session.out().endProgress();
    if (!m_session.pause(kRefreshDelay))
        return m_session.fail(what(), QStringLiteral("Cli.ReasonInterrupted"));
    if (const int status = refreshList(what()); status != CliSession::kOk)
        return status;
    const double seconds = double(*finished) / 1000.0;
    m_session.out().done({{QStringLiteral("uploaded"), QJsonArray::fromStringList(m_options.args)},
                          {QStringLiteral("seconds"), seconds}},
                         word(QStringLiteral("Cli.Uploaded"), {QString::number(m_options.args.size()),
                                                              QString::number(seconds, 'f', 2)}));
    return CliSession::kOk;
}

// Reads the board's settings through the controller that also serves the settings window, with a
// host made of the link and two local results. The wait ends on the controller's notice, not on
// the values, because the notice also tells whether the snapshot was stored. The values are
// printed before that is checked, so they are shown even if the command then fails.
int CliBoard::settings()
{
    Settings &config = m_session.settings();
    // Filled before the host is built, since the settings access below is made from it.
    m_held = config.held();
    BoardLink &link = m_session.link();
    std::optional<Notice> notice;
    std::optional<QList<QPair<QString, QString>>> values;

    BoardSettingsController::Host host;
    host.send = [&link](const QString &command) { link.SendData(command); };
    host.linkIsOpen = [&link] { return link.LinkIsOpen(); };
    host.notify = [&notice](const Notice &n) { notice = n; };
    host.identity = [&link] { return link.identity(); };
    host.settings = SettingsAccess(m_held, config);
    host.settingsFolder = QFileInfo(config.file().path()).absolutePath();
    host.receive = &link.state();
    host.connected = [&link] { return link.isOpen(); };
    host.waits = [&link] { return link.replyWaits(); };
    // The controller's branches stay with the link until it closes: it lives as long.
    m_controller = std::make_unique<BoardSettingsController>(std::move(host));
    BoardSettingsController &controller = *m_controller;
    link.watch(controller.confirmationWatch());
    // No dialog is ever open in this tool, so both gates answer false.
    controller.setDialogGates([] { return false; }, [] { return false; });
    for (std::unique_ptr<ReplyBranch> &branch : controller.takeBranches())
        link.addBranch(std::move(branch));
    connect(&controller, &BoardSettingsController::boardValuesApplied, this,
            [&values](const QList<QPair<QString, QString>> &v) { values = v; });

    controller.btnreadallsetClick();
    // Past this line the notice has a value: the wait can succeed without one only through a lost
    // link, which is ruled out here. The code below dereferences it on that ground.
    if (!m_session.waitFor([&] { return notice || m_session.lost(); }) || m_session.lost())
        return m_session.failWaiting(what());
    if (!values) // the read ended without a snapshot
        return m_session.fail(what(), notice->key, notice->args);
    // The snapshot's path is built from the folder of the configuration file, the same folder the
    // controller was given, so the path shown follows --config-dir.
    const QString setIni = QDir(QFileInfo(config.file().path()).absolutePath()).filePath(BoardSnapshot::kFileName);
    if (m_session.out().json()) {
        QJsonObject object;
        for (const auto &[key, value] : std::as_const(*values))
            object.insert(key, value);
        m_session.out().result({{QStringLiteral("settings"), object}, {QStringLiteral("file"), setIni}}, QString());
    } else {
        for (const auto &[key, value] : std::as_const(*values))
            m_session.out().result({}, key + u'=' + value);
    }
    // A snapshot that came but was not stored whole is said, and fails the command.
    if (notice->key != QLatin1StringView("Tmain.ReadSetOK"))
        return m_session.fail(what(), notice->key, notice->args);
    m_session.out().note(word(QStringLiteral("Cli.SettingsSaved"), {setIni}));
    return CliSession::kOk;
}
