/*
 * Drives the real main window through WindowProbe and checks its caption, its Help entries and the
 * way it closes for a restart. Links handed to QDesktopServices go to one recorder shared by the
 * tests, so no browser opens. The upgrade test serves its own signed list and passes its address
 * and public key in through the probe's config. The restart test reads the saved config at the
 * moment of the start and again afterwards, because the order of saving and starting is what it
 * checks.
 */
#include "e2e/windowprobe.h"
#include "httptestserver.h"
#include "updatefixture.h"
#include "update/tsvformabout.h"
#include "update/tsvformupdate.h"
#include "update/updateversion.h"
#include "editor/commandlistmodel.h"
#include "panel/servopanel.h"
#include "panel/tfservo.h"
#include "ui/tmsgframe.h"

#include <QDesktopServices>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>

using namespace UpdateFixture;

// Stands in for the desktop's browser.
class UrlRecorder final : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> urls;

public slots:
    void open(const QUrl &url) { urls << url; }
};

// The Help menu and the status bar's link in the real main window.
class TestHelpWindow final : public QObject
{
    Q_OBJECT

    UrlRecorder m_browser;

private slots:
    void initTestCase()
    {
        // Handlers are process-wide and chosen by scheme; Qt calls the slot by its name, so
        // UrlRecorder::open must stay a slot that takes a QUrl.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &m_browser, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &m_browser, "open");
    }
    void cleanupTestCase()
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    }

    void captionEntriesAndHomeLink()
    {
        WindowProbe probe;
        Tmain *w = probe.open();
        QCOMPARE(w->windowTitle(), QStringLiteral("KORVAND V") + UpdateVersion::FileVersionText());
        // The comparison above would also hold for an empty version text, so the pattern insists
        // on four numeric parts, as in 9.5.0.0.
        QVERIFY2(QRegularExpression(QStringLiteral("^KORVAND V\\d+\\.\\d+\\.\\d+\\.\\d+$")).match(w->windowTitle()).hasMatch(),
                 qPrintable(w->windowTitle()));
        for (const char *name : {"softhelp", "hardhelp", "Menuhome", "MenuUpdate", "Menuabout", "Menufileguanlian"})
            QVERIFY2(probe.child<QAction>(name)->isEnabled(), name);

        // Starts from an empty record, since the comparison expects exactly two addresses in click
        // order: soft help first, then the home page.
        m_browser.urls.clear();
        probe.child<QAction>("softhelp")->trigger();
        QTest::mouseClick(probe.child<QLabel>("Label8"), Qt::LeftButton);
        QCOMPARE(m_browser.urls, (QList<QUrl>{QUrl(Settings::defaultValue(Settings::kSoftHelpUrl)),
                                              QUrl(Settings::defaultValue(Settings::kHomePageUrl))}));

        probe.child<QAction>("Menuabout")->trigger();
        QPointer<TsvFormAbout> about = TsvFormAbout::CurrentAbout();
        QVERIFY(about);
        QVERIFY(about->isVisible());
        about->btExitClick();
        QTRY_VERIFY(!about);
    }

    // Upgrade waits for the first-run check, then checks the signed list; a language
    // switch relabels the open frame.
    void upgradeFromTheMenu()
    {
        HttpTestServer server;
        QVERIFY(server.listen());
        const SigningKey key = SigningKey::generate();
        // The list offers the program's own version and no files, so the check ends at the latest
        // version and nothing is downloaded.
        const QByteArray list = updateList(UpdateVersion::FileVersionText(), QString(), {});
        server.setResource("/down/Update.ini", {list});
        server.setResource("/down/Update.ini.sig", {key.sign(list)});
        WindowProbe probe("[Config]\nLang=English\nUpdateUrl=" + server.url(QStringLiteral("/down/Update.ini")).toUtf8()
                          + "\nUpdatePublicKey=" + key.publicKeyText().toLatin1() + "\n");
        Tmain *w = probe.open();
        QAction *upgrade = probe.child<QAction>("MenuUpdate");
        // A precondition: the first trigger proves something only while the first-run check is
        // still pending.
        QVERIFY(w->firstRunCheckPending());
        upgrade->trigger();
        QVERIFY(!TsvFormUpdate::CurrentUpdateFrame());

        QTRY_VERIFY(!w->firstRunCheckPending());
        upgrade->trigger();
        QPointer<TsvFormUpdate> frame = TsvFormUpdate::CurrentUpdateFrame();
        QVERIFY(frame);
        QTRY_COMPARE(frame->finishHint()->text(), QStringLiteral("It is the latest version"));

        probe.child<QAction>("MenuChineseCN")->trigger();
        QCOMPARE(frame->closeButton()->text(), QStringLiteral("关闭"));
        frame->btExitClick();
        QTRY_VERIFY(!frame);
    }

    // An upgrade's restart settles the window's close first: the edited list is asked
    // about and the settings are saved before the new program starts, and nothing is
    // written after it. Cancel starts nothing.
    void restartSettlesTheCloseFirst()
    {
        WindowProbe probe;
        Tmain *w = probe.open();
        QSignalSpy closed(w, &Tmain::closed);
        w->editor().commandList()->appendLine(QStringLiteral("#1P1600T500"));
        TFServo *s2 = w->panel().panel()->servo(2);
        // The config stores this colour by name, so 0xFFDDA0DD is read back below as Plum.
        s2->SetServoColor(0xFFDDA0DD);
        int starts = 0;
        QString colourAtStart;
        // Reading the config inside the callback shows what was saved before the start. The colour
        // set afterwards would replace Plum if anything were saved later, and the last config
        // check would then fail.
        const auto start = [&] {
            ++starts;
            colourAtStart = probe.config(Settings::colorKey(2));
            s2->SetServoColor(0xFF32CCBB); // a change after the start must not be saved
            return true;
        };
        const auto answer = [](TMsgDlgBtn button) {
            QTRY_VERIFY(TMsgFrame::CurrentMsgFrame() && TMsgFrame::CurrentMsgFrame()->isVisible());
            TMsgFrame::CurrentMsgFrame()->button(button)->click();
            QTRY_VERIFY(!TMsgFrame::CurrentMsgFrame());
        };

        // With Cancel the callback is not called, the window stays, and the colour key is still
        // empty because no settings were saved.
        w->closeForRestart(start);
        answer(TMsgDlgBtn::mbCancel);
        QCOMPARE(starts, 0);
        QVERIFY(w->isVisible());
        QVERIFY(probe.config(Settings::colorKey(2)).isEmpty());

        // The list is still edited after Cancel, so the question comes again. Answering No to it
        // still saves the settings and lets the window close.
        w->closeForRestart(start);
        answer(TMsgDlgBtn::mbNo);
        QTRY_COMPARE(closed.count(), 1);
        QCOMPARE(starts, 1);
        QCOMPARE(colourAtStart, QStringLiteral("Plum"));
        QCOMPARE(probe.config(Settings::colorKey(2)), QStringLiteral("Plum"));
        QVERIFY(!w->isVisible());
    }
};

QTEST_MAIN(TestHelpWindow)
#include "tst_helpwindow.moc"
