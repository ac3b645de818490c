// Board storage end to end: the real window downloads the command list into the
// simulated board and manages the board's files, over TCP and a pseudo-terminal.
#include "boardsim.h"
#include "boardfiles.h"
#include "windowprobe.h"

#include "editor/commandlistmodel.h"
#include "storage/boardfilelist.h"
#include "storage/boardfilemodel.h"
#include "storage/listdownload.h"
#include "ui/listgrid.h"
#include "ui/tmsgframe.h"
#include "storage/tsvformsvupfiles.h"

#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace {

// Four rows make each row a quarter of the progress. The board must receive and store them
// unchanged and in this order, so the same list serves as input and as expectation.
const QStringList kRows{"#1P1500T1000", "#2P1600T500", "#Delay=100", "#1P1200#2P1800T800"};

// True once the version label has filled within 5 s and the link is still open. The label needs
// the board's answer to the identity query, so this proves traffic in both directions. It cannot
// be used with a board that never answers.
bool connected(WindowProbe &probe, Tmain *w)
{
    return QTest::qWaitFor([&] { return !probe.version().isEmpty(); }, 5000) && w->link().links().isOpen();
}

// The four-row download, its progress, the end and the refresh; the same on both links.
void downloadFourRows(BoardSim &sim, WindowProbe &probe, Tmain *w)
{
    // The list has to hold rows before the click, because an empty one only brings up a toast and
    // starts nothing.
    w->editor().commandList()->setLines(kRows);
    auto *download = w->findChild<ListDownload *>();
    QVERIFY(download);
    // The spy is set up before the click, or the first progress values, sent as the download
    // starts, would be missed.
    QSignalSpy progress(download, &ListDownload::progress);
    auto *btndown = probe.child<QPushButton>("btndown");
    QVERIFY(btndown->isEnabled());
    QTest::mouseClick(btndown, Qt::LeftButton);
    // No event loop runs between the click and these two checks, so the button and the list must
    // be locked inside the click handler itself. That keeps a second click or an edit from
    // disturbing the rows being sent.
    QVERIFY(!btndown->isEnabled());
    QVERIFY(w->editor().commandList()->isReadOnly());

    // The number in the message is the count of rows, so #Down and #Stop are not part of it.
    QTRY_COMPARE_WITH_TIMEOUT(message(), QStringLiteral("Download Success : 4\r\n"), 10000);
    QCOMPARE(probe.child<QLabel>("Label2")->text(), QStringLiteral("100%"));
    QList<int> percents;
    for (const QList<QVariant> &args : progress)
        percents << args.at(0).toInt();
    // With four rows a step is 100 / 4 = 25. The doubled 0 and 100 belong to the expectation: the
    // signal is emitted even when the value has not moved, so dropping repeats would break this
    // comparison.
    QCOMPARE(percents, QList<int>({0, 0, 25, 50, 75, 100, 100})); // start, rows, end, confirmation
    QVERIFY(answer(TMsgDlgBtn::mbOK));

    // The test never chooses a file name and none is among the lines sent, so 1.txt is the board's
    // own choice and reaches the window only through the refreshed list.
    QTRY_VERIFY_WITH_TIMEOUT(names(w->storage().boardFiles()).contains(QStringLiteral("1.txt")), 5000);
    QVERIFY(btndown->isEnabled());
    QVERIFY(!w->editor().commandList()->isReadOnly());
    QVERIFY(!w->link().dispatcher().state().DownStart);

    QStringList lines = sim.receivedLines();
    // This relies on the caller having waited for the version: by then the query is surely the
    // first line, and the list is not empty.
    lines.removeFirst(); // the identity query
    // The whole traffic is compared, so an extra line, a second refresh or a changed order fails
    // here as well.
    const QStringList expected = QStringList{"#Down"} + kRows + QStringList{"#Stop", "#FList#Flist"};
    QCOMPARE(lines, expected);
    // Both times come from the board's event log, in milliseconds. They start at -1, and a later
    // match overwrites an earlier one, so the last arrival of each line counts.
    qint64 lastRow = -1;
    qint64 stop = -1;
    for (const BoardSim::Event &e : sim.events()) {
        if (e.what == QLatin1StringView("rx ") + kRows.last())
            lastRow = e.ms;
        else if (e.what == QLatin1StringView("rx #Stop"))
            stop = e.ms;
    }
    // The board must see a pause between the last row and #Stop. A row at 1200 ms and #Stop at
    // 1750 ms give exactly 550 and pass; #Stop at 1700 ms would fail and print 500.
    QVERIFY2(stop - lastRow >= 550, qPrintable(QString::number(stop - lastRow)));
}

} // namespace

// Each slot builds its own board and its own window with a separate configuration, so no slot
// depends on what another left behind and any one can be run alone.
class TestE2eStorage final : public QObject
{
    Q_OBJECT

private slots:
    void downloadOverTcp()
    {
        // Declared before the simulator, so it is destroyed after it: the directory must outlive
        // the process that keeps its files there.
        QTemporaryDir storage;
        BoardSim sim({QStringLiteral("--storage"), storage.path()});
        // The first flag asks for the TCP port and the second for the pseudo-terminal; tcpUrl()
        // and ptyPath() each need their own one switched on.
        QVERIFY(sim.start(true, false));
        WindowProbe probe;
        Tmain *w = probe.open({QStringLiteral("--connect"), sim.tcpUrl()});
        QVERIFY(connected(probe, w));
        downloadFourRows(sim, probe, w);
        QFile stored(storage.filePath(QStringLiteral("1.txt")));
        QVERIFY(stored.open(QIODevice::ReadOnly));
        // join() puts line ends only between the rows, so the last one is added by hand. The frame
        // lines #Down and #Stop must not end up in the file.
        QCOMPARE(stored.readAll(), kRows.join(QStringLiteral("\r\n")).toLatin1() + "\r\n");

        // The list shown is kept at shutdown and back at the next start. The command
        // list was never saved, so closing asks first.
        w->close();
        QTRY_VERIFY(TMsgFrame::CurrentMsgFrame());
        // No discards the unsaved command list but still lets the window close, and the
        // configuration is written all the same.
        TMsgFrame::CurrentMsgFrame()->button(TMsgDlgBtn::mbNo)->click();
        QTRY_VERIFY(!w->isVisible());
        // The match stops just before the number, so the test does not depend on the size the
        // board reports.
        QVERIFY2(probe.config(QStringLiteral("FileList")).contains(QLatin1StringView(R"({"name":"1.txt","size":)")),
                 qPrintable(probe.config(QStringLiteral("FileList"))));
        // This start has no --connect, so no board can supply the list and the name can only come
        // from the saved configuration.
        Tmain *again = probe.open();
        QVERIFY(names(again->storage().boardFiles()).contains(QStringLiteral("1.txt")));
    }

    void downloadOverPty()
    {
        // No storage directory is passed, so this slot checks the traffic and the list but not the
        // stored bytes.
        BoardSim sim({});
        QVERIFY(sim.start(false, true));
        WindowProbe probe;
        // The same option takes a device path here and a tcp URL elsewhere; the rest of the
        // download must not notice the difference.
        Tmain *w = probe.open({QStringLiteral("--connect"), sim.ptyPath()});
        QVERIFY(connected(probe, w));
        downloadFourRows(sim, probe, w);
    }

    void emptyListAndSilentBoard()
    {
        BoardSim sim({QStringLiteral("--silence")});
        QVERIFY(sim.start(true, false));
        WindowProbe probe;
        Tmain *w = probe.open({QStringLiteral("--connect"), sim.tcpUrl()});
        // The link opens although the board never answers. Waiting for the version, as connected()
        // does, would only run into its time limit.
        QTRY_VERIFY(w->link().links().isOpen());
        auto *btndown = probe.child<QPushButton>("btndown");
        QTest::mouseClick(btndown, Qt::LeftButton);
        QCOMPARE(probe.toast(), QStringLiteral("List is empty"));

        w->editor().commandList()->setLines(kRows);
        QTest::mouseClick(btndown, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(probe.toast(), QStringLiteral("Downloading files , please wait ."), 3000);
        // The limit is far longer than for the toast above, because the window's own time-out has
        // to run out before this message appears.
        QTRY_COMPARE_WITH_TIMEOUT(message(),
                                  QStringLiteral("Download timeout: the board did not confirm the end of the download "
                                                 "and may hold an incomplete file."),
                                  12000);
        QVERIFY(sim.receivedLines().contains(QStringLiteral("#Stop"))); // the board is told to end its file
        QVERIFY(!w->link().dispatcher().state().DownStart);
        QCOMPARE(probe.child<QProgressBar>("ProgressBar")->value(), 0);
        // The time-out gives the list and the button back.
        QVERIFY(btndown->isEnabled());
        QVERIFY(!w->editor().commandList()->isReadOnly());
        QVERIFY(answer(TMsgDlgBtn::mbOK));
        QTest::mouseClick(btndown, Qt::LeftButton);
        // The count shows that the second attempt starts from the beginning: one #Down from the
        // attempt that timed out and one from this click. The click on the empty list sent none,
        // or there would be three.
        QTRY_COMPARE(sim.receivedLines().count(QStringLiteral("#Down")), 2);
    }

    void fileManager()
    {
        QTemporaryDir storage;
        {
            // The inner block closes the file, and so flushes it, before the simulator starts and
            // looks at the directory.
            QFile f(storage.filePath(QStringLiteral("3.txt")));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("#1P1500T1000\r\n\r\n#2P1600T500\r\n");
        }
        // The format time stretches the formatting, so that the toast for its start and the
        // emptied list can be observed before the board reports the end.
        BoardSim sim({QStringLiteral("--storage"), storage.path(), QStringLiteral("--format-time"),
                      QStringLiteral("300")});
        QVERIFY(sim.start(true, false));
        WindowProbe probe;
        Tmain *w = probe.open({QStringLiteral("--connect"), sim.tcpUrl()});
        QVERIFY(connected(probe, w));

        // Refresh.
        w->storage().menufileRefreshClick();
        // The test did not create conf; the board lists it by itself. The order counts too: conf
        // comes second here, but first once 3.txt has become walk.txt.
        QTRY_COMPARE_WITH_TIMEOUT(names(w->storage().boardFiles()), QStringList({"3.txt", "conf"}), 5000);

        // Read, then load into the command list.
        QVERIFY(selectFile(w, QStringLiteral("3.txt")));
        w->storage().MenufileopenClick();
        // The blank line in the middle is kept as a row of its own, while the line end after the
        // last row does not add a fourth.
        QTRY_COMPARE_WITH_TIMEOUT(w->storage().readData()->lines(), QStringList({"#1P1500T1000", "", "#2P1600T500"}), 5000);
        QVERIFY(!w->link().dispatcher().state().Freadbtn);
        // The number column counts from one and pads to two digits, so row index 2 reads 03.
        QCOMPARE(w->storage().readData()->data(w->storage().readData()->index(2, 0)).toString(), QStringLiteral("03"));
        auto *heading = probe.child<QLabel>("LabelReadFile");
        QCOMPARE(heading->text(), QStringLiteral("File: 3.txt"));
        // The button sits on the second tab, which has to be in front before it can be clicked.
        // Loading then brings the first tab back, as checked below.
        probe.child<QTabWidget>("TabControl1")->setCurrentIndex(1);
        QTest::mouseClick(probe.child<QPushButton>("btnopenwithcmd"), Qt::LeftButton);
        QCOMPARE(w->editor().commandList()->lines(), QStringList({"#1P1500T1000", "", "#2P1600T500"}));
        QCOMPARE(probe.child<QTabWidget>("TabControl1")->currentIndex(), 0);

        // Run twice; the board says when it is done.
        w->storage().menufilerunClick();
        // The second argument is the text typed into the box, here the number of runs.
        QVERIFY(answer(TMsgDlgBtn::mbYes, QStringLiteral("2")));
        QTRY_COMPARE_WITH_TIMEOUT(probe.toast(), QStringLiteral("Action group has finished running"), 8000);
        // The command joins the 3 of 3.txt with the count of 2 that was typed.
        QVERIFY(sim.receivedLines().contains(QStringLiteral("#3GC2")));

        // A count that would carry more than a number is refused.
        w->storage().menufilesetofflineClick();
        // Put into the command unchecked, this text would give #Enable#3GC5#Format, which carries
        // a second command that wipes the storage.
        QVERIFY(answer(TMsgDlgBtn::mbYes, QStringLiteral("5#Format")));
        QCOMPARE(probe.toast(), QStringLiteral("Please enter the number of times you need to run (1-999)"));
        w->storage().menufilesetofflineClick();
        QVERIFY(answer(TMsgDlgBtn::mbYes, QStringLiteral("5")));
        QTRY_COMPARE_WITH_TIMEOUT(probe.toast(), QStringLiteral("Work Offline setting success"), 5000);
        QVERIFY(sim.receivedLines().contains(QStringLiteral("#Enable#3GC5")));

        // Rename, and the list refreshes itself.
        w->storage().MenufilerenameClick();
        // The box offers the name without its extension, and .txt is put back for the command:
        // typing walk sends walk.txt.
        QCOMPARE(TMsgFrame::CurrentMsgFrame()->input()->text(), QStringLiteral("3"));
        QVERIFY(answer(TMsgDlgBtn::mbYes, QStringLiteral("walk")));
        QTRY_COMPARE_WITH_TIMEOUT(names(w->storage().boardFiles()), QStringList({"conf", "walk.txt"}), 5000);
        QVERIFY(sim.receivedLines().contains(QStringLiteral("#FRname-3.txt-walk.txt")));
        QCOMPARE(heading->text(), QStringLiteral("File: walk.txt"));

        // A current row the list does not highlight is no choice: the popup's file
        // entries are off and the handlers do nothing.
        auto *grid = probe.child<ListGrid>("GridFile");
        QVERIFY(selectFile(w, QStringLiteral("walk.txt")));
        grid->clearSelection();
        // Clearing the highlight leaves the current row in place, and selectedRow() still returns
        // 1, the row of walk.txt. A handler that trusted this number alone would act on a file the
        // user sees as not chosen.
        QCOMPARE(grid->selectedRow(), 1);
        auto *menu = probe.child<QMenu>("MenuFile");
        emit grid->customContextMenuRequested(QPoint(5, 200));
        QTRY_VERIFY(menu->isVisible());
        for (const char *entry : {"Menufileopen", "Menufiledel", "Menufilerename", "menufilerun", "menufilesetoffline"})
            QVERIFY2(!probe.child<QAction>(entry)->isEnabled(), entry);
        // Formatting concerns the whole storage, so it needs no chosen file.
        QVERIFY(probe.child<QAction>("Menufiledelall")->isEnabled());
        menu->close();
        const int sentBefore = int(sim.receivedLines().size());
        for (void (StorageFeature::*op)() :
             {&StorageFeature::MenufileopenClick, &StorageFeature::MenufiledelClick,
              &StorageFeature::MenufilerenameClick, &StorageFeature::menufilerunClick}) {
            (w->storage().*op)();
            QVERIFY(!TMsgFrame::CurrentMsgFrame());
        }
        // The sync waits until the board has received a mark sent after the handlers ran, so any
        // command of theirs would have arrived by then. Without it the count could be read too
        // early. The mark itself does not show up in receivedLines().
        QVERIFY(sim.syncWith(w->link()));
        QCOMPARE(sim.receivedLines().size(), sentBefore);
        // The counterpart to the checks above: with a highlighted row the same entries must come
        // back on.
        QVERIFY(selectFile(w, QStringLiteral("walk.txt")));
        emit grid->customContextMenuRequested(QPoint(5, 5));
        QTRY_VERIFY(menu->isVisible());
        QVERIFY(probe.child<QAction>("Menufiledel")->isEnabled());
        QVERIFY(probe.child<QAction>("menufilerun")->isEnabled());
        menu->close();

        // The settings file is protected.
        QVERIFY(selectFile(w, QStringLiteral("conf")));
        // Deletion is refused before a confirmation box is opened, and renaming conf opens none
        // either.
        w->storage().MenufiledelClick();
        QCOMPARE(probe.toast(), QStringLiteral("This is a system configuration files can not be deleted"));
        QVERIFY(!TMsgFrame::CurrentMsgFrame());
        w->storage().MenufilerenameClick();
        QVERIFY(!TMsgFrame::CurrentMsgFrame());

        // Delete after confirmation.
        QVERIFY(selectFile(w, QStringLiteral("walk.txt")));
        w->storage().MenufiledelClick();
        QCOMPARE(message(), QStringLiteral("Are you sure you want to delete the file \"walk.txt\"?"));
        QVERIFY(answer(TMsgDlgBtn::mbYes));
        QTRY_COMPARE_WITH_TIMEOUT(probe.toast(), QStringLiteral("File deleted successfully"), 5000);
        // The pane showed the deleted file: it empties.
        QCOMPARE(w->storage().readData()->count(), 0);
        QCOMPARE(heading->text(), QString());
        QTRY_COMPARE_WITH_TIMEOUT(names(w->storage().boardFiles()), QStringList({"conf"}), 5000);
        // The list only shows what the board claims; this looks at the disk itself.
        QVERIFY(!QFile::exists(storage.filePath(QStringLiteral("walk.txt"))));

        // Format: the list empties, the long toast shows, the board finishes, the list comes back.
        // The pane empties with the storage.
        QVERIFY(selectFile(w, QStringLiteral("conf")));
        // The deletion emptied the pane, so a file is read again first. Otherwise the checks after
        // the format would hold without the format having cleared anything.
        w->storage().MenufileopenClick();
        // Rows may be there before the reading is over, so both conditions are needed before the
        // format is started.
        QTRY_VERIFY_WITH_TIMEOUT(w->storage().readData()->count() > 0 && !w->link().dispatcher().state().Freadbtn, 5000);
        QCOMPARE(heading->text(), QStringLiteral("File: conf"));
        w->storage().MenufiledelallClick();
        QVERIFY(answer(TMsgDlgBtn::mbYes));
        QTRY_VERIFY_WITH_TIMEOUT(probe.toast().startsWith(QLatin1StringView("Start formatting")), 5000);
        // These checks belong between the two toasts: once the format is done, the list is fetched
        // again and is no longer empty.
        QVERIFY(w->storage().boardFiles()->files().isEmpty());
        QCOMPARE(w->storage().readData()->count(), 0);
        QCOMPARE(heading->text(), QString());
        QTRY_COMPARE_WITH_TIMEOUT(probe.toast(), QStringLiteral("Format Success"), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(names(w->storage().boardFiles()), QStringList({"conf"}), 5000);

        // Input command: sent as typed, but only as one line.
        w->storage().MenuinputcmdClick();
        QVERIFY(answer(TMsgDlgBtn::mbYes, QStringLiteral("#Disable")));
        QTRY_COMPARE_WITH_TIMEOUT(probe.toast(), QStringLiteral("Disable Offline Success"), 5000);
        const int before = int(sim.receivedLines().size());
        w->storage().MenuinputcmdClick();
        // Sent as it stands, this would reach the board as two lines, the second one a format
        // command.
        QVERIFY(answer(TMsgDlgBtn::mbYes, QStringLiteral("#Disable\r\n#Format")));
        QCOMPARE(probe.toast(), QStringLiteral("The text must not hold line breaks or other control characters."));
        QVERIFY(sim.syncWith(w->link()));
        QCOMPARE(sim.receivedLines().size(), before);
    }

    // A board whose list names a file with a line break in it: the name is shown
    // escaped and never goes into a command. Then a list that is JSON but no list.
    void fileNameWithLineBreakIsRefused()
    {
        QTcpServer fake;
        QVERIFY(fake.listen(QHostAddress::LocalHost));
        QByteArray received;
        // In the raw string \r\n is a JSON escape, so the parsed name holds a real line break,
        // while the separate "\r\n" ends the reply. The second reply has an entry without a size.
        QByteArrayList answers{R"({"FileList":[{"name":"x\r\n#Format","size":1},{"name":"ok.txt","size":2}]})"
                               "\r\n",
                               R"({"FileList":[{"name":"ok.txt"}]})"
                               "\r\n"};
        QPointer<QTcpSocket> peer;
        connect(&fake, &QTcpServer::newConnection, this, [&] {
            peer = fake.nextPendingConnection();
            connect(peer, &QTcpSocket::readyRead, this, [&] {
                received += peer->readAll();
                // One reply goes out for each list request. With two replies left, the first
                // request gives 1 > 0 and sends one; then 1 > 1 stops the loop until the second
                // request makes it 2 > 1. Counting over the whole buffer also finds a request that
                // arrived in pieces.
                while (received.count("#FList#Flist\r\n") > 2 - answers.size() && !answers.isEmpty())
                    peer->write(answers.takeFirst());
            });
        });
        WindowProbe probe;
        Tmain *w = probe.open({QStringLiteral("--connect"), QStringLiteral("tcp://127.0.0.1:%1").arg(fake.serverPort())});
        // This server answers list requests only, so the version would never fill; an open link is
        // all that can be waited for.
        QTRY_VERIFY(w->link().links().isOpen());
        w->storage().menufileRefreshClick();
        QTRY_COMPARE_WITH_TIMEOUT(w->storage().boardFiles()->count(), 2, 5000);
        QCOMPARE(w->storage().boardFiles()->data(w->storage().boardFiles()->index(0, 0)).toString(), QStringLiteral("x\\r\\n#Format"));

        QVERIFY(selectFile(w, QStringLiteral("x\r\n#Format")));
        const QString refused = QStringLiteral("This file name holds control characters and cannot be used in a command.");
        // No box may open either: the name has to be refused before anything is asked, not after
        // the user has confirmed.
        for (void (StorageFeature::*op)() :
             {&StorageFeature::MenufileopenClick, &StorageFeature::MenufiledelClick,
              &StorageFeature::MenufilerenameClick, &StorageFeature::menufilerunClick,
              &StorageFeature::menufilesetofflineClick}) {
            (w->storage().*op)();
            QCOMPARE(probe.toast(), refused);
            QVERIFY(!TMsgFrame::CurrentMsgFrame());
        }
        // A mark after the refusals: once it is in, whatever was sent before it is too.
        const QByteArray mark = BoardSim::mark(1).toLatin1() + "\r\n";
        QVERIFY(w->link().SendData(QString::fromLatin1(mark)));
        QTRY_VERIFY(received.contains(mark));
        QVERIFY(!received.contains("#Format"));
        QVERIFY(!received.contains("#FRead"));
        // A refused read must not leave the reading state on, as no reply will come to end it.
        QVERIFY(!w->link().dispatcher().state().Freadbtn);

        // The stored form keeps the name intact and escaped.
        w->close(); // the save at shutdown
        QVERIFY(probe.config(QStringLiteral("FileList")).contains(QLatin1StringView(R"("x\r\n#Format")")));
        // close() only hid the window. The object and its link live on and are used again below.
        w->show();

        // A list without sizes is reported once, and the request ends with it.
        w->storage().menufileRefreshClick();
        QTRY_COMPARE_WITH_TIMEOUT(probe.toast(), QStringLiteral("The board sent a file list that cannot be read; it was ignored."),
                                  5000);
        // One entry without a size rejects the whole list, and the two names from the first reply
        // do not stay either.
        QCOMPARE(w->storage().boardFiles()->count(), 0);
        QTRY_VERIFY(!w->link().dispatcher().state().readfilelist);
        // The rejected reply must not linger in the receive buffer, where it would run into the
        // next one.
        QVERIFY(w->link().dispatcher().state().usbrxdata.isEmpty());
    }

    void longStoredListComesBackWhole()
    {
        QList<BoardFile> files;
        for (int i = 1; i <= 200; ++i)
            files.append({QStringLiteral("action%1.txt").arg(i), 100 + i});
        const QByteArray stored = BoardFileList::stored(files).toUtf8();
        // Guards the test itself: an entry takes some 33 characters or more, so 200 of them pass
        // 4000 easily. A short text would prove nothing about long values.
        QVERIFY(stored.size() > 4000);
        WindowProbe probe("[Config]\nLang=English\nFileList=" + stored + "\n");
        Tmain *w = probe.open();
        QCOMPARE(w->storage().boardFiles()->files(), files);
        w->close();
        // The saved text must match byte for byte, so loading and saving again neither cuts,
        // reorders nor reformats the list.
        QCOMPARE(probe.config(QStringLiteral("FileList")).toUtf8(), stored);
    }

    void captionsFollowTheLanguage()
    {
        WindowProbe probe("[Config]\nLang=zh-CN\n");
        Tmain *w = probe.open();
        QCOMPARE(w->storage().boardFiles()->header(BoardFileModel::colfilename), QStringLiteral("文件名"));
        // The language changes while the window is open, so the headers already shown have to
        // follow without a restart.
        w->MenuEnglishClick();
        QCOMPARE(w->storage().boardFiles()->header(BoardFileModel::colfilename), QStringLiteral("File Name"));
        QCOMPARE(w->storage().boardFiles()->header(BoardFileModel::colfilesize), QStringLiteral("Size"));
        QCOMPARE(w->storage().readData()->header(CommandListModel::ColumnIdent), QStringLiteral("NO."));
        QCOMPARE(w->storage().readData()->header(CommandListModel::ColumnCmd), QStringLiteral("Data"));
        QCOMPARE(probe.child<QPushButton>("btnopenwithcmd")->text(), QStringLiteral("Load to Command list"));
        QStringList captions;
        for (QAction *a : probe.child<QMenu>("MenuFile")->actions())
            captions << a->text();
        // The empty text is the separator, which is an action in the menu's list as well.
        QCOMPARE(captions, QStringList({"Refresh", "Rename", "Run", "Input Command", "Read", "Delete", "Format", "",
                                        "Set to offline Run", "Disable Offline", "Download files"}));
        probe.child<QAction>("MenuUpFile")->trigger();
        QVERIFY(TsvFormsvUpFiles::UpFilesFrame());
        TsvFormsvUpFiles::UpFilesFrame()->btExitClick();
        // The frame goes away only once the event loop runs, hence the wait for the pointer to
        // become null.
        QTRY_VERIFY(!TsvFormsvUpFiles::UpFilesFrame());
        captions.clear();
        for (QAction *a : probe.child<QMenu>("Menureaddata")->actions())
            captions << a->text();
        QCOMPARE(captions, QStringList({"Copy", "清空"}));
    }
};

QTEST_MAIN(TestE2eStorage)
#include "tst_e2e_storage.moc"
