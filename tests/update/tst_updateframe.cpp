/*
 * Shows the update frame over a layer window and follows it from the check through download and
 * install to the restart, reading its pages, labels and buttons. Each test publishes a list on the
 * shared loopback server and then opens a Session, whose callbacks count restart requests and
 * program starts instead of carrying them out. The list and its signature must be published before
 * the frame opens, because opening starts the check. Only one frame can be open at a time, so
 * init() waits for the previous one to go.
 */
#include "support/layerwindow.h"
#include "httptestserver.h"
#include "updatefixture.h"
#include "update/aniindicator.h"
#include "update/tsvformupdate.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

using namespace std::chrono_literals;
using namespace UpdateFixture;

// The update frame over a window, against a real HTTP server on loopback.
class TestUpdateFrame final : public QObject
{
    Q_OBJECT

    HttpTestServer m_server;
    const SigningKey m_key = SigningKey::generate();
    // The size needs several download steps and is no whole number of KB, so the progress texts
    // show both the steps and the rounding.
    const QByteArray m_newProgram = QByteArray(25000, 'N');

    // The host callbacks keep this object's address, so it lives on the heap and must not move
    // while the frame can call them. The frame is only watched: the QPointer turns null when it is
    // destroyed.
    struct Session
    {
        LayerWindow window;
        ProgramFolder folder;
        int restarts = 0; // restarts the frame asked the window for
        int started = 0;  // programs started
        std::function<bool()> startNew; // what the window runs once its close is settled
        bool writable = true;
        QPointer<TsvFormUpdate> frame;
    };

    // With signedRight false the signature is made over the list plus one space. It is a genuine
    // signature by the right key, but not for the bytes that are served.
    void publish(const QString &version, bool signedRight = true)
    {
        const QByteArray list = updateList(version, QStringLiteral("1. Faster\n2. Safer"),
                                           {{m_server.url(QStringLiteral("/k")), m_newProgram}});
        m_server.setResource("/Update.ini", {list});
        m_server.setResource("/Update.ini.sig", {m_key.sign(signedRight ? list : list + ' ')});
    }

    std::unique_ptr<Session> open(const QString &language = QStringLiteral("English"), bool visible = true)
    {
        auto s = std::make_unique<Session>();
        Session *raw = s.get();
        TsvFormUpdate::Host host;
        host.language = language;
        host.config.listUrl = QUrl(m_server.url(QStringLiteral("/Update.ini")));
        host.config.publicKey = m_key.publicKeyText();
        host.config.ownVersion = QStringLiteral("9.5.0.0");
        host.config.executable = s->folder.executable;
        host.config.limits.requestTimeout = 5000ms;
        // Reads the flag when asked, not when the host is set up, so a test can still change it
        // after open() has returned.
        host.config.folderWritable = [raw](const QString &) { return raw->writable; };
        host.config.startProgram = [raw](const QString &, const QStringList &) {
            ++raw->started;
            return true;
        };
        // Keeps the start function instead of calling it, like a window whose close is not settled
        // yet. The test later calls it in the window's place.
        host.restart = [raw](const std::function<bool()> &startNew) {
            ++raw->restarts;
            raw->startNew = startNew;
        };
        // The frame is null when ShowUpdate turns the request down because another frame is open.
        s->frame = ShowUpdate(s->window.layer, std::move(host), visible);
        return s;
    }

    static QWidget *currentPage(TsvFormUpdate *f) { return f->tabControl()->currentWidget(); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_server.listen());
    }

    void init()
    {
        // A frame left by the previous test goes away only as the event loop runs, and until then
        // a new request would be dropped.
        QTRY_VERIFY(!TsvFormUpdate::CurrentUpdateFrame());
        // Some tests replace this resource with a 404 or a stalling one, so the good file is put
        // back for the next test.
        m_server.setResource("/k", {m_newProgram});
    }

    void latestVersion()
    {
        publish(QStringLiteral("9.5.0.0"));
        auto s = open();
        TsvFormUpdate *f = s->frame;
        QVERIFY(f && f->isVisible());
        // These checks come before the event loop runs again, so the reply cannot be in yet and
        // the frame must still show the running check.
        QCOMPARE(currentPage(f)->objectName(), QStringLiteral("TabItemCheck"));
        QCOMPARE(f->checkHint()->text(), QStringLiteral("Check Upgrade"));
        QVERIFY(f->indicator()->animating());
        QVERIFY(f->updateButton()->isHidden());

        QTRY_COMPARE(currentPage(f)->objectName(), QStringLiteral("TabItemFinish"));
        QCOMPARE(f->finishHint()->text(), QStringLiteral("It is the latest version"));
        QVERIFY(!f->indicator()->animating());
        QVERIFY(f->updateButton()->isHidden());
        QVERIFY(f->closeButton()->isEnabled());

        // A second request while it is open is dropped.
        QVERIFY(!open()->frame);
        f->closeButton()->click();
        QTRY_VERIFY(!s->frame);
    }

    void newerVersionFromNotesToRestart()
    {
        publish(QStringLiteral("9.5.0.1"));
        auto s = open();
        TsvFormUpdate *f = s->frame;
        QTRY_COMPARE(currentPage(f)->objectName(), QStringLiteral("TabItemInfo"));
        QCOMPARE(f->memo()->toPlainText(), QStringLiteral("1. Faster\n2. Safer"));
        QVERIFY(f->memo()->isReadOnly());
        QVERIFY(f->updateButton()->isVisible());
        QCOMPARE(f->updateButton()->text(), QStringLiteral("Upgrade"));
        QVERIFY(f->infoHint()->isHidden());

        QStringList bytes;
        // The label is read on each progress signal, so the frame must already have updated it
        // when this later connection runs.
        connect(f->process(), &UpdateProcess::progress, this, [&] { bytes << f->downBytes()->text(); });
        f->updateButton()->click();
        QCOMPARE(currentPage(f)->objectName(), QStringLiteral("TabItemDown"));
        QCOMPARE(f->downFile()->text(), QStringLiteral("Download ..."));
        QVERIFY(f->updateButton()->isHidden());
        QTRY_COMPARE_WITH_TIMEOUT(s->restarts, 1, 10000);
        // Bytes are divided by 1024 and cut, not rounded: 10240 gives 10, 20480 gives 20, and
        // 25000 gives 24 (24.4). The first text comes before any data, the others after each of
        // the three parts.
        QCOMPARE(bytes, (QStringList{QStringLiteral("0 KB / 24 KB"), QStringLiteral("10 KB / 24 KB"),
                                     QStringLiteral("20 KB / 24 KB"), QStringLiteral("24 KB / 24 KB")}));
        QCOMPARE(f->progressBar()->value(), 100);
        QCOMPARE(currentPage(f)->objectName(), QStringLiteral("TabItemFinish"));
        QCOMPARE(readAll(s->folder.executable), m_newProgram);
        // Nothing starts before the window has settled its close; kept work (Cancel)
        // leaves the new version installed and a button to restart later.
        QCOMPARE(s->started, 0);
        QCOMPARE(f->finishHint()->text(), QStringLiteral("The new version is installed; it runs once KORVAND restarts."));
        QVERIFY(f->updateButton()->isVisible());
        QCOMPARE(f->updateButton()->text(), QStringLiteral("Restart"));
        QVERIFY(f->closeButton()->isEnabled());
        // The Restart button asks the window again and starts nothing itself: the requests go from
        // 1 to 2 while the started count stays 0.
        f->updateButton()->click();
        QCOMPARE(s->restarts, 2);
        QCOMPARE(s->started, 0);
        // Plays the window whose close is now settled. Only this call starts the program, and the
        // frame then reports success and takes the button away.
        QVERIFY(s->startNew());
        QCOMPARE(s->started, 1);
        QCOMPARE(f->finishHint()->text(), QStringLiteral("Upgrade Success"));
        QVERIFY(f->updateButton()->isHidden());
    }

    void failedDownloadOffersRetry()
    {
        publish(QStringLiteral("9.5.0.1"));
        // The list itself stays good, so the check passes and the failure comes only once the
        // download is asked for.
        m_server.setResource("/k", {{}, 404});
        auto s = open();
        TsvFormUpdate *f = s->frame;
        QTRY_VERIFY(f->updateButton()->isVisible());
        f->updateButton()->click();
        QTRY_COMPARE(f->downFile()->text(), QStringLiteral("Download Failed"));
        QVERIFY(f->updateButton()->isVisible());
        QCOMPARE(f->updateButton()->text(), QStringLiteral("Retry"));
        QVERIFY(!f->detail()->text().isEmpty());

        // The same button now retries. The page must be back to downloading as soon as the click
        // returns, before any reply arrives.
        m_server.setResource("/k", {m_newProgram});
        f->updateButton()->click();
        QCOMPARE(f->downFile()->text(), QStringLiteral("Download ..."));
        QVERIFY(f->updateButton()->isHidden());
        QTRY_COMPARE_WITH_TIMEOUT(s->restarts, 1, 10000);
    }

    void closingMidTransferLeavesNoFile()
    {
        publish(QStringLiteral("9.5.0.1"));
        HttpTestServer::Resource slow{m_newProgram};
        // The server stops after 1000 of the 25000 bytes, which keeps the transfer open. Otherwise
        // the download could finish before the close button is clicked.
        slow.stallAfter = 1000;
        m_server.setResource("/k", slow);
        auto s = open();
        TsvFormUpdate *f = s->frame;
        QTRY_VERIFY(f->updateButton()->isVisible());
        f->updateButton()->click();
        const QString temp = s->folder.executable + QStringLiteral(".~tmp");
        QTRY_VERIFY(QFile::exists(temp));
        f->closeButton()->click();
        // Checked without waiting: the temporary file has to be gone when the click returns,
        // although the frame itself may go a little later.
        QVERIFY(!QFile::exists(temp));
        QTRY_VERIFY(!s->frame);
        QCOMPARE(s->folder.entries(), QStringList{QStringLiteral("korvand")});
    }

    void unsignedListOffersRetry()
    {
        publish(QStringLiteral("99.0"), false);
        auto s = open();
        TsvFormUpdate *f = s->frame;
        QTRY_VERIFY(f->updateButton()->isVisible());
        QCOMPARE(currentPage(f)->objectName(), QStringLiteral("TabItemCheck"));
        QCOMPARE(f->checkHint()->text(), QStringLiteral("The update list is not signed correctly; nothing was installed."));
        QCOMPARE(f->updateButton()->text(), QStringLiteral("Retry"));
        QVERIFY(f->indicator()->isHidden());

        // The same version, now signed correctly: Retry has to fetch the list and its signature
        // anew to reach the notes.
        publish(QStringLiteral("99.0"));
        f->updateButton()->click();
        QTRY_COMPARE(currentPage(f)->objectName(), QStringLiteral("TabItemInfo"));
    }

    void packageManagedCopy()
    {
        publish(QStringLiteral("9.5.0.1"));
        auto s = open();
        // Set after open() but before the event loop has delivered the list, which is when the
        // folder is asked about.
        s->writable = false;
        TsvFormUpdate *f = s->frame;
        QTRY_COMPARE(currentPage(f)->objectName(), QStringLiteral("TabItemInfo"));
        QCOMPARE(f->memo()->toPlainText(), QStringLiteral("1. Faster\n2. Safer"));
        // The notes are still shown, but a hint takes the place of the Upgrade button.
        QVERIFY(f->infoHint()->isVisible());
        QCOMPARE(f->infoHint()->text(),
                 QStringLiteral("This copy is updated by the system's package tools; please update it there."));
        QVERIFY(f->updateButton()->isHidden());
    }

    void languages()
    {
        publish(QStringLiteral("9.5.0.0"));
        auto s = open(QStringLiteral("zh-CN"));
        TsvFormUpdate *f = s->frame;
        QCOMPARE(f->closeButton()->text(), QStringLiteral("关闭"));
        QCOMPARE(f->checkHint()->text(), QStringLiteral("正在检查更新…"));
        QTRY_COMPARE(f->finishHint()->text(), QStringLiteral("已是最新版本"));
        // The finish text is the same in both Chinese variants, so the close button is what proves
        // this switch took effect.
        f->SetLanguage(QStringLiteral("zh-TW"));
        QCOMPARE(f->closeButton()->text(), QStringLiteral("關閉"));
        QCOMPARE(f->finishHint()->text(), QStringLiteral("已是最新版本"));
        f->SetLanguage(QStringLiteral("English"));
        QCOMPARE(f->closeButton()->text(), QStringLiteral("Close"));
        QCOMPARE(f->finishHint()->text(), QStringLiteral("It is the latest version"));
    }

    // Checked in the background, the frame shows itself only for a newer version.
    void backgroundCheck_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("shows");
        QTest::newRow("latest: goes unseen") << "9.5.0.0" << false;
        QTest::newRow("newer: comes up") << "9.6" << true;
    }
    void backgroundCheck()
    {
        QFETCH(QString, version);
        QFETCH(bool, shows);
        publish(version);
        auto s = open(QStringLiteral("English"), false);
        QVERIFY(s->frame);
        QVERIFY(!s->frame->isVisible());
        // While the check is still running there is nothing to show, so ShowFrame() returns false
        // and the frame stays hidden.
        QVERIFY(!s->frame->ShowFrame());
        if (shows) {
            // Waits a little longer than the 5000 ms request timeout. The pointer is tested first
            // because a frame that finds nothing new destroys itself.
            QTRY_VERIFY_WITH_TIMEOUT(s->frame && s->frame->isVisible(), 6000);
            QCOMPARE(currentPage(s->frame)->objectName(), QStringLiteral("TabItemInfo"));
        } else {
            // With nothing new to report, the frame goes away by itself without having been
            // closed.
            QTRY_VERIFY(!s->frame);
        }
    }
};

QTEST_MAIN(TestUpdateFrame)
#include "tst_updateframe.moc"
