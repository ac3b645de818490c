// The receive dispatcher with every reply branch the program registers, fed arbitrary
// board output in arbitrary chunks from every state a user can reach.
//
// Properties beyond "no crash": the receive text stays under its cap, and after any
// bytes the known replies are still understood in the state that awaits them.

#include "fuzzinput.h"
#include "scratchfile.h"

#include "settings/settings.h"
#include "boardsettings/boardsettingscontroller.h"
#include "panel/commandlines.h"
#include "panel/pwmread.h"
#include "link/corebranches.h"
#include "link/markerbranch.h"
#include "link/protocol.h"
#include "link/receivedispatcher.h"
#include "link/textcodec.h"
#include "panel/panelbranches.h"
#include "panel/referencestring.h"
#include "storage/batchdownload.h"
#include "storage/batchdownloadbranch.h"
#include "storage/boardfilelist.h"
#include "storage/downloadbranches.h"
#include "storage/filebranches.h"
#include "storage/listdownload.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

namespace {


// Aborts so that libFuzzer counts the broken property as a crash and keeps the input. The detail
// is cut to 200 characters, which keeps a long receive text from flooding the log.
[[noreturn]] void fail(const char *what, const QString &detail = {})
{
    fprintf(stderr, "property violated: %s %s\n", what, qPrintable(detail.left(200)));
    abort();
}

// Which exchange is waiting when the bytes arrive; one bit each, any combination.
enum StateBit : uint8_t
{
    // The values are separate bits so one input byte can mix states: 5 is FileRead with
    // FileListAsked. The top bit, 128, stands for no state and enter ignores it.
    FileRead = 1,
    SettingsRead = 2,
    FileListAsked = 4,
    ListDownloading = 8,
    BatchRunning = 16,
    OptionsOpen = 32,
    FallSensorOpen = 64,
};

// Wires the dispatcher, the reply branches and the exchanges together, with lambdas where a link
// and dialogs would be. Many of those lambdas capture this, so an instance has to stay where it
// was built. The fuzz target builds a new one per input, which gives each input its own flags,
// clock and results.
struct Board
{
    // A simulated time in milliseconds, read through the nowMs hooks. It moves only when the test
    // adds to it, so a time-out depends on the input and not on the machine's speed.
    qint64 clock = 0;
    // Has to stand before download, whose initializer calls dispatcher.state(): members are built
    // in the order of their declaration.
    ReceiveDispatcher dispatcher;
    Settings settings{scratchDir().filePath(QStringLiteral("config.ini"))};
    HeldSettings held;
    std::unique_ptr<BoardSettingsController> controller;
    // The text callback puts the row number at the end of the command, so row 2 gives
    // "#1P1500T100#2".
    ListDownload download{dispatcher.state(), [] { return 3; },
                          [](int row) { return QStringLiteral("#1P1500T100#%1").arg(row); }};
    BatchDownload batch{BatchDownload::Link{[](const QString &) {}, [](const QByteArray &) { return true; }, {}}};
    PanelPose pose;
    bool optionsOpen = false;
    bool fallSensorOpen = false;

    // What reached the program.
    std::optional<QString> storedCount;
    // Being optional, these results tell a reply that never arrived from one that arrived empty.
    std::optional<BoardIdentity> identity;
    std::optional<QStringList> fileLines;
    std::optional<QString> fileList;

    Board()
    {
        BoardSettingsController::Host h;
        h.send = [](const QString &) {};
        h.linkIsOpen = [] { return true; };
        h.notify = [](const Notice &) {};
        h.identity = [] { return BoardIdentity{}; };
        h.settings = SettingsAccess(held, settings);
        h.settingsFolder = scratchDir().path();
        h.receive = &dispatcher.state();
        h.nowMs = [this] { return clock; };
        // The host is moved into the controller here, so all its hooks must be filled in before
        // this line.
        controller = std::make_unique<BoardSettingsController>(std::move(h));
        // The gates read the flags at the time of the call, which lets enter open a dialog after
        // the controller is built.
        controller->setDialogGates([this] { return optionsOpen; }, [this] { return fallSensorOpen; });
        // The controller gives up ownership of its branches, and the dispatcher owns them from
        // here on.
        for (auto &branch : controller->takeBranches())
            dispatcher.addBranch(std::move(branch));

        dispatcher.addBranch(std::make_unique<FileReadGateBranch>());
        dispatcher.addBranch(std::make_unique<IdentityBranch>([this](const BoardIdentity &id) { identity = id; }));
        dispatcher.addBranch(std::make_unique<LineEndBranch>());

        // The batch is handed out only while it awaits a confirmation; at other times the branch
        // gets a null pointer.
        dispatcher.addBranch(
            std::make_unique<BatchDownloadBranch>([this]() { return batch.awaitsConfirmation() ? &batch : nullptr; }));
        FileReadBranch::Hooks read;
        read.read = [this](const QStringList &lines) { fileLines = lines; };
        read.nowMs = [this] { return clock; };
        dispatcher.addBranch(std::make_unique<FileReadBranch>(std::move(read)));
        dispatcher.addBranch(std::make_unique<DownloadRowBranch>([this] { download.nextRow(); }));
        dispatcher.addBranch(std::make_unique<DownloadStoredBranch>([this](const QString &n) {
            storedCount = n;
            download.stored(n);
        }));
        // Marker replies get an empty action here: the test is about how the text is matched and
        // consumed, not about what follows.
        const auto marker = [this](DispatchStep step, QLatin1StringView text) {
            dispatcher.addBranch(std::make_unique<MarkerBranch>(step, QString(text), [] {}));
        };
        marker(DispatchStep::FileDeleted, Protocol::kFileDeleted);
        marker(DispatchStep::FormatStarted, Protocol::kFormatStarted);
        marker(DispatchStep::ActionGroupFinished, Protocol::kActionGroupFinished);
        marker(DispatchStep::FileRenamed, Protocol::kFileRenamed);
        marker(DispatchStep::OfflineEnabled, Protocol::kOfflineEnabled);
        marker(DispatchStep::FormatDone, Protocol::kFormatDone);
        marker(DispatchStep::OfflineDisabled, Protocol::kOfflineDisabled);
        dispatcher.addBranch(std::make_unique<LineFileListBranch>([] {}));
        dispatcher.addBranch(std::make_unique<FileListLineBranch>([this](const QString &text) {
            fileList = text;
            BoardFileList::parse(text);
        }));
        dispatcher.addBranch(std::make_unique<JsonFileListBranch>([] {}));

        dispatcher.addBranch(std::make_unique<ReferenceReadBranch>([](const QString &) {},
                                                                   [this](const QString &rest) {
                                                                       // The channel is used as an index without a check,
                                                                       // so this relies on ReferenceString::parse returning
                                                                       // entries within the panel's channels.
                                                                       for (const auto &e : ReferenceString::parse(rest))
                                                                           pose.ch[size_t(e.channel)].R = e.pulse;
                                                                       CommandLines::Pulses refs{};
                                                                       CommandLines::CmdtoServoPosition(rest, pose, refs);
                                                                   }));
        dispatcher.addBranch(std::make_unique<PositionsReadBranch>(
            [this](const QString &text) { PwmRead::pwmtoServoPosition(text, pose); }));
    }

    // Puts a new board into the waiting states named by bits, before any bytes arrive. For example
    // 9 sets Freadbtn and starts the list download.
    void enter(uint8_t bits)
    {
        ReceiveState &s = dispatcher.state();
        if (bits & FileRead)
            s.Freadbtn = true;
        // Goes through the controller's own click handler, so the state is the one a user's click
        // would leave, not just a flag set by hand.
        if (bits & SettingsRead)
            controller->btnreadallsetClick();
        if (bits & FileListAsked)
            s.readfilelist = true;
        if (bits & ListDownloading)
            download.start();
        if (bits & BatchRunning) {
            // With no delay between files, the single processEvents call below is enough to get
            // the batch going.
            batch.setNextFileDelay(std::chrono::milliseconds(0));
            batch.setFiles({scratchDir().filePath(QStringLiteral("batch.txt"))});
            batch.start();
            QCoreApplication::processEvents(); // the header goes out: the blocks are asked for
        }
        optionsOpen = bits & OptionsOpen;
        fallSensorOpen = bits & FallSensorOpen;
    }

    // Feeds one chunk and then checks the cap. The flags are read after the dispatcher has run,
    // because the chunk may have ended a read, and then the smaller or larger limit that fits the
    // new state applies.
    void tick(const QString &chunk)
    {
        dispatcher.tick(chunk);
        const ReceiveState &s = dispatcher.state();
        const qsizetype cap = (s.Freadbtn || s.readsetbtn) ? FileReadBranch::kMaxText : ReceiveDispatcher::kFloodLimit;
        if (s.usbrxdata.size() > cap)
            fail("receive text past its cap");
    }

    // No exchange is waiting any more: what a finished or timed-out exchange leaves.
    void settle()
    {
        ReceiveState &s = dispatcher.state();
        // The reads time out. The first quiet tick may still count as news: a later
        // branch can have consumed part of the text since the read last looked.
        for (int i = 0; i < 2; ++i) {
            // One hour in milliseconds, far more than the fuzz loop's largest step of 25.5
            // seconds.
            clock += 60 * 60 * 1000;
            tick(QString());
        }
        if (s.Freadbtn || s.readsetbtn)
            fail("a read outlived its time-out");
        // The batch and the file list request are ended by hand, so that neither is left waiting
        // when the closing checks send their replies.
        batch.stop();
        s.readfilelist = false;
    }
};

} // namespace

// libFuzzer calls this once before the first input. The application object is static because the
// event processing in later runs needs it, and the batch file is written here once for all runs.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    QFile batchFile(scratchDir().filePath(QStringLiteral("batch.txt")));
    if (!batchFile.open(QIODevice::WriteOnly) || batchFile.write(QByteArray(3000, 'x')) != 3000)
        abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput in(data, size);
    Board board;
    // The first byte picks the states. Each round then takes one byte for time, one for length,
    // and the run itself. The bytes 5, 10, 2, "ABC" set FileRead and FileListAsked, move the clock
    // by 1000 ms and feed 1 + 2 % 64 = 3 bytes.
    board.enter(in.byte());
    // One decoder serves the whole run, since it keeps the first part of a character that a chunk
    // boundary has cut and joins it to the next chunk.
    QStringDecoder decoder = TextCodec::streamDecoder();
    while (!in.atEnd()) {
        board.clock += in.byte() * 100;
        board.tick(decoder.decode(in.chunk(64)));
        QCoreApplication::processEvents();
    }

    // Whatever came before, the board's next reply is understood once the line it
    // interrupted has ended. (One tick handles one reply: a reply that shares its read
    // with the end of a junk line goes with that line, as it always has.)
    board.settle();
    // A download must be running before the confirmation comes. The bare line end goes in a tick
    // of its own to close any junk line, and the expected count is "4" because the leading zeros
    // of 0004 are dropped.
    board.download.start();
    board.tick(decoder.decode(QByteArray("\r\n")));
    board.tick(decoder.decode(QByteArray("Down+OK+0004\r\n")));
    if (board.storedCount != QStringLiteral("4"))
        fail("download confirmation lost", board.storedCount.value_or(QStringLiteral("<none>")));

    board.tick(decoder.decode(QByteArray("#Veri+PWM32+OK+V1170316\r\n")));
    if (!board.identity || board.identity->firmwareversion != QStringLiteral("V1170316"))
        fail("identity lost", board.identity ? board.identity->firmwareversion : QStringLiteral("<none>"));

    // A requested file list is read whole, whatever its names hold.
    const QByteArray marked = R"({"FileList":[{"name":"MAGFIELD.txt","size":1}]})";
    // The reply is cut after 30 bytes, right behind MAGFIELD and so inside a file name. The first
    // part must be held until the rest arrives, and the expected text includes the closing line
    // break.
    board.dispatcher.state().readfilelist = true;
    board.tick(decoder.decode(marked.left(30)));
    board.tick(decoder.decode(marked.mid(30) + "\r\n"));
    if (board.fileList != QString::fromLatin1(marked + "\r\n"))
        fail("file list lost", board.fileList.value_or(QStringLiteral("<none>")));

    // #Start and #End only frame the reply, so the one line between them is all that fileLines may
    // hold.
    board.dispatcher.state().Freadbtn = true;
    board.tick(decoder.decode(QByteArray("#Start\r\n#1P1500T100\r\n#End\r\n")));
    if (board.fileLines != QStringList{QStringLiteral("#1P1500T100")})
        fail("file read lost", board.fileLines.value_or(QStringList()).join(u'|'));
    return 0;
}
