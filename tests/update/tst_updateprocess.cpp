/*
 * Takes UpdateProcess through check, download, verification, install and start, with real files in
 * a temporary program folder. A test publishes a signed list, start() builds a Run and begins the
 * check, and settled() waits for its outcome before the test goes on. The callbacks in the config
 * replace the writability check and the program start, and in one test the renaming, so failures
 * can be brought about and no program really starts. The server and key are shared by all tests,
 * while init() clears the request log and puts the new program back.
 */
#include "httptestserver.h"
#include "updatefixture.h"
#include "update/updateprocess.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

using namespace std::chrono_literals;
using namespace UpdateFixture;

// Lets the state travel in a QVariant, which is how the data table of versions() hands it over.
Q_DECLARE_METATYPE(TsvUpdateState)

// The whole update without a window, against a real HTTP server on loopback and a
// folder holding a stand-in for the program.
class TestUpdateProcess final : public QObject
{
    Q_OBJECT

    HttpTestServer m_server;
    const SigningKey m_key = SigningKey::generate();
    // The length is 25005 bytes: two full parts of 10240 and a last one of 4525, so a download
    // takes three range requests.
    const QByteArray m_newProgram = QByteArray(25000, 'N') + "#!new";

    struct Started
    {
        QString program;
        QStringList arguments;
    };

    // The callbacks keep this object's address, so it stays on the heap. Members are destroyed
    // from the last to the first: the spy and the process go before the folder, flags and list of
    // starts that the process may still use.
    struct Run
    {
        ProgramFolder folder;
        QList<Started> started;
        bool startWorks = true;
        bool writable = true;
        std::unique_ptr<UpdateProcess> process;
        std::unique_ptr<QSignalSpy> readyToRestart;
    };

    // Serves a list offering version with the given files, signed by the test key.
    QByteArray publish(const QString &version, const QList<FileEntry> &files, const QByteArray &signWith = {})
    {
        const QByteArray list = updateList(version, QStringLiteral("What is new:\nfaster downloads"), files);
        m_server.setResource("/down/Update.ini", {list});
        // A text given in signWith is signed in place of the list, which makes a genuine signature
        // that does not fit what is served.
        m_server.setResource("/down/Update.ini.sig", {m_key.sign(signWith.isEmpty() ? list : signWith)});
        return list;
    }

    FileEntry newProgramEntry() const
    {
        return FileEntry{m_server.url(QStringLiteral("/down/korvand-new")), m_newProgram};
    }

    std::unique_ptr<Run> start(const QString &ownVersion = QStringLiteral("9.5.0.0"), UpdateProcess::Config config = {})
    {
        auto run = std::make_unique<Run>();
        Run *r = run.get();
        // Only an empty address or key is filled in, so a test can pass a wrong one and have it
        // kept. The version, program and limits are set here in any case.
        if (config.listUrl.isEmpty())
            config.listUrl = QUrl(m_server.url(QStringLiteral("/down/Update.ini")));
        if (config.publicKey.isEmpty())
            config.publicKey = m_key.publicKeyText();
        config.ownVersion = ownVersion;
        config.executable = r->folder.executable;
        // The folder name with a space shows that arguments are handed on as a list and are not
        // split again.
        config.arguments = {QStringLiteral("--config-dir"), QStringLiteral("/tmp/x y"), QStringLiteral("a.kvx")};
        config.limits.requestTimeout = 5000ms;
        // Short pauses between retries let a failing download give up well within the tests'
        // waiting times.
        config.limits.retryStep = 10ms;
        // Both callbacks read the Run when they are called, so a test may change writable or
        // startWorks after start() has returned.
        config.folderWritable = [r](const QString &) { return r->writable; };
        config.startProgram = [r](const QString &program, const QStringList &arguments) {
            r->started.append({program, arguments});
            return r->startWorks;
        };
        r->process = std::make_unique<UpdateProcess>(config);
        // The spy is attached before the check begins, so no signal can be missed. The Run is
        // returned with the check still under way.
        r->readyToRestart = std::make_unique<QSignalSpy>(r->process.get(), &UpdateProcess::readyToRestart);
        r->process->CheckUpdate();
        return run;
    }

    // Not being busy is not enough: a process in usVerify still has its outcome ahead. Returns
    // false if nothing is settled within 10 seconds.
    static bool settled(UpdateProcess *p)
    {
        return QTest::qWaitFor([p] { return !p->busy() && p->state() != TsvUpdateState::usVerify; }, 10000);
    }

    // The requests for the new program: every HEAD and GET, as "method range".
    QList<QByteArray> fileRequests() const
    {
        // Requests are kept in order of arrival. One without a range still gets the blank, which
        // is why a HEAD is compared as "HEAD " below.
        QList<QByteArray> out;
        for (const auto &r : m_server.requests()) {
            if (r.path == "/down/korvand-new")
                out << r.method + ' ' + r.range;
        }
        return out;
    }
    // Only its GETs (Qt may send a HEAD request twice on a fresh connection).
    QList<QByteArray> fileGets() const
    {
        QList<QByteArray> out;
        for (const QByteArray &r : fileRequests()) {
            // Cutting off the four characters of "GET " leaves just the range.
            if (r.startsWith("GET "))
                out << r.mid(4);
        }
        return out;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_server.listen());
    }

    void init()
    {
        // Tests that expect no request for the program rely on a log holding nothing from the test
        // before.
        m_server.clearRequests();
        m_server.setResource("/down/korvand-new", {m_newProgram});
    }

    void versions_data()
    {
        QTest::addColumn<QString>("offered");
        QTest::addColumn<TsvUpdateState>("state");
        QTest::addColumn<QString>("hint");
        const QString latest = QStringLiteral("TsvFormUpdate.Itisthelatestversion");
        QTest::newRow("same") << "9.5.0.0" << TsvUpdateState::usUpdateOK << latest;
        // Parts are compared from the left: 4 is less than 5, so the larger 99.99 behind it no
        // longer counts.
        QTest::newRow("older") << "9.4.99.99" << TsvUpdateState::usUpdateOK << latest;
        QTest::newRow("no version") << "" << TsvUpdateState::usUpdateOK << latest;
        QTest::newRow("newer build") << "9.5.0.1" << TsvUpdateState::usInfo << "TsvFormUpdate.Upgrade";
        // Parts compare as numbers, since as text "10" would sort before "9".
        QTest::newRow("newer major") << "10.0" << TsvUpdateState::usInfo << "TsvFormUpdate.Upgrade";
        // A part that is not a number does not spoil the comparison: this version still counts as
        // newer than 9.5.0.0.
        QTest::newRow("word part") << "9.5.x.1" << TsvUpdateState::usInfo << "TsvFormUpdate.Upgrade";
    }
    void versions()
    {
        QFETCH(QString, offered);
        QFETCH(TsvUpdateState, state);
        QFETCH(QString, hint);
        publish(offered, {newProgramEntry()});
        auto run = start();
        QVERIFY(settled(run->process.get()));
        QCOMPARE(run->process->state(), state);
        QCOMPARE(run->process->hintKey(), hint);
        // Of the states in this table, only usInfo means there is something to upgrade to.
        QCOMPARE(run->process->NewUpgrade(), state == TsvUpdateState::usInfo);
        if (state == TsvUpdateState::usInfo)
            QCOMPARE(run->process->updateInfo().UpdateMsg, QStringLiteral("What is new:\nfaster downloads"));
        // Only the list and its signature were fetched.
        QVERIFY(fileRequests().isEmpty());
        QCOMPARE(run->folder.entries(), QStringList{QStringLiteral("korvand")});
    }

    void newerVersionIsInstalledAndStarted()
    {
        publish(QStringLiteral("9.5.0.1"), {newProgramEntry()});
        auto run = start();
        UpdateProcess *p = run->process.get();
        QVERIFY(settled(p));
        QCOMPARE(p->state(), TsvUpdateState::usInfo);
        // Connected after the check has settled, so the signals and states collected are those of
        // the download and install alone.
        QSignalSpy progress(p, &UpdateProcess::progress);
        QList<TsvUpdateState> states;
        connect(p, &UpdateProcess::changed, this, [&] { states << p->state(); });
        p->StartDownload();
        QTRY_COMPARE_WITH_TIMEOUT(p->state(), TsvUpdateState::usUpdateOK, 10000);
        QCOMPARE(p->hintKey(), QStringLiteral("TsvFormUpdate.Installed"));
        QCOMPARE(states, (QList<TsvUpdateState>{TsvUpdateState::usDown, TsvUpdateState::usVerify,
                                                TsvUpdateState::usUpdate, TsvUpdateState::usUpdateOK}));
        // value(0) gives an empty array when nothing was requested, so the comparison fails
        // instead of reading past the end.
        QCOMPARE(fileRequests().value(0), QByteArray("HEAD "));
        // Each full part covers 10240 bytes with both ends included; the last range has no end and
        // runs up to byte 25004.
        QCOMPARE(fileGets(), (QList<QByteArray>{"bytes=0-10239", "bytes=10240-20479", "bytes=20480-"}));
        // One signal at the start and one after each of the three parts.
        QCOMPARE(progress.size(), 4);

        // The new program under the old name, the old one as ".~bak", no ".~tmp".
        const ProgramFolder &f = run->folder;
        QCOMPARE(f.entries(), (QStringList{QStringLiteral("korvand"), QStringLiteral("korvand.~bak")}));
        QCOMPARE(readAll(f.executable), m_newProgram);
        QCOMPARE(readAll(f.executable + QStringLiteral(".~bak")), f.oldProgram);
        // A newly written file is normally not executable, so the install has to see to the
        // permissions, including those for other users.
        QVERIFY(QFileInfo(f.executable).isExecutable());
        QVERIFY(QFile::permissions(f.executable) & QFileDevice::ExeOther);

        // Installed, the new program waits for the window to settle its close; only
        // then does it start, with the same arguments.
        QCOMPARE(run->readyToRestart->size(), 1);
        QVERIFY(run->started.isEmpty());
        QVERIFY(p->restartOffered());
        QVERIFY(p->startNewProgram());
        QCOMPARE(p->hintKey(), QStringLiteral("TsvFormUpdate.UpgradeSuccess"));
        QVERIFY(!p->restartOffered());
        QCOMPARE(run->started.size(), 1);
        QCOMPARE(run->started[0].program, f.executable);
        QCOMPARE(run->started[0].arguments, (QStringList{QStringLiteral("--config-dir"), QStringLiteral("/tmp/x y"),
                                                         QStringLiteral("a.kvx")}));
        QVERIFY(!p->startNewProgram()); // once
    }

    void failedDownloadIsRetriedFromTheStart()
    {
        publish(QStringLiteral("9.5.0.1"), {newProgramEntry()});
        m_server.setResource("/down/korvand-new", {{}, 404});
        auto run = start();
        UpdateProcess *p = run->process.get();
        QVERIFY(settled(p));
        p->StartDownload();
        QTRY_VERIFY(p->retryOffered());
        // A failed download has no state of its own: the process stays in usDown, and
        // retryOffered() and the hint tell it apart from a running one.
        QCOMPARE(p->state(), TsvUpdateState::usDown);
        QCOMPARE(p->hintKey(), QStringLiteral("TsvFormUpdate.DownloadFailed"));
        QCOMPARE(run->folder.entries(), QStringList{QStringLiteral("korvand")});

        m_server.setResource("/down/korvand-new", {m_newProgram});
        // Forgets the failed attempts, so the first GET found below belongs to the retry. It
        // begins at byte 0, so nothing is resumed.
        m_server.clearRequests();
        p->RetryDownload();
        QVERIFY(!p->retryOffered());
        QTRY_COMPARE_WITH_TIMEOUT(p->state(), TsvUpdateState::usUpdateOK, 10000);
        QCOMPARE(fileGets().value(0), QByteArray("bytes=0-10239"));
        QCOMPARE(readAll(run->folder.executable), m_newProgram);
    }

    // Whatever differs from the signed list is refused, and the program stays as it was.
    void tamperedFileIsRefused_data()
    {
        QTest::addColumn<QByteArray>("served");
        QTest::addColumn<QString>("hint");
        QByteArray sameSize = m_newProgram;
        // The length stays right and only one byte in the second part differs, so the hash alone
        // can give it away.
        sameSize[12345] = 'X';
        QTest::newRow("one byte changed") << sameSize << "TsvFormUpdate.FileRejected";
        // Here the length already disagrees with the 25005 bytes of the signed list: 25010 are
        // served in this row and 20000 in the next. Both end as a failed download rather than a
        // rejected file.
        QTest::newRow("longer") << m_newProgram + "virus" << "TsvFormUpdate.DownloadFailed";
        QTest::newRow("shorter") << m_newProgram.left(20000) << "TsvFormUpdate.DownloadFailed";
    }
    void tamperedFileIsRefused()
    {
        QFETCH(QByteArray, served);
        QFETCH(QString, hint);
        publish(QStringLiteral("9.5.0.1"), {newProgramEntry()});
        m_server.setResource("/down/korvand-new", {served});
        auto run = start();
        UpdateProcess *p = run->process.get();
        QVERIFY(settled(p));
        p->StartDownload();
        QTRY_VERIFY_WITH_TIMEOUT(p->retryOffered(), 10000);
        QCOMPARE(p->state(), TsvUpdateState::usDown);
        QCOMPARE(p->hintKey(), hint);
        QCOMPARE(run->folder.entries(), QStringList{QStringLiteral("korvand")});
        QCOMPARE(readAll(run->folder.executable), run->folder.oldProgram);
        QVERIFY(run->started.isEmpty());
    }

    void badSignatureIsRefused_data()
    {
        QTest::addColumn<int>("how");
        // The number selects what is spoiled in the test body; everything else about the list
        // stays valid.
        QTest::newRow("list changed after signing") << 0;
        QTest::newRow("signed by another key") << 1;
        QTest::newRow("no signature served") << 2;
        QTest::newRow("public key setting broken") << 3;
    }
    void badSignatureIsRefused()
    {
        QFETCH(int, how);
        // A harmless list for the running version. In case 0 its signature, made with the right
        // key, is served beside the list for 99.0.
        const QByteArray honest = updateList(QStringLiteral("9.5.0.0"), QString(), {});
        const QByteArray list = publish(QStringLiteral("99.0"), {newProgramEntry()}, how == 0 ? honest : QByteArray());
        // The right text signed with a key made on the spot, which does not match the public key
        // in the config.
        if (how == 1)
            m_server.setResource("/down/Update.ini.sig", {SigningKey::generate().sign(list)});
        if (how == 2)
            m_server.removeResource("/down/Update.ini.sig");
        UpdateProcess::Config config;
        // The text is not empty, so start() keeps it instead of filling in the test key.
        if (how == 3)
            config.publicKey = QStringLiteral("not a key");
        auto run = start(QStringLiteral("9.5.0.0"), config);
        UpdateProcess *p = run->process.get();
        QVERIFY(settled(p));
        QCOMPARE(p->state(), TsvUpdateState::usCheck);
        QVERIFY(p->retryOffered());
        // A signature that cannot be fetched is a failed check. One that is there but does not
        // verify, or a key that cannot be read, is reported as a list not signed.
        QCOMPARE(p->hintKey(), how == 2 ? QStringLiteral("TsvFormUpdate.CheckFailed")
                                        : QStringLiteral("TsvFormUpdate.ListNotSigned"));
        QVERIFY(!p->NewUpgrade());
        // Upgrade has nothing to start from.
        p->StartDownload();
        QVERIFY(!p->busy());
        QVERIFY(fileRequests().isEmpty());
        QCOMPARE(run->folder.entries(), QStringList{QStringLiteral("korvand")});
    }

    // A list that cannot be fetched is a failed check, not a failed download, and
    // the reason comes with it.
    void listFetchFailureOffersRetry_data()
    {
        QTest::addColumn<bool>("serverThere");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no list on the server") << true << "Not Found";
        QTest::newRow("no server to reach") << false << "refused";
    }
    void listFetchFailureOffersRetry()
    {
        QFETCH(bool, serverThere);
        QFETCH(QString, reason);
        m_server.removeResource("/down/Update.ini");
        UpdateProcess::Config config;
        // The block ends before start() is called, so the port is free again by then and the
        // connection is refused at once instead of running into the timeout.
        if (!serverThere) {
            QTcpServer closed; // a port nobody listens on once this is gone
            QVERIFY(closed.listen(QHostAddress::LocalHost));
            config.listUrl = QUrl(QStringLiteral("http://127.0.0.1:%1/down/Update.ini").arg(closed.serverPort()));
        }
        auto run = start(QStringLiteral("9.5.0.0"), config);
        UpdateProcess *p = run->process.get();
        QVERIFY(settled(p));
        QCOMPARE(p->state(), TsvUpdateState::usCheck);
        QCOMPARE(p->hintKey(), QStringLiteral("TsvFormUpdate.CheckFailed"));
        // The wording comes from the network layer, so only a part of it is looked for, in either
        // letter case.
        QVERIFY2(p->detail().contains(reason, Qt::CaseInsensitive), qPrintable(p->detail()));
        QVERIFY(p->retryOffered());
        // Without a server there is nothing to recover from. The other row goes on to show that
        // the same process can check again after a failure.
        if (!serverThere)
            return;
        publish(QStringLiteral("9.5.0.0"), {});
        p->CheckUpdate();
        QVERIFY(settled(p));
        QCOMPARE(p->state(), TsvUpdateState::usUpdateOK);
    }

    void unusableFileEntries_data()
    {
        QTest::addColumn<QList<FileEntry>>("files");
        QTest::newRow("no file at all") << QList<FileEntry>{};
        // Only web addresses are accepted for a download, so neither a local path nor ftp is
        // opened even though the list is signed.
        QTest::newRow("a local file") << QList<FileEntry>{{QStringLiteral("file:///etc/passwd"), "x"}};
        QTest::newRow("another scheme") << QList<FileEntry>{{QStringLiteral("ftp://127.0.0.1/k"), "x"}};
    }
    void unusableFileEntries()
    {
        QFETCH(QList<FileEntry>, files);
        publish(QStringLiteral("9.5.0.1"), files);
        auto run = start();
        UpdateProcess *p = run->process.get();
        QVERIFY(settled(p));
        // The check looks at the version only, so an entry that cannot be used shows up no earlier
        // than the download.
        QCOMPARE(p->state(), TsvUpdateState::usInfo);
        p->StartDownload();
        // No waiting here: the entry is refused inside StartDownload(), before anything is
        // requested.
        QCOMPARE(p->state(), TsvUpdateState::usDown);
        QCOMPARE(p->hintKey(), QStringLiteral("TsvFormUpdate.DownloadFailed"));
        QVERIFY(p->retryOffered());
        QCOMPARE(run->folder.entries(), QStringList{QStringLiteral("korvand")});
    }

    void packageManagedCopyIsNotDownloaded()
    {
        publish(QStringLiteral("9.5.0.1"), {newProgramEntry()});
        auto run = start();
        run->writable = false; // asked once the list is in
        UpdateProcess *p = run->process.get();
        QVERIFY(settled(p));
        QCOMPARE(p->state(), TsvUpdateState::usPackaged);
        QCOMPARE(p->hintKey(), QStringLiteral("TsvFormUpdate.PackageManaged"));
        // A newer version is still reported for a packaged copy, but StartDownload() leaves the
        // state alone and requests nothing.
        QVERIFY(p->NewUpgrade());
        p->StartDownload();
        QCOMPARE(p->state(), TsvUpdateState::usPackaged);
        QVERIFY(fileRequests().isEmpty());
    }

    // The new file cannot take the program's name: the old one goes back, and the
    // running program is not restarted.
    void failedSwapPutsTheProgramBack()
    {
        publish(QStringLiteral("9.5.0.1"), {newProgramEntry()});
        UpdateProcess::Config config;
        // Only moving the ".~tmp" file into place fails. Other renames are really carried out, so
        // the old program is truly set aside and brought back. The returned text is the error that
        // detail() shows later.
        config.rename = [](const QString &from, const QString &to) {
            if (from.endsWith(QStringLiteral(".~tmp")))
                return QStringLiteral("%1: Read-only file system").arg(to);
            return UpdateInstaller::renameFile(from, to);
        };
        auto run = start(QStringLiteral("9.5.0.0"), config);
        UpdateProcess *p = run->process.get();
        QVERIFY(settled(p));
        p->StartDownload();
        QTRY_COMPARE_WITH_TIMEOUT(p->state(), TsvUpdateState::usInstallFailed, 10000);
        QCOMPARE(p->hintKey(), QStringLiteral("TsvFormUpdate.InstallFailed"));
        QVERIFY(p->detail().contains(QStringLiteral("Read-only file system")));
        // The single entry shows that both the ".~tmp" file and the ".~bak" copy are gone again.
        QCOMPARE(run->folder.entries(), QStringList{QStringLiteral("korvand")});
        QCOMPARE(readAll(run->folder.executable), run->folder.oldProgram);
        QVERIFY(run->started.isEmpty());
        QCOMPARE(run->readyToRestart->size(), 0);
        // Without an installed version there is nothing to start, so the call returns false and
        // the callback is not reached.
        QVERIFY(!p->startNewProgram());
    }

    void programThatDoesNotStartIsReported()
    {
        publish(QStringLiteral("9.5.0.1"), {newProgramEntry()});
        auto run = start();
        run->startWorks = false;
        UpdateProcess *p = run->process.get();
        QVERIFY(settled(p));
        p->StartDownload();
        QTRY_COMPARE_WITH_TIMEOUT(p->state(), TsvUpdateState::usUpdateOK, 10000);
        // The start fails after the install is complete, so the new program stays in place and
        // only the hint changes.
        QVERIFY(!p->startNewProgram());
        QCOMPARE(p->hintKey(), QStringLiteral("TsvFormUpdate.RestartFailed"));
        QCOMPARE(readAll(run->folder.executable), m_newProgram);
        QVERIFY(p->restartOffered()); // the Restart button tries again
    }

    void cancelMidTransferLeavesNoFile()
    {
        publish(QStringLiteral("9.5.0.1"), {newProgramEntry()});
        HttpTestServer::Resource slow{m_newProgram};
        // The stall lies inside the first part, so the transfer hangs with data already written
        // and cannot finish before it is cancelled.
        slow.stallAfter = 2000;
        m_server.setResource("/down/korvand-new", slow);
        auto run = start();
        UpdateProcess *p = run->process.get();
        QVERIFY(settled(p));
        p->StartDownload();
        // Waiting for exactly 2000 bytes makes sure that all the server will send has arrived and
        // the transfer is still open.
        QTRY_COMPARE(p->downloadInfo().DownPostion, 2000);
        QVERIFY(QFile::exists(run->folder.executable + QStringLiteral(".~tmp")));
        p->cancel();
        // cancel() removes the file before it returns. Destroying the process afterwards must not
        // bring anything back.
        QCOMPARE(run->folder.entries(), QStringList{QStringLiteral("korvand")});
        run->process.reset();
        QCOMPARE(run->folder.entries(), QStringList{QStringLiteral("korvand")});
    }

    void onlyTheFirstFileReplacesTheProgram()
    {
        // The second entry is valid and really served, so being left out cannot be due to a failed
        // download.
        const FileEntry second{m_server.url(QStringLiteral("/down/other")), QByteArray("other")};
        m_server.setResource("/down/other", {second.content});
        publish(QStringLiteral("9.5.0.1"), {newProgramEntry(), second});
        auto run = start();
        UpdateProcess *p = run->process.get();
        QVERIFY(settled(p));
        p->StartDownload();
        QTRY_COMPARE_WITH_TIMEOUT(p->state(), TsvUpdateState::usUpdateOK, 10000);
        QCOMPARE(readAll(run->folder.executable), m_newProgram);
        // If the second file had been swapped in as well, ".~bak" would hold the first new program
        // instead of the old one.
        QCOMPARE(readAll(run->folder.executable + QStringLiteral(".~bak")), run->folder.oldProgram);
    }
};

// The network needs an application object with an event loop, but no window, so the tests also run
// without a display.
QTEST_GUILESS_MAIN(TestUpdateProcess)
#include "tst_updateprocess.moc"
