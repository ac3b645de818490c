// A misbehaving board in every exchange: the real window against a simulated board
// whose fault is aimed at one exchange, over TCP and a pseudo-terminal. Whatever the
// board does, the window says what happened, gives its buttons back, keeps the command
// list, and the next exchange works without a restart.
#include "boardsim.h"
#include "boardfiles.h"
#include "windowprobe.h"

#include "boardsettings/tsvformmpu6050.h"
#include "boardsettings/tsvformnrf24.h"
#include "boardsettings/tsvformoptions.h"
#include "boardsettings/tsvformps2.h"
#include "editor/commandlistmodel.h"
#include "editor/engineplayback.h"
#include "link/replywaits.h"
#include "panel/servopanel.h"
#include "panel/tfservo.h"
#include "storage/boardfilelist.h"
#include "storage/boardfilemodel.h"
#include "storage/tsvformsvupfiles.h"
#include "ui/listgrid.h"
#include "ui/tmsgframe.h"

#include <QDir>
#include <QLineEdit>
#include <QSignalSpy>

#include <algorithm>
#include <functional>

using namespace std::chrono_literals;

namespace {

// Runs the real window against a simulated board that misbehaves at one chosen line, and checks
// that the window reports it and stays usable. An Exchange value names one thing a user can start:
// Rig::act() starts it, and Rig::expectDone() knows how its success looks. A table row pairs the
// exchange with a fault, the start of the line that triggers it, the link and the expected
// outcome. The test then goes through a fixed order: start, outcome, proof that the fault was met,
// idle state, and a file list request that has to succeed. A second test covers transfers the
// board abandons while it still takes lines as data.
enum class Exchange {
    Identity,
    LiveMove,
    Download,
    FileList,
    FileRead,
    Rename,
    Delete,
    Format,
    Run,
    Batch,
    SettingsRead,
    Ps2,
    Nrf24,
    Mpu6050,
    Playback,
};

// Loaded into the window at the start and compared again at the end. Faults in the middle of a
// transfer or playback are aimed at the second row by its prefix #2P1600.
const QStringList kRows{"#1P1500T100", "#2P1600T100", "#Delay=50", "#3P1700T100"};
// Two lines, so a read that was cut short differs from a complete one.
const QByteArray kStoredFile("#1P1500T300\r\n#2P1600T300\r\n");

// Short waits through the harness hook; the program's own are seconds long.
ReplyWaits fastWaits()
{
    ReplyWaits w;
    w.downloadRow = 1000ms;
    w.fileRead = 1000ms;
    w.settingsRead = 1000ms;
    w.fileList = 800ms;
    w.batchBlock = 800ms;
    w.confirmation = 800ms;
    w.eraseDone = 1500ms;
    w.identity = 700ms;
    return w;
}
constexpr int kStallMs = 1500; // longer than every wait above
// The shortest wait set above is 700 ms, so a board that is 300 ms late must still count as
// answering.
constexpr int kSlowMs = 300;   // shorter than every wait above

// What the user sees after the fault.
namespace says {
const QString works;
// A marker that selects the reconnect path in the test, not a text looked for in the window.
const QString lost = QStringLiteral("<link lost>");
// This and the texts below are compared whole, so new wording in the window has to be repeated
// here.
const QString noIdentity = QStringLiteral("The board did not answer the identity query. Check its power and the baud rate.");
const QString downTimeout = QStringLiteral("Download timeout");
const QString downUnconfirmed = QStringLiteral(
    "Download timeout: the board did not confirm the end of the download and may hold an incomplete file.");
const QString listTimeout = QStringLiteral("The board did not send its file list; the list is unchanged.");
const QString readTimeout = QStringLiteral("The board stopped sending the file; the read was ended.");
const QString noReply = QStringLiteral("The board did not answer; the command may not have been carried out.");
const QString settingsTimeout = QStringLiteral("The board did not send all its settings; the read was ended.");
const QString batchUnconfirmed =
    QStringLiteral("The board stopped answering while up.txt was sent; the download was ended, but the board did not "
                   "confirm the end and may hold an incomplete up.txt.");
} // namespace says

// CPU time of this process so far, in clock ticks.
qint64 cpuTicks()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // The process name stands in parentheses and may itself hold spaces or brackets, so the split
    // starts after the last ')' and the space behind it. Index 0 is then field 3 of the file,
    // which makes indexes 11 and 12 fields 14 and 15: user and system time.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 12 ? fields[11].toLongLong() + fields[12].toLongLong() : -1;
}

// One board with one aimed fault, a spare board for the pty rows (a board that comes
// back on another path, as a replugged adapter may), and the window.
struct Rig
{
    // Members are destroyed in reverse order: first the window, then the simulators, and last the
    // directories they work in.
    QTemporaryDir storage;
    QTemporaryDir source;
    std::unique_ptr<BoardSim> sim;
    std::unique_ptr<BoardSim> spare;
    std::unique_ptr<WindowProbe> probe;
    // Obtained from probe->open(), so it is null until start() has got that far and must not be
    // used after probe is gone.
    Tmain *w = nullptr;
    bool pty = false;

    // Returns false when the stored file cannot be written or a simulator does not start; w is
    // still null then, so the caller has to stop.
    bool start(const QString &model, const QString &fault, const QString &on, bool overPty)
    {
        pty = overPty;
        QFile f(storage.filePath(QStringLiteral("3.txt")));
        if (!f.open(QIODevice::WriteOnly) || f.write(kStoredFile) != kStoredFile.size())
            return false;
        f.close();
        // The fault applies to a line that begins with the text in on; other lines get normal
        // answers.
        QStringList args{"--model", model, "--storage", storage.path(), "--format-time", "200", "--fault", fault,
                         "--fault-on", on};
        // Only these two faults are given a duration here.
        if (fault == QLatin1String("stall"))
            args << "--fault-time" << QString::number(kStallMs);
        if (fault == QLatin1String("slow"))
            args << "--fault-time" << QString::number(kSlowMs);
        sim = std::make_unique<BoardSim>(args);
        if (!sim->start(!pty, pty))
            return false;
        if (pty) {
            // Same model and same storage directory but no fault, so after a reconnect the window
            // finds the files it knew.
            spare = std::make_unique<BoardSim>(QStringList{"--model", model, "--storage", storage.path()});
            if (!spare->start(false, true))
                return false;
            // Has to be set before the window opens, so that the spare's path can turn up among
            // the devices. It outlives this object, which is why the test class unsets it after
            // each row.
            qputenv("KORVAND_EXTRA_PORTS", spare->ptyPath().toUtf8());
        }
        // The list the window showed last time: the file rows need no list request first.
        const QByteArray list = BoardFileList::stored({{QStringLiteral("3.txt"), kStoredFile.size()},
                                                       {QStringLiteral("conf"), 100}})
                                    .toUtf8();
        probe = std::make_unique<WindowProbe>("[Config]\nLang=English\nSoftStart=0\nFileList=" + list + "\n");
        QStringList open{"--connect", pty ? sim->ptyPath() : sim->tcpUrl()};
        if (pty)
            open << "--baud" << "115200";
        w = probe->open(open);
        w->link().setReplyWaits(fastWaits()); // before the identity query, 200 ms after the link opens
        // Set after the window has opened, so these rows replace whatever list it came up with.
        w->editor().commandList()->setLines(kRows);
        return true;
    }

    // Exchanges other than the identity query start only after this, so that the query is not
    // mixed up with the one under test.
    bool identified() const
    {
        return QTest::qWaitFor([this] { return !probe->version().isEmpty(); }, 5000);
    }
    // The leading :: is needed, since the member's own name hides the helper that takes the window
    // as well.
    bool selectFile(const QString &name) const { return ::selectFile(w, name); }

    // Starts the exchange as a user would.
    void act(Exchange e)
    {
        // A failed QVERIFY in here leaves only this function, so callers must check
        // currentTestFailed() afterwards.
        switch (e) {
        case Exchange::Identity:
            break; // the window asks by itself
        case Exchange::LiveMove:
            w->panel().panel()->servo(1)->SetServoDQ(1600);
            break;
        case Exchange::Download:
            QTest::mouseClick(probe->child<QPushButton>("btndown"), Qt::LeftButton);
            break;
        case Exchange::FileList:
            w->storage().boardFiles()->clear(); // so that a list that came shows
            w->storage().menufileRefreshClick();
            break;
        case Exchange::FileRead:
            QVERIFY(selectFile(QStringLiteral("3.txt")));
            w->storage().MenufileopenClick();
            break;
        case Exchange::Rename:
            QVERIFY(selectFile(QStringLiteral("3.txt")));
            w->storage().MenufilerenameClick();
            // The action opens a dialog first, and the command depends on its answer; here the new
            // name is typed and confirmed.
            QVERIFY(answer(TMsgDlgBtn::mbYes, QStringLiteral("walk")));
            break;
        case Exchange::Delete:
            QVERIFY(selectFile(QStringLiteral("3.txt")));
            w->storage().MenufiledelClick();
            QVERIFY(answer(TMsgDlgBtn::mbYes));
            break;
        case Exchange::Format:
            w->storage().MenufiledelallClick();
            QVERIFY(answer(TMsgDlgBtn::mbYes));
            break;
        case Exchange::Run:
            QVERIFY(selectFile(QStringLiteral("3.txt")));
            w->storage().menufilerunClick();
            QVERIFY(answer(TMsgDlgBtn::mbYes, QStringLiteral("1")));
            break;
        case Exchange::Batch: {
            const QString path = source.filePath(QStringLiteral("up.txt"));
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(3000, 'x'));
            f.close();
            w->storage().MenuUpFileClick();
            TsvFormsvUpFiles *frame = TsvFormsvUpFiles::UpFilesFrame();
            QVERIFY(frame);
            frame->selectFiles({path});
            QTest::mouseClick(frame->startButton(), Qt::LeftButton);
            // Shows that the transfer has begun. expectUsable() later demands the same button
            // enabled, which would mean little if it had never been disabled.
            QVERIFY(!frame->closeButton()->isEnabled());
            break;
        }
        case Exchange::SettingsRead: {
            probe->child<QAction>("Menusetting")->trigger();
            TsvFormOptions *f = TsvFormOptions::OptionsFrame();
            QVERIFY(f);
            QTest::mouseClick(f->readButton(), Qt::LeftButton);
            break;
        }
        case Exchange::Ps2:
            probe->child<QAction>("Menups2")->trigger();
            QVERIFY(TsvFormPs2::Ps2Frame());
            QTest::mouseClick(TsvFormPs2::Ps2Frame()->okButton(), Qt::LeftButton);
            break;
        case Exchange::Nrf24:
            probe->child<QAction>("Menunrf24l01")->trigger();
            QVERIFY(TsvFormNrf24::Nrf24Frame());
            QTest::mouseClick(TsvFormNrf24::Nrf24Frame()->okButton(), Qt::LeftButton);
            break;
        case Exchange::Mpu6050:
            probe->child<QAction>("Menumpu6050")->trigger();
            QVERIFY(TsvFormMPU6050::MPU6050Frame());
            QTest::mouseClick(TsvFormMPU6050::MPU6050Frame()->setUpButton(), Qt::LeftButton);
            break;
        case Exchange::Playback:
            QTest::mouseClick(probe->child<QPushButton>("btnplay"), Qt::LeftButton);
            break;
        }
    }

    // What the exchange shows when it went through.
    void expectDone(Exchange e)
    {
        // Success looks different for each exchange: a label, a message box, a toast, a filled
        // list or a line at the board. The limits are well above the 1500 ms stall, so a late
        // answer can still arrive.
        switch (e) {
        case Exchange::Identity:
            QTRY_COMPARE_WITH_TIMEOUT(probe->version(), QStringLiteral("Firmware Version : V1170316"), 5000);
            break;
        case Exchange::LiveMove:
            QTRY_VERIFY_WITH_TIMEOUT(sim->hasReceived(QStringLiteral("#1P1600T100")), 5000);
            break;
        case Exchange::Download:
            // The 4 is the number of rows in kRows. The box is answered here so that it does not
            // cover what follows.
            QTRY_COMPARE_WITH_TIMEOUT(message(), QStringLiteral("Download Success : 4\r\n"), 8000);
            QVERIFY(answer(TMsgDlgBtn::mbOK));
            break;
        case Exchange::FileList:
            // act() emptied the list, so these names can only have come with the new answer.
            QTRY_COMPARE_WITH_TIMEOUT(names(w->storage().boardFiles()), QStringList({"3.txt", "conf"}), 5000);
            break;
        case Exchange::FileRead:
            // The two lines of the stored file, without their line ends; garbage that slipped in
            // would show as an extra or altered line.
            QTRY_COMPARE_WITH_TIMEOUT(w->storage().readData()->lines(), QStringList({"#1P1500T300", "#2P1600T300"}),
                                      5000);
            break;
        case Exchange::Format:
            QTRY_COMPARE_WITH_TIMEOUT(probe->toast(), QStringLiteral("Format Success"), 5000);
            break;
        case Exchange::Run:
            QTRY_COMPARE_WITH_TIMEOUT(probe->toast(), QStringLiteral("Action group has finished running"), 5000);
            break;
        case Exchange::SettingsRead:
            QTRY_COMPARE_WITH_TIMEOUT(probe->toast(), QStringLiteral("Read complete"), 5000);
            break;
        case Exchange::Ps2:
            QTRY_COMPARE_WITH_TIMEOUT(probe->toast(), QStringLiteral("Set up successfully."), 5000);
            break;
        case Exchange::Playback:
            QTRY_COMPARE_WITH_TIMEOUT(probe->toast(), QStringLiteral("Play Finish"), 5000);
            break;
        case Exchange::Delete:
            QTRY_COMPARE_WITH_TIMEOUT(probe->toast(), QStringLiteral("File deleted successfully"), 5000);
            break;
        case Exchange::Rename:
        case Exchange::Batch:
        case Exchange::Nrf24:
        case Exchange::Mpu6050:
            // A new table row that expects one of these to work needs its own check here first.
            QFAIL("no row expects this exchange to go through");
        }
    }

    // Nothing is left pending or disabled, and the list is the one the user had. The
    // file grid shows what the board has, or before a fresh list what it showed before.
    void expectUsable(bool freshList)
    {
        ReceiveState &state = w->link().dispatcher().state();
        // These flags mark a reply still awaited or a download under way. One left set would make
        // later input be taken for part of the old exchange.
        QTRY_VERIFY_WITH_TIMEOUT(!state.Freadbtn && !state.readsetbtn && !state.readfilelist && !state.DownStart, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(probe->child<QPushButton>("btndown")->isEnabled(), 5000);
        QVERIFY(!w->editor().commandList()->isReadOnly());
        QCOMPARE(w->editor().commandList()->lines(), kRows);
        QVERIFY(!w->editor().playback()->isActive());
        // The upload dialog may still be open after a failed batch; then the user must be able to
        // close it.
        if (TsvFormsvUpFiles *frame = TsvFormsvUpFiles::UpFilesFrame()) {
            QVERIFY(frame->closeButton()->isEnabled());
            QVERIFY(!frame->transfer()->busy());
        }
        // The grid shows no name the board does not have: nothing of a fault got in.
        QStringList onBoard = QDir(storage.path()).entryList(QDir::Files);
        // Without a fresh list the grid may still show the two names from the config, even if the
        // exchange removed or renamed one on the board. After a fresh list only names found in
        // storage pass.
        if (!freshList)
            onBoard << QStringLiteral("3.txt") << QStringLiteral("conf");
        for (const QString &name : names(w->storage().boardFiles()))
            QVERIFY2(onBoard.contains(name), qPrintable(name));
    }

    // Dismisses the boxes and dialogs the row left open.
    void closeEverything()
    {
        // The limit of three keeps a box that refuses to close from looping forever.
        for (int i = 0; i < 3 && TMsgFrame::CurrentMsgFrame(); ++i)
            answer(TMsgDlgBtn::mbOK);
        if (TsvFormsvUpFiles *frame = TsvFormsvUpFiles::UpFilesFrame()) {
            QTest::mouseClick(frame->closeButton(), Qt::LeftButton);
            QTRY_VERIFY(!TsvFormsvUpFiles::UpFilesFrame());
        }
        if (TsvFormOptions *f = TsvFormOptions::OptionsFrame()) {
            QTest::mouseClick(f->okButton(), Qt::LeftButton);
            QTRY_VERIFY(!TsvFormOptions::OptionsFrame());
        }
        if (TsvFormPs2 *f = TsvFormPs2::Ps2Frame())
            f->btExitClick();
        if (TsvFormNrf24 *f = TsvFormNrf24::Nrf24Frame())
            f->btExitClick();
        if (TsvFormMPU6050 *f = TsvFormMPU6050::MPU6050Frame())
            QTest::mouseClick(f->okButton(), Qt::LeftButton);
        // Waits until the dialogs are gone, so that the next exchange does not meet a leftover
        // one.
        QTRY_VERIFY(!TsvFormPs2::Ps2Frame() && !TsvFormNrf24::Nrf24Frame() && !TsvFormMPU6050::MPU6050Frame());
    }

    // The board vanished: the window settles to idle, with no busy loop, and a board
    // plugged in again is reached with the connect button.
    void expectLostThenReconnect()
    {
        QTRY_COMPARE_WITH_TIMEOUT(probe->button()->text(), QStringLiteral("Connect"), 5000);
        // The button text alone could change while the port stayed open, so the link is asked too.
        QVERIFY(!w->link().isOpen());
        // A message box is optional after a lost link, but one that appears must have a text.
        QTRY_VERIFY_WITH_TIMEOUT(!TMsgFrame::CurrentMsgFrame() || !message().isEmpty(), 5000);
        closeEverything();
        // Idle: an event-driven wait of two seconds costs next to no CPU time.
        QTimer idle;
        idle.setSingleShot(true);
        // The spy waits inside the event loop for a single timer. The QTRY macros poll, and that
        // polling would be counted as CPU time of the window.
        QSignalSpy done(&idle, &QTimer::timeout);
        const qint64 before = cpuTicks();
        idle.start(2s);
        QVERIFY(done.wait(10000));
        const qint64 used = cpuTicks() - before;
        // With the usual 100 ticks a second, a busy loop would burn about 200 ticks in two
        // seconds; the limit of 60 leaves room for ordinary work. The test on before catches a
        // failed reading.
        QVERIFY2(before >= 0 && used < 60, qPrintable(QStringLiteral("%1 ticks in 2 s").arg(used)));

        if (pty) {
            // The dropped board's path is not used again on a pseudo-terminal, so the spare is
            // picked from the device list as a user would pick it. Over TCP the old address still
            // serves.
            auto *devices = probe->child<QComboBox>("ComboBoxDeviceName");
            devices->showPopup(); // the list is read again when it opens
            devices->hidePopup();
            const int index = devices->findText(spare->ptyPath());
            QVERIFY2(index >= 0, qPrintable(spare->ptyPath()));
            devices->setCurrentIndex(index);
        }
        QTest::mouseClick(probe->button(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(probe->button()->text(), QStringLiteral("DisConnect"), 5000);
        // An open port is not enough: the reconnected board has to answer the identity query as
        // well.
        QVERIFY(QTest::qWaitFor([this] { return !w->link().identity().firmwareversion.isEmpty(); }, 5000));
    }

};

} // namespace

// Lets the enum be a test data column. It has to stand at global scope, after the enum and before
// its first use in addColumn or QFETCH.
Q_DECLARE_METATYPE(Exchange)

class TestE2eFaults final : public QObject
{
    Q_OBJECT

private slots:
    // Runs after failed rows as well, so the spare's path from one row never reaches the window of
    // the next.
    void cleanup() { qunsetenv("KORVAND_EXTRA_PORTS"); }

    void boardMisbehavesInOneExchange_data()
    {
        QTest::addColumn<Exchange>("exchange");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("on");
        QTest::addColumn<bool>("pty");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("shown"); // says::works, says::lost or the text the user reads

        // The runner starts the table once per link (KORVAND_FAULT_LINK=tcp or pty), so the
        // two halves run side by side; without it every row runs.
        const QByteArray only = qgetenv("KORVAND_FAULT_LINK");
        const auto row = [&only](const char *name, Exchange e, const char *fault, const char *on, bool pty,
                                 const QString &shown, const char *model = "uart") {
            // With the variable set to tcp, for example, the pty rows are not added at all, so
            // they do not count as skipped.
            if (!only.isEmpty() && only != (pty ? "pty" : "tcp"))
                return;
            QTest::newRow(name) << e << QString::fromLatin1(fault) << QString::fromLatin1(on) << pty
                                << QString::fromLatin1(model) << shown;
        };
        // Names for the boolean column, so that the rows below can be read without counting
        // arguments.
        const bool tcp = false;
        const bool pty = true;
        using E = Exchange;
        row("identity silence tcp", E::Identity, "silence", "#Veri", tcp, says::noIdentity);
        row("identity cut pty", E::Identity, "cut", "#Veri", pty, says::noIdentity);
        row("identity garbage pty", E::Identity, "garbage", "#Veri", pty, says::works);
        row("identity restart tcp", E::Identity, "restart", "#Veri", tcp, says::works);
        row("live move drop pty", E::LiveMove, "drop", "#1P1600", pty, says::lost);
        row("live move stall tcp", E::LiveMove, "stall", "#1P1600", tcp, says::works);
        // Silence that leaves the board waiting for rows or blocks: givenUpTransferFreesTheLink.
        row("download silence at the end pty", E::Download, "silence", "#Stop", pty, says::downTimeout);
        // The stall of 1500 ms outlasts both the 1000 ms row wait and the 800 ms confirmation
        // wait, yet the late confirmation must still end in the success message.
        row("download confirmed after its time-out tcp", E::Download, "stall", "#Stop", tcp, says::works);
        row("download drop mid-rows tcp", E::Download, "drop", "#2P1600", tcp, says::lost);
        // A restarted board has forgotten the download, so it does not confirm the closing #Stop
        // either; that is why this text differs from the plain time-out.
        row("download restart mid-rows pty", E::Download, "restart", "#2P1600", pty, says::downUnconfirmed);
        row("download cut confirmation tcp", E::Download, "cut", "#Stop", tcp, says::downTimeout);
        row("download bytes pty", E::Download, "bytes", "#Stop", pty, says::works);
        row("file list silence tcp", E::FileList, "silence", "#FList", tcp, says::listTimeout);
        row("file list cut pty", E::FileList, "cut", "#FList", pty, says::listTimeout);
        row("file list garbage tcp", E::FileList, "garbage", "#FList", tcp, says::works);
        row("file list bytes tcp", E::FileList, "bytes", "#FList", tcp, says::works);
        // The list arrives after 1500 ms, beyond the 800 ms wait, so the time-out is reported and
        // the late answer must not disturb what follows.
        row("file list stall pty", E::FileList, "stall", "#FList", pty, says::listTimeout);
        row("file read cut tcp", E::FileRead, "cut", "#FRead-3", tcp, says::readTimeout);
        row("file read garbage pty", E::FileRead, "garbage", "#FRead-3", pty, says::works);
        row("file read drop pty", E::FileRead, "drop", "#FRead-3", pty, says::lost);
        row("rename silence pty", E::Rename, "silence", "#FRname", pty, says::noReply);
        row("delete silence tcp", E::Delete, "silence", "#FDel", tcp, says::noReply);
        row("delete garbage pty", E::Delete, "garbage", "#FDel", pty, says::works);
        row("format restart tcp", E::Format, "restart", "#Format", tcp, says::noReply);
        // The 200 ms format time and the 300 ms delay together still stay below the 800 ms
        // confirmation wait.
        row("format slow pty", E::Format, "slow", "#Format", pty, says::works);
        row("run drop tcp", E::Run, "drop", "#3GC", tcp, says::lost);
        row("run bytes pty", E::Run, "bytes", "#3GC", pty, says::works);
        row("batch restart pty", E::Batch, "restart", "#Down-", pty, says::batchUnconfirmed);
        row("batch drop tcp", E::Batch, "drop", "#Down-", tcp, says::lost);
        row("settings read cut pty", E::SettingsRead, "cut", "#FRead-conf", pty, says::settingsTimeout);
        // The delay of 300 ms is inside the 1000 ms settings wait, so the read has to complete.
        row("settings read slow tcp", E::SettingsRead, "slow", "#FRead-conf", tcp, says::works);
        row("settings read restart pty", E::SettingsRead, "restart", "#FRead-conf", pty, says::settingsTimeout);
        row("PS2 map silence tcp", E::Ps2, "silence", "#PS2", tcp, says::noReply);
        row("PS2 map garbage pty", E::Ps2, "garbage", "#PS2", pty, says::works);
        row("NRF24 map silence pty", E::Nrf24, "silence", "#Nrf", pty, says::noReply, "uart2216");
        row("fall sensor silence tcp", E::Mpu6050, "silence", "#Mpu", tcp, says::noReply);
        row("playback drop tcp", E::Playback, "drop", "#2P1600", tcp, says::lost);
        row("playback stall pty", E::Playback, "stall", "#2P1600", pty, says::works);
    }

    void boardMisbehavesInOneExchange()
    {
        QFETCH(Exchange, exchange);
        QFETCH(QString, fault);
        QFETCH(QString, on);
        QFETCH(bool, pty);
        QFETCH(QString, model);
        QFETCH(QString, shown);

        Rig rig;
        QVERIFY(rig.start(model, fault, on, pty));
        // In the identity rows the query is itself the exchange at fault, so waiting for its
        // answer here would fail the test too early.
        if (exchange != Exchange::Identity)
            QVERIFY(rig.identified());
        rig.act(exchange);
        // A check that failed inside act() ended only act(); without this the test would go on
        // with an exchange that never started.
        if (QTest::currentTestFailed())
            return;

        // The two markers are tested first, because only the remaining values are texts to be
        // found in the window.
        if (shown == says::lost) {
            rig.expectLostThenReconnect();
        } else if (shown == says::works) {
            rig.expectDone(exchange);
        } else if (exchange == Exchange::Download || exchange == Exchange::Batch) {
            // The two transfers report failure in a message box, the other exchanges in a toast.
            QTRY_COMPARE_WITH_TIMEOUT(message(), shown, 8000);
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(rig.probe->toast(), shown, 8000);
        }
        if (QTest::currentTestFailed())
            return;
        // The fault did meet its exchange.
        const QStringList received = rig.sim->receivedLines();
        // Without this, a trigger text that matched no line would leave the board healthy and the
        // row would test nothing.
        QVERIFY2(std::any_of(received.begin(), received.end(), [&](const QString &l) { return l.startsWith(on); }),
                 qPrintable(received.join(u'|')));
        // No list has been requested since the fault, so the names from the config are still
        // allowed in the grid.
        rig.expectUsable(false);
        rig.closeEverything();
        if (QTest::currentTestFailed())
            return;

        // The next exchange goes through. A stalled board first catches up with what it
        // was sent (its late answers must change nothing), so wait until it has.
        BoardSim &board = shown == says::lost && pty ? *rig.spare : *rig.sim;
        QVERIFY(board.syncWith(rig.w->link(), 8000));
        rig.act(Exchange::FileList);
        QTRY_VERIFY_WITH_TIMEOUT(board.hasReceived(QStringLiteral("#FList#Flist")), 5000);
        // act() cleared the grid before asking, so conf can only come from this answer.
        QTRY_VERIFY_WITH_TIMEOUT(names(rig.w->storage().boardFiles()).contains(QStringLiteral("conf")), 5000);
        QTRY_VERIFY(!rig.w->link().dispatcher().state().readfilelist);
        rig.expectUsable(true);
        QCOMPARE(rig.w->editor().commandList()->lines(), kRows);
    }

    // The board falls silent while it takes a transfer's data, and keeps taking lines as
    // data: the window ends the board's file with "#Stop", names the incomplete file, and
    // the next live move reaches the servo instead of that file.
    void givenUpTransferFreesTheLink_data()
    {
        QTest::addColumn<Exchange>("exchange");
        QTest::addColumn<QString>("on");
        QTest::addColumn<bool>("pty");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("stored");
        // The same choice of link as in the other table, so each of the two runs gets one of these
        // rows.
        const QByteArray only = qgetenv("KORVAND_FAULT_LINK");
        if (only.isEmpty() || only == "tcp")
            QTest::newRow("list download tcp")
                << Exchange::Download << "#2P1600" << false
                << "Download timeout: the board stopped asking for rows. It stored an incomplete file, 1.txt, with 2 "
                   "of 4 rows."
                << "1.txt" << QByteArray("#1P1500T100\r\n#2P1600T100\r\n");
        if (only.isEmpty() || only == "pty")
            QTest::newRow("batch pty") << Exchange::Batch << "#Down-" << true
                                       << "The board stopped answering while up.txt was sent; the download was ended, "
                                          "and the board stored an incomplete up.txt."
                                       << "up.txt" << QByteArray();
    }
    void givenUpTransferFreesTheLink()
    {
        QFETCH(Exchange, exchange);
        QFETCH(QString, on);
        QFETCH(bool, pty);
        QFETCH(QString, shown);
        QFETCH(QString, file);
        QFETCH(QByteArray, stored);

        Rig rig;
        QVERIFY(rig.start(QStringLiteral("uart"), QStringLiteral("silence"), on, pty));
        QVERIFY(rig.identified());
        rig.act(exchange);
        if (QTest::currentTestFailed())
            return;
        // The text names the stored file, so it can appear only after the window has ended the
        // transfer and heard the board's reply to that.
        QTRY_COMPARE_WITH_TIMEOUT(message(), shown, 8000);
        QVERIFY(answer(TMsgDlgBtn::mbOK));
        // Exactly one: none would leave the board taking lines as data, and a second would mean
        // that the window gave up twice.
        QCOMPARE(rig.sim->receivedLines().count(QStringLiteral("#Stop")), 1);
        QFile kept(rig.storage.filePath(file));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), stored);
        rig.expectUsable(true);
        rig.closeEverything();

        ServoPanel *panel = rig.w->panel().panel();
        panel->servo(1)->SetServoDQ(1750);
        // The simulator records lines even while it stores them as data, so receipt alone does not
        // prove a move; the files and the read-back below settle that.
        QTRY_VERIFY_WITH_TIMEOUT(rig.sim->hasReceived(QStringLiteral("#1P1750T100")), 5000);
        QVERIFY(rig.sim->syncWith(rig.w->link()));
        // Looks through every stored file, since the move could have ended up in one other than
        // the file the transfer named.
        for (const QString &name : QDir(rig.storage.path()).entryList(QDir::Files)) {
            QFile f(rig.storage.filePath(name));
            QVERIFY(f.open(QIODevice::ReadOnly));
            QVERIFY2(!f.readAll().contains("#1P1750"), qPrintable(name));
        }
        // The board's own word: its servo went there.
        {
            // While this guard lives, setting a position does not send it. The panel goes to 1500
            // while the servo stays at 1750, and the inner block ends the guard before the read.
            const auto quiet = rig.w->link().applyQuietly();
            panel->servo(1)->SetServoDQ(1500);
        }
        panel->findChild<QPushButton *>(QStringLiteral("btnreadpwm"))->click();
        // The panel was just put at 1500, so 1750 can only come from the board's answer.
        QTRY_COMPARE_WITH_TIMEOUT(panel->servo(1)->GetServoDQ(), 1750, 5000);
    }
};

QTEST_MAIN(TestE2eFaults)
#include "tst_e2e_faults.moc"
