#include "e2e/windowprobe.h"
#include "httptestserver.h"
#include "updatefixture.h"
#include "update/tsvformabout.h"
#include "update/tsvformupdate.h"
#include "update/updateversion.h"

#include <QDesktopServices>
#include <QPointer>
#include <QRegularExpression>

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
        QVERIFY2(QRegularExpression(QStringLiteral("^KORVAND V\\d+\\.\\d+\\.\\d+\\.\\d+$")).match(w->windowTitle()).hasMatch(),
                 qPrintable(w->windowTitle()));
        for (const char *name : {"softhelp", "hardhelp", "Menuhome", "MenuUpdate", "Menuabout", "Menufileguanlian"})
            QVERIFY2(probe.child<QAction>(name)->isEnabled(), name);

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
        const QByteArray list = updateList(UpdateVersion::FileVersionText(), QString(), {});
        server.setResource("/down/Update.ini", {list});
        server.setResource("/down/Update.ini.sig", {key.sign(list)});
        WindowProbe probe("[Config]\nLang=English\nUpdateUrl=" + server.url(QStringLiteral("/down/Update.ini")).toUtf8()
                          + "\nUpdatePublicKey=" + key.publicKeyText().toLatin1() + "\n");
        Tmain *w = probe.open();
        QAction *upgrade = probe.child<QAction>("MenuUpdate");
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
};

QTEST_MAIN(TestHelpWindow)
#include "tst_helpwindow.moc"
