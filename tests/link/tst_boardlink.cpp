// The board link's rules that features rely on: quiet scopes, live sends held while a
// transfer streams, and sends without a link.
#include "link/boardlink.h"
#include "link/replywatchdog.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using namespace std::chrono_literals;

class TestBoardLink final : public QObject
{
    Q_OBJECT

private slots:
    // Qt says "permission" for a port another program has locked: only a device this user
    // may not open is reported as a permission problem.
    void openFailuresSayWhatHappened_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<bool>("mayOpen");
        QTest::addColumn<int>("expected");
        using E = LinkManager::OpenError;
        QTest::newRow("locked elsewhere") << int(QSerialPort::PermissionError) << true << int(E::Busy);
        QTest::newRow("no access") << int(QSerialPort::PermissionError) << false << int(E::Permission);
        QTest::newRow("gone") << int(QSerialPort::DeviceNotFoundError) << true << int(E::NotFound);
        QTest::newRow("open here already") << int(QSerialPort::OpenError) << true << int(E::Busy);
        QTest::newRow("other") << int(QSerialPort::UnsupportedOperationError) << true << int(E::Other);
    }
    void openFailuresSayWhatHappened()
    {
        QFETCH(int, error);
        QFETCH(bool, mayOpen);
        QFETCH(int, expected);
        QCOMPARE(int(LinkEngine::openError(QSerialPort::SerialPortError(error), mayOpen)), expected);
    }

    void quietScopesNest()
    {
        BoardLink link;
        QVERIFY(!link.donotsend());
        {
            const auto outer = link.applyQuietly();
            {
                const auto inner = link.applyQuietly();
                QVERIFY(link.donotsend());
            }
            QVERIFY(link.donotsend()); // the inner scope's end does not release the outer
        }
        QVERIFY(!link.donotsend());
    }

    void liveSendsWaitWhileATransferStreams_data()
    {
        QTest::addColumn<bool>("listDownload");
        QTest::addColumn<bool>("batch");
        QTest::addColumn<bool>("held");
        QTest::newRow("idle") << false << false << false;
        QTest::newRow("list download") << true << false << true;
        QTest::newRow("batch of files") << false << true << true;
    }
    void liveSendsWaitWhileATransferStreams()
    {
        QFETCH(bool, listDownload);
        QFETCH(bool, batch);
        QFETCH(bool, held);
        BoardLink link;
        link.state().DownStart = listDownload;
        link.setTransferTest([batch] { return batch; });
        QSignalSpy heldSpy(&link, &BoardLink::liveSendHeld);
        QSignalSpy mustLink(&link, &BoardLink::mustLink);
        QVERIFY(!link.sendLive(QStringLiteral("#1P1500T100\r\n")));
        QCOMPARE(heldSpy.count(), held ? 1 : 0);
        // Without a streaming transfer the send is tried, and no link says so.
        QCOMPARE(mustLink.count(), held ? 0 : 1);
    }

    void sendingWithoutALinkSaysSo()
    {
        BoardLink link;
        QSignalSpy mustLink(&link, &BoardLink::mustLink);
        QSignalSpy sent(&link, &BoardLink::sent);
        QVERIFY(!link.LinkIsOpen());
        QVERIFY(!link.SendData(QStringLiteral("#STOP\r\n")));
        QCOMPARE(mustLink.count(), 2);
        QCOMPARE(sent.count(), 1); // the monitor still shows what was meant to go out
    }

    // The emergency stop: what the features send as they stop (a transfer's "#Stop") goes
    // out first and the stop command right behind it; a live move still waiting for its
    // tick never leaves. Without a link the features stop all the same and the link says so.
    void emergencyStopFollowsWhatTheFeaturesSend()
    {
        QTcpServer board;
        QVERIFY(board.listen(QHostAddress::LocalHost));
        QPointer<QTcpSocket> peer;
        connect(&board, &QTcpServer::newConnection, this, [&] { peer = board.nextPendingConnection(); });
        BoardLink link;
        QSignalSpy mustLink(&link, &BoardLink::mustLink);
        int stopping = 0;
        connect(&link, &BoardLink::stopping, this, [&] {
            ++stopping;
            link.SendData(QStringLiteral("#Stop\r\n"));
        });
        QVERIFY(!link.emergencyStop());
        QCOMPARE(stopping, 1);
        QCOMPARE(mustLink.size(), 2); // the give-up's send and the stop itself

        link.links().connectTcp(QStringLiteral("127.0.0.1"), board.serverPort());
        QTRY_VERIFY(link.isOpen() && peer);
        QByteArray got;
        QTRY_VERIFY((got += peer->readAll()).endsWith("\r\n")); // the identity query
        got.clear();

        QVERIFY(link.sendLiveMove(3, 1200)); // waits for its 10 ms tick on the link's thread
        QVERIFY(link.emergencyStop());
        QCOMPARE(stopping, 2);
        QTRY_VERIFY(!link.links().liveMovePending());
        link.SendData(QStringLiteral("#Mark\r\n")); // sent after everything before it
        QTRY_VERIFY((got += peer->readAll()).endsWith("#Mark\r\n"));
        QCOMPARE(got, QByteArray("#Stop\r\n#STOP\r\n#Mark\r\n"));
        QCOMPARE(mustLink.size(), 2);
    }

    // A board that keeps silent after the identity query is reported once; a board that
    // goes away mid-exchange leaves nothing pending: a reconnected board starts clean.
    void silentBoardAndLostLink_data()
    {
        QTest::addColumn<bool>("peerCloses");
        QTest::newRow("peer closes") << true;
        QTest::newRow("user disconnects") << false;
    }
    void silentBoardAndLostLink()
    {
        QFETCH(bool, peerCloses);
        QTcpServer board;
        QVERIFY(board.listen(QHostAddress::LocalHost));
        QPointer<QTcpSocket> peer;
        connect(&board, &QTcpServer::newConnection, this, [&] { peer = board.nextPendingConnection(); });

        BoardLink link;
        ReplyWaits waits;
        waits.identity = 100ms;
        link.setReplyWaits(waits);
        QSignalSpy missing(&link, &BoardLink::identityMissing);
        QSignalSpy lost(&link, &BoardLink::linkLost);
        ReplyWatchdog pending;
        link.watch(pending);
        QSignalSpy expired(&pending, &ReplyWatchdog::expired);

        link.links().connectTcp(QStringLiteral("127.0.0.1"), board.serverPort());
        QTRY_VERIFY(link.isOpen() && peer);
        QTRY_VERIFY(peer->bytesAvailable() > 0); // the identity query
        peer->write("#Veri+UART+O");               // cut short: no line end ever comes
        QTRY_COMPARE(missing.size(), 1);
        // The fragment goes with the wait; it would take the next reply's line as its own.
        QVERIFY(link.state().usbrxdata.isEmpty());
        QVERIFY(link.identity().firmwareversion.isEmpty());

        // Half a file read and a list request are pending when the link goes.
        pending.arm(1h);
        link.state().Freadbtn = true;
        link.state().readfilelist = true;
        peer->write("#Start\r\n#1P1500");
        QTRY_VERIFY(link.state().usbrxdata.contains(QLatin1String("#1P1500")));
        if (peerCloses)
            peer->abort();
        else
            link.links().disconnectTcp();
        QTRY_COMPARE(lost.size(), 1);
        QVERIFY(!link.state().Freadbtn && !link.state().readfilelist && !link.state().readsetbtn);
        QVERIFY(link.state().usbrxdata.isEmpty());
        QCOMPARE(expired.size(), 1);
        QCOMPARE(expired.at(0).at(0).value<ReplyWatchdog::Cause>(), ReplyWatchdog::Cause::LinkLost);
        QCOMPARE(missing.size(), 1); // a closed link is no silent board
    }

    // A list download's rows answer the board's "A" on the link's thread: one row for
    // each read that ends with it, nothing after the last row or once stopped, and the
    // window hears how far it got.
    void rowPumpAnswersEachRequest()
    {
        QTcpServer board;
        QVERIFY(board.listen(QHostAddress::LocalHost));
        QPointer<QTcpSocket> peer;
        connect(&board, &QTcpServer::newConnection, this, [&] { peer = board.nextPendingConnection(); });
        BoardLink link;
        link.links().connectTcp(QStringLiteral("127.0.0.1"), board.serverPort());
        QTRY_VERIFY(link.isOpen() && peer);
        QByteArray got;
        QTRY_VERIFY((got += peer->readAll()).endsWith("\r\n")); // the identity query
        got.clear();
        QSignalSpy pumped(&link, &BoardLink::rowsPumped);
        QSignalSpy heard(&link, &BoardLink::received);
        // The window hears a reply after the link's thread has answered it: a mark sent
        // then comes behind the row the reply asked for, if any.
        const auto ask = [&](const QByteArray &reply, const QByteArray &mark) {
            const qsizetype before = heard.size();
            peer->write(reply);
            peer->flush();
            if (!QTest::qWaitFor([&] { return heard.size() > before; }))
                return false;
            link.SendData(QString::fromLatin1(mark));
            return QTest::qWaitFor([&] { return (got += peer->readAll()).endsWith(mark); });
        };

        // As in a download, the board asks only after a line the link's thread writes once
        // it has taken the start or the stop of the pump ("#Down", "#Stop").
        const auto taken = [&](const QByteArray &line) {
            link.SendData(QString::fromLatin1(line));
            const bool arrived = QTest::qWaitFor([&] { return (got += peer->readAll()).endsWith(line); });
            got.chop(line.size());
            return arrived;
        };

        QVERIFY(link.startRowPump({"#1P1500T100\r\n", "#2P1600T100\r\n", "#3P1700T100\r\n"}));
        QVERIFY(taken("#Down\r\n"));
        QVERIFY(ask("A", "#M1\r\n"));
        QVERIFY(ask("#Down+A", "#M2\r\n"));
        QVERIFY(ask("A\r\n", "#M3\r\n")); // ends with a line end: no request
        QVERIFY(ask("A", "#M4\r\n"));
        QVERIFY(ask("A", "#M5\r\n")); // every row has gone
        QCOMPARE(got, QByteArray("#1P1500T100\r\n#M1\r\n#2P1600T100\r\n#M2\r\n#M3\r\n#3P1700T100\r\n#M4\r\n#M5\r\n"));
        QTRY_VERIFY(!pumped.isEmpty() && pumped.last().at(0).toInt() == 3);
        QCOMPARE(pumped.first(), (QList<QVariant>{1, 3}));
        QCOMPARE(pumped.last(), (QList<QVariant>{3, 3}));
        // The requests held back while rows were pumped reach the window whole and in order.
        const auto heardText = [&] {
            QString text;
            for (const QList<QVariant> &chunk : heard)
                text += chunk.at(0).toString();
            return text;
        };
        QCOMPARE(heardText(), QStringLiteral("A#Down+AA\r\nAA"));

        got.clear();
        heard.clear();
        QVERIFY(link.startRowPump({"#4P1500T100\r\n", "#5P1500T100\r\n"}));
        QVERIFY(taken("#Down\r\n"));
        QVERIFY(ask("A", "#M6\r\n"));
        link.stopRowPump();
        QVERIFY(taken("#Stop\r\n"));
        QVERIFY(ask("A", "#M7\r\n"));
        QCOMPARE(got, QByteArray("#4P1500T100\r\n#M6\r\n#M7\r\n"));
        QCOMPARE(heardText(), QStringLiteral("AA"));
    }

    // Soft start on the real link: after it opens, and again after the board announces
    // a restart with an identity nobody asked for; a read-back makes a place known.
    void softStartAfterConnectAndRestart()
    {
        QTcpServer board;
        QVERIFY(board.listen(QHostAddress::LocalHost));
        QPointer<QTcpSocket> peer;
        connect(&board, &QTcpServer::newConnection, this, [&] { peer = board.nextPendingConnection(); });
        BoardLink link;
        QSignalSpy identity(&link, &BoardLink::identityChanged);
        link.links().connectTcp(QStringLiteral("127.0.0.1"), board.serverPort());
        QTRY_VERIFY(link.isOpen() && peer);
        QByteArray heard;
        const auto hears = [&](const QByteArray &line) {
            return QTest::qWaitFor([&] {
                heard += peer->readAll();
                const qsizetype at = heard.indexOf(line + "\r\n");
                if (at < 0)
                    return false;
                heard.remove(0, at + line.size() + 2);
                return true;
            });
        };
        QVERIFY(QTest::qWaitFor([&] { return (heard += peer->readAll()).contains("#Veri+"); }));
        peer->write("#Veri+UART+OK+V2240101\r\n"); // the answer to the query
        QTRY_COMPARE(identity.size(), 1);
        heard.clear();

        link.SendData(QStringLiteral("#5P1500T100\r\n"));
        QVERIFY(hears("#5P1500T1500"));
        link.SendData(QStringLiteral("#5P1500T100\r\n"));
        QVERIFY(hears("#5P1500T100"));

        peer->write("#Veri+UART+OK+V2240101\r\n"); // the board restarted
        QTRY_COMPARE(identity.size(), 2);
        link.SendData(QStringLiteral("#5P1500T100\r\n"));
        QVERIFY(hears("#5P1500T1500"));

        peer->write("#Veri+UART+OK+V2240101\r\n");
        QTRY_COMPARE(identity.size(), 3);
        link.positionsReported(QStringLiteral("PWMR#005P1500"));
        link.SendData(QStringLiteral("#5P1500T100\r\n"));
        QVERIFY(hears("#5P1500T100"));
    }
};

QTEST_GUILESS_MAIN(TestBoardLink)
#include "tst_boardlink.moc"
