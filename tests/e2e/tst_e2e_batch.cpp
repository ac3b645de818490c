// The batch download of files, from the real main window into the simulated board's
// storage, over TCP on loopback and through a pseudo-terminal.
#include "boardsim.h"
#include "windowprobe.h"

#include "ui/tmsgframe.h"
#include "storage/tsvformsvupfiles.h"

#include <QDir>
#include <QProgressBar>
#include <QTableWidget>
#include <QTest>

namespace {

// Command-file text with CR LF line ends and bytes from 0x80 up, as GBK files have.
QByteArray commandFile(qsizetype size, char seed)
{
    // The spare 32 bytes hold the last line's overshoot. Lines are 18 bytes long, so a size of 500
    // grows to 504 before it is cut back, and a file may end in the middle of a line.
    QByteArray data;
    data.reserve(size + 32);
    for (int line = 0; data.size() < size; ++line) {
        // The number stays at four digits, 1500 to 1999, and the varying byte runs from 0x80 to
        // 0xFE. The seed shifts that byte, so files made with different seeds differ from their
        // first line on.
        data += "#1P" + QByteArray::number(1500 + line % 500) + "\xB6\xAF\xD7\xF7" + char(0x80 + (line + seed) % 0x7F)
            + "T100\r\n";
    }
    data.truncate(size);
    return data;
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // The marker keeps an unreadable file apart from an empty one, and a failed comparison then
    // shows the cause.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

class TestE2eBatch final : public QObject
{
    Q_OBJECT

    // Opens the window on a link to the board and waits for its identity reply.
    static Tmain *connect(WindowProbe &probe, BoardSim &sim, bool tcp)
    {
        // The serial link needs a rate as well, which the TCP link would not accept.
        Tmain *w = tcp ? probe.open({QStringLiteral("--connect"), sim.tcpUrl()})
                       : probe.open({QStringLiteral("--connect"), sim.ptyPath(), QStringLiteral("--baud"),
                                     QStringLiteral("1000000")});
        // The identity reply proves that both directions work. Without it within five seconds the
        // caller gets null.
        if (!QTest::qWaitFor([&] { return !probe.version().isEmpty(); }, 5000))
            return nullptr;
        return w;
    }

private slots:
    void filesArriveByteForByte_data()
    {
        QTest::addColumn<bool>("tcp");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("tcp") << true << QStringList{"one.txt", "two.txt", "three.txt"};
        // A serial link carries a GBK name unchanged.
        QTest::newRow("pty") << false << QStringList{"one.txt", "两.txt", "three.txt"};
    }
    void filesArriveByteForByte()
    {
        QFETCH(bool, tcp);
        QFETCH(QStringList, names);
        QTemporaryDir storage;
        QTemporaryDir source;
        BoardSim sim({QStringLiteral("--storage"), storage.path()});
        // Exactly one kind of link is offered, so the window cannot end up on the other one.
        QVERIFY(sim.start(tcp, !tcp));
        WindowProbe probe;
        Tmain *w = connect(probe, sim, tcp);
        QVERIFY(w);

        // Sizes and seeds all differ, so a file that is cut short, or stored under another's name,
        // fails the comparison.
        const QList<QByteArray> contents = {commandFile(500, 1), commandFile(2048, 2), commandFile(3000, 3)};
        QStringList paths;
        for (int i = 0; i < 3; ++i) {
            paths << source.filePath(names[i]);
            QVERIFY(writeFile(paths[i], contents[i]));
        }

        w->storage().MenuUpFileClick();
        TsvFormsvUpFiles *frame = TsvFormsvUpFiles::UpFilesFrame();
        QVERIFY(frame);
        QVERIFY(frame->isVisible());
        frame->selectFiles(paths);
        QTest::mouseClick(frame->startButton(), Qt::LeftButton);
        // Checked straight after the click, before events are processed again: closing must be
        // barred from the moment the transfer starts.
        QVERIFY(!frame->closeButton()->isEnabled());

        QTableWidget *grid = frame->grid();
        // The result cell may not exist yet, hence the test for null at each try. Waiting on the
        // last row covers the whole batch, and the loop below then confirms the other rows too.
        QTRY_COMPARE_WITH_TIMEOUT(grid->item(2, TsvFormsvUpFiles::UpFileGridResult)
                                      ? grid->item(2, TsvFormsvUpFiles::UpFileGridResult)->text()
                                      : QString(),
                                  QStringLiteral("OK"), 20000);
        for (int i = 0; i < 3; ++i) {
            // The grid must show the size in bytes of the file on disk, and the stored copy must
            // equal it byte for byte.
            QCOMPARE(grid->item(i, TsvFormsvUpFiles::UpFileGridFileSize)->text(), QString::number(contents[i].size()));
            QCOMPARE(grid->item(i, TsvFormsvUpFiles::UpFileGridResult)->text(), QStringLiteral("OK"));
            QCOMPARE(readFile(QDir(storage.path()).filePath(names[i])), contents[i]);
        }
        // The lock on closing is lifted again once the batch is over.
        QVERIFY(frame->closeButton()->isEnabled());
        QCOMPARE(probe.child<QProgressBar>("ProgressBar")->value(), 100);
        QCOMPARE(probe.child<QLabel>("Label2")->text(), QStringLiteral("100%"));
        // The board's list is read again once the last file is stored.
        QTRY_VERIFY_WITH_TIMEOUT(sim.receivedLines().contains(QStringLiteral("#FList#Flist")), 5000);

        QTest::mouseClick(frame->closeButton(), Qt::LeftButton);
        // The frame may go away only after further events, so its end is waited for.
        QTRY_VERIFY(!TsvFormsvUpFiles::UpFilesFrame());
    }

    // The counterpart of the pty row above: the same Chinese file name that a serial link carries
    // must be turned down over TCP, before any of it reaches the board.
    void nameTheNetworkCannotCarryIsRefused()
    {
        QTemporaryDir storage;
        QTemporaryDir source;
        BoardSim sim({QStringLiteral("--storage"), storage.path()});
        QVERIFY(sim.start(true, false));
        WindowProbe probe;
        Tmain *w = connect(probe, sim, true);
        QVERIFY(w);
        const QString path = source.filePath(QStringLiteral("两.txt"));
        QVERIFY(writeFile(path, commandFile(100, 4)));

        w->storage().MenuUpFileClick();
        TsvFormsvUpFiles *frame = TsvFormsvUpFiles::UpFilesFrame();
        QVERIFY(frame);
        frame->selectFiles({path});
        QTest::mouseClick(frame->startButton(), Qt::LeftButton);
        QTRY_VERIFY(TMsgFrame::CurrentMsgFrame());
        QVERIFY(TMsgFrame::CurrentMsgFrame()->Msg().startsWith(QStringLiteral("The file name 两.txt cannot be sent")));
        // A refusal must leave the dialog as it was before the start: it can be closed and no
        // transfer is pending.
        QVERIFY(frame->closeButton()->isEnabled());
        QVERIFY(!frame->transfer()->busy());
        QVERIFY(!frame->transfer()->isArmed()); // no header is due
        // Without this mark, finding no download command could just mean that it had not arrived
        // yet.
        QVERIFY(sim.syncWith(w->link()));
        for (const QString &line : sim.receivedLines())
            QVERIFY2(!line.startsWith(QLatin1StringView("#Down")), qPrintable(line));
        // The simulator's own settings file is the only one there, so not even an empty file was
        // created under the refused name.
        QCOMPARE(QDir(storage.path()).entryList(QDir::Files), QStringList{"conf"});
    }
};

// The real window and its widgets need a full QApplication, unlike the command-line tests.
QTEST_MAIN(TestE2eBatch)
#include "tst_e2e_batch.moc"
