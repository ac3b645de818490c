/*
 * Runs UpdateTransfer against a local HTTP test server and checks which requests go out, what
 * arrives in the file or in memory, and which failure is reported. A typical test describes a
 * resource on the server, lets run() drive the transfer until finished arrives, and then compares
 * the request log with the expected ranges. Tests that must act in the middle of a transfer call
 * DownLoadFile() themselves. The server, the network manager and the temporary directory are
 * shared by all tests, so init() clears the request log and the target file before each one.
 */
#include "httptestserver.h"
#include "updatefixture.h"
#include "update/updatetransfer.h"

#include <QNetworkAccessManager>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;
using Failure = UpdateTransfer::Failure;

class TestUpdateTransfer final : public QObject
{
    Q_OBJECT

    QNetworkAccessManager m_manager;
    HttpTestServer m_server;
    QTemporaryDir m_dir;

    static QByteArray bytes(int size)
    {
        QByteArray b(size, '\0');
        // The i / 251 term keeps pieces from looking alike. i * 7 alone repeats every 256 bytes,
        // and 10240 is a multiple of 256, so a swapped or repeated piece would go unnoticed. With
        // the term, byte 0 is 0 and byte 10240 is 40.
        for (int i = 0; i < size; ++i)
            b[i] = char((i * 7 + i / 251) & 0xFF);
        return b;
    }

    // Short waits between tries; the time-out stays long enough for a busy machine
    // unless a test shortens it to see it fire.
    static UpdateTransfer::Limits quick(std::chrono::milliseconds timeout = 3000ms)
    {
        UpdateTransfer::Limits l;
        l.requestTimeout = timeout;
        l.retryStep = 10ms;
        l.retryMax = 30ms;
        // The first try counts as one of the three, as retriesEnd() checks against the number of
        // GET requests.
        l.attempts = 3;
        return l;
    }

    QString target() const { return m_dir.filePath(QStringLiteral("korvand.~tmp")); }

    // The GET requests the server saw, as "path range". HEAD requests are left out:
    // Qt may send one twice when a fresh connection opens.
    QList<QByteArray> gets() const
    {
        QList<QByteArray> out;
        for (const auto &r : m_server.requests()) {
            if (r.method == "GET")
                out << r.path + ' ' + r.range;
        }
        return out;
    }
    bool headFirst() const
    {
        // The log is tested for being empty first, because first() on an empty list is not
        // allowed.
        const auto requests = m_server.requests();
        return !requests.isEmpty() && requests.first().method == "HEAD";
    }

    // Runs one transfer to its end; its outcome.
    bool run(UpdateTransfer &t, const QString &path, const QString &local, qint64 expected = -1, qint64 max = -1)
    {
        // The spy must exist before the transfer starts. Its wait() counts emissions made after it
        // is called, so this relies on finished coming from the event loop and not from inside
        // DownLoadFile(). An expected or max of -1 leaves that check off.
        QSignalSpy finished(&t, &UpdateTransfer::finished);
        if (!t.DownLoadFile(QUrl(m_server.url(path)), local, expected, max))
            return false;
        // False can mean that the transfer did not start, did not end within 10 s, or ended in
        // failure. Tests that expect false therefore check failure() as well.
        if (!finished.wait(10000))
            return false;
        return finished.first().first().toBool();
    }

private slots:
    void initTestCase()
    {
        // If this fails, Qt Test skips the test functions, none of which could reach the server.
        QVERIFY(m_server.listen());
    }

    void init()
    {
        // gets() and headFirst() read the whole log, so requests left from an earlier test would
        // spoil their results.
        m_server.clearRequests();
        QFile::remove(target());
    }

    void fetchesInPiecesOf10240Bytes()
    {
        const QByteArray body = bytes(25000);
        m_server.setResource("/k", {body});
        UpdateTransfer t(&m_manager);
        QSignalSpy progress(&t, &UpdateTransfer::progress);
        QVERIFY(run(t, QStringLiteral("/k"), target(), 25000));
        QVERIFY(headFirst());
        // 25000 bytes make two pieces of 10240 and a rest of 4520. The last piece is asked for
        // with an open end.
        QCOMPARE(gets(), (QList<QByteArray>{"/k bytes=0-10239", "/k bytes=10240-20479", "/k bytes=20480-"}));
        QCOMPARE(UpdateFixture::readAll(target()), body);
        QCOMPARE(t.info().DownState, TsvDownState::dsOK);
        QCOMPARE(t.info().DownSize, 25000);
        QCOMPARE(t.info().DownPostion, 25000);
        // After the HEAD request and after each piece.
        QCOMPARE(progress.size(), 4);
        // Entry 0 belongs to the HEAD request, so entry 1 is the first piece.
        QCOMPARE(progress.at(1).at(0).toLongLong(), 10240);
        QCOMPARE(progress.last().at(0).toLongLong(), 25000);
        // One kept-alive connection carries every request.
        QSet<int> connections;
        for (const auto &r : m_server.requests())
            connections.insert(r.connection);
        QCOMPARE(connections.size(), 1);
    }

    void exactMultipleAndSinglePiece_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<QList<QByteArray>>("expected");
        QTest::newRow("one byte") << 1 << QList<QByteArray>{"bytes=0-"};
        QTest::newRow("just one piece") << 10240 << QList<QByteArray>{"bytes=0-"};
        // Sizes on the boundary guard against an off-by-one: 10240 bytes must not lead to a second
        // request, nor 20480 to a third one that starts past the end.
        QTest::newRow("two whole pieces") << 20480 << QList<QByteArray>{"bytes=0-10239", "bytes=10240-"};
    }
    void exactMultipleAndSinglePiece()
    {
        QFETCH(int, size);
        QFETCH(QList<QByteArray>, expected);
        m_server.setResource("/p", {bytes(size)});
        UpdateTransfer t(&m_manager);
        // With an empty local name the body is collected in memory and read from
        // info().DownStream.
        QVERIFY(run(t, QStringLiteral("/p"), QString()));
        QList<QByteArray> got;
        // Keeps the part after the blank, so "/p bytes=0-" becomes "bytes=0-".
        for (const QByteArray &r : gets())
            got << r.mid(r.indexOf(' ') + 1);
        QCOMPARE(got, expected);
        QCOMPARE(t.info().DownStream, bytes(size));
    }

    void followsRedirects()
    {
        m_server.setResource("/old", {{}, 302, "/new"});
        m_server.setResource("/new", {bytes(12000)});
        UpdateTransfer t(&m_manager);
        QVERIFY(run(t, QStringLiteral("/old"), target()));
        QCOMPARE(UpdateFixture::readAll(target()), bytes(12000));
        // The pieces come straight from where the HEAD request ended.
        QVERIFY(headFirst());
        QCOMPARE(gets(), (QList<QByteArray>{"/new bytes=0-10239", "/new bytes=10240-"}));
    }

    void refusalsEndAtOnce_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("404") << 404;
        QTest::newRow("403") << 403;
    }
    void refusalsEndAtOnce()
    {
        QFETCH(int, status);
        m_server.setResource("/gone", {{}, status});
        UpdateTransfer t(&m_manager);
        QVERIFY(!run(t, QStringLiteral("/gone"), target()));
        QCOMPARE(t.failure(), Failure::HttpStatus);
        QCOMPARE(t.httpStatus(), status);
        QCOMPARE(t.info().DownState, TsvDownState::dsError);
        QVERIFY(!QFile::exists(target()));
    }

    // A piece refused with 404 after the HEAD request is not retried either.
    void pieceRefusedIsNotRetried()
    {
        m_server.setResource("/half", {bytes(30000)});
        UpdateTransfer t(&m_manager);
        QSignalSpy finished(&t, &UpdateTransfer::finished);
        // The resource is swapped once the first piece is in, so the HEAD request and the first
        // GET succeed and the second GET meets the 404.
        connect(&t, &UpdateTransfer::progress, this, [this](qint64 pos) {
            if (pos == 10240)
                m_server.setResource("/half", {{}, 404});
        });
        t.setLimits(quick());
        QVERIFY(t.DownLoadFile(QUrl(m_server.url(QStringLiteral("/half"))), target()));
        QVERIFY(finished.wait(5000));
        QCOMPARE(t.failure(), Failure::HttpStatus);
        // One piece delivered and one refused. A retry would add a third request.
        QCOMPARE(gets().size(), 2);
        QVERIFY(!QFile::exists(target()));
    }

    void passingTroubleIsRetried()
    {
        HttpTestServer::Resource busy{bytes(15000)};
        // Two refusals leave the third and last allowed try to succeed. The next piece then needs
        // a single request.
        busy.failFirst = 2;
        m_server.setResource("/busy", busy);
        UpdateTransfer t(&m_manager);
        t.setLimits(quick());
        QVERIFY(run(t, QStringLiteral("/busy"), target()));
        QCOMPARE(UpdateFixture::readAll(target()), bytes(15000));
        QCOMPARE(gets(), (QList<QByteArray>{"/busy bytes=0-10239", "/busy bytes=0-10239", "/busy bytes=0-10239",
                                            "/busy bytes=10240-"}));
    }

    void retriesEnd()
    {
        HttpTestServer::Resource busy{bytes(15000)};
        // Far more failures than the three tries allowed, so the transfer has to give up by
        // itself. Unlike 404 and 403, the 503 sent here is worth retrying.
        busy.failFirst = 100;
        m_server.setResource("/down", busy);
        UpdateTransfer t(&m_manager);
        t.setLimits(quick());
        QVERIFY(!run(t, QStringLiteral("/down"), target()));
        QCOMPARE(t.failure(), Failure::HttpStatus);
        QCOMPARE(t.httpStatus(), 503);
        QCOMPARE(gets().size(), quick().attempts);
        QVERIFY(!QFile::exists(target()));
    }

    void silentServerTimesOut_data()
    {
        QTest::addColumn<bool>("midPiece");
        QTest::newRow("never answers") << false;
        QTest::newRow("stops inside a piece") << true;
    }
    void silentServerTimesOut()
    {
        QFETCH(bool, midPiece);
        HttpTestServer::Resource silent{bytes(25000)};
        if (midPiece)
            silent.stallAfter = 500;
        else
            silent.stall = true;
        m_server.setResource("/silent", silent);
        UpdateTransfer t(&m_manager);
        // Three silent tries of 1 s each end well within the 10 s that run() waits, so the
        // transfer's own time-out is what ends the test.
        t.setLimits(quick(1000ms));
        QVERIFY(!run(t, QStringLiteral("/silent"), target()));
        QCOMPARE(t.failure(), Failure::TimedOut);
        QVERIFY(!QFile::exists(target()));
        if (midPiece) {
            // The bytes that came are kept: each try asks for a piece from where they stopped.
            QCOMPARE(gets(), (QList<QByteArray>{"/silent bytes=0-10239", "/silent bytes=500-10739",
                                                "/silent bytes=1000-11239"}));
        }
    }

    void cancelLeavesNoFile()
    {
        HttpTestServer::Resource slow{bytes(40000)};
        slow.stallAfter = 100;
        m_server.setResource("/slow", slow);
        UpdateTransfer t(&m_manager);
        QSignalSpy finished(&t, &UpdateTransfer::finished);
        QVERIFY(t.DownLoadFile(QUrl(m_server.url(QStringLiteral("/slow"))), target()));
        QTRY_VERIFY(QFile::exists(target()));
        // Waits until the 100 bytes have arrived, so that cancel() strikes in the middle of a
        // piece with the file already written to.
        QTRY_COMPARE(t.info().DownPostion, 100);
        t.cancel();
        // No event loop runs between cancel() and these checks, so the file must be gone and the
        // state reset by the time cancel() returns.
        QVERIFY(!QFile::exists(target()));
        QCOMPARE(t.info().DownState, TsvDownState::dsNone);
        QVERIFY(finished.isEmpty());
        // A new transfer can start at once.
        m_server.setResource("/slow", {bytes(40000)});
        QVERIFY(run(t, QStringLiteral("/slow"), target()));
        QCOMPARE(UpdateFixture::readAll(target()), bytes(40000));
    }

    void sizesOutsideTheLimits_data()
    {
        QTest::addColumn<qint64>("expected");
        QTest::addColumn<qint64>("max");
        QTest::addColumn<Failure>("failure");
        // Both limits miss the real 20000 bytes by a single byte: one above for the expected size,
        // one below for the maximum.
        QTest::newRow("not the size the list names") << qint64(20001) << qint64(-1) << Failure::SizeMismatch;
        QTest::newRow("more than allowed in memory") << qint64(-1) << qint64(19999) << Failure::TooLarge;
    }
    void sizesOutsideTheLimits()
    {
        QFETCH(qint64, expected);
        QFETCH(qint64, max);
        QFETCH(Failure, failure);
        m_server.setResource("/big", {bytes(20000)});
        UpdateTransfer t(&m_manager);
        QVERIFY(!run(t, QStringLiteral("/big"), target(), expected, max));
        QCOMPARE(t.failure(), failure);
        // Refused from the HEAD answer: not one byte was fetched.
        QVERIFY(gets().isEmpty());
        QVERIFY(!QFile::exists(target()));
    }

    void serverIgnoringRanges()
    {
        HttpTestServer::Resource whole{bytes(25000)};
        whole.ignoreRange = true;
        m_server.setResource("/whole", whole);
        UpdateTransfer t(&m_manager);
        QVERIFY(run(t, QStringLiteral("/whole"), target()));
        QCOMPARE(UpdateFixture::readAll(target()), bytes(25000));
        // The first ranged GET is answered with the whole body. It has to be taken as complete,
        // where a server that honours ranges would see three requests.
        QCOMPARE(gets().size(), 1);
    }

    void emptyFileIsAFailure()
    {
        m_server.setResource("/empty", {QByteArray()});
        UpdateTransfer t(&m_manager);
        QVERIFY(!run(t, QStringLiteral("/empty"), target()));
        // A length of zero counts as no length, so an empty body does not pass for a finished
        // download.
        QCOMPARE(t.failure(), Failure::NoLength);
    }

    // Whatever lies at the temporary name goes; a link there is never written through.
    void replacesAnythingAtTheTemporaryName()
    {
        const QString victim = m_dir.filePath(QStringLiteral("victim"));
        QVERIFY(UpdateFixture::writeAll(victim, "keep me"));
        QVERIFY(QFile::link(victim, target()));
        m_server.setResource("/k", {bytes(3000)});
        UpdateTransfer t(&m_manager);
        QVERIFY(run(t, QStringLiteral("/k"), target()));
        // The name must now hold a plain file of its own. Together with the unchanged victim
        // below, this shows that the link was replaced and not followed.
        QVERIFY(!QFileInfo(target()).isSymLink());
        QCOMPARE(UpdateFixture::readAll(target()), bytes(3000));
        QCOMPARE(UpdateFixture::readAll(victim), QByteArray("keep me"));
    }

    void refusesASecondTransferWhileOneRuns()
    {
        HttpTestServer::Resource silent{bytes(100)};
        silent.stall = true;
        m_server.setResource("/wait", silent);
        UpdateTransfer t(&m_manager);
        QVERIFY(t.DownLoadFile(QUrl(m_server.url(QStringLiteral("/wait"))), QString()));
        QVERIFY(!t.DownLoadFile(QUrl(m_server.url(QStringLiteral("/k"))), QString()));
        // The refused call must leave the state of the running transfer alone, so the address is
        // still the first one.
        QCOMPARE(t.info().RemoteURL, m_server.url(QStringLiteral("/wait")));
        t.cancel();
    }
};

// QNetworkAccessManager and QSignalSpy::wait() need an event loop, so a core application is
// created, without any GUI.
QTEST_GUILESS_MAIN(TestUpdateTransfer)
#include "tst_updatetransfer.moc"
