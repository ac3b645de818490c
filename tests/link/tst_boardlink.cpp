// The board link's rules that features rely on: quiet scopes, live sends held while a
// transfer streams, and sends without a link.
#include "link/boardlink.h"

#include <QSignalSpy>
#include <QTest>

class TestBoardLink final : public QObject
{
    Q_OBJECT

private slots:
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
        link.setBatchTest([batch] { return batch; });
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
};

QTEST_GUILESS_MAIN(TestBoardLink)
#include "tst_boardlink.moc"
