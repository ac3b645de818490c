/*
 * Drives HelpFeature through HelpHost: help pages, the file association, the about and update
 * frames, and the update settings. Fixture records page addresses instead of starting a browser
 * and sends the association into scratch folders. Tests act through the menu entries or call the
 * handlers directly, then look at the recorded addresses, the toasts or the frame now open. Frames
 * and message boxes are found through static functions, so they are shared by the whole program; a
 * test that looks one up closes it and waits until it is gone. Tests that open the update frame
 * use a loopback server.
 */
#include "helphost.h"
#include "httptestserver.h"
#include "updatefixture.h"
#include "settings/settings.h"
#include "update/tsvformabout.h"
#include "update/helpfeature.h"
#include "update/updatesignature.h"
#include "update/updateversion.h"
#include "ui/languagepass.h"
#include "ui/tmsgframe.h"

#include <QAction>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

class TestHelpFeature final : public QObject
{
    Q_OBJECT

    struct Fixture
    {
        // Members are destroyed in reverse order, so help goes first, while the host, the folders
        // and the list its callback writes to still exist.
        HelpHost host;
        QTemporaryDir xdg;
        QList<QUrl> opened;
        bool browser = true; // whether the desktop can open a page
        std::unique_ptr<HelpFeature> help;

        explicit Fixture(FileAssociation::Folders folders = {})
        {
            HelpFeature::Process process;
            process.executable = QStringLiteral("/opt/korvand/korvand");
            // The callback keeps this, so a Fixture has to stay where it was built.
            process.openUrl = [this](const QUrl &url) {
                opened << url;
                // Tells the feature whether the desktop took the page; the address is recorded
                // either way.
                return browser;
            };
            // An empty data folder means the test gave none, so both default to scratch folders
            // that don't exist yet.
            process.folders = folders.dataHome.isEmpty()
                                  ? FileAssociation::Folders{xdg.filePath(QStringLiteral("data")),
                                                             xdg.filePath(QStringLiteral("config"))}
                                  : folders;
            help = std::make_unique<HelpFeature>(host, process);
        }
        void set(const QString &key, const QString &value) { QVERIFY(host.settings().setValue(key, value)); }
    };

private slots:
    void pagesOpenTheirAddresses()
    {
        Fixture f;
        f.help->softhelpClick();
        f.help->hardhelpClick();
        f.help->MenuhomeClick();
        f.help->Label8Click();
        // The home page is there twice: once from the menu handler and once from the label's.
        QCOMPARE(f.opened, (QList<QUrl>{QUrl(Settings::defaultValue(Settings::kSoftHelpUrl)),
                                        QUrl(Settings::defaultValue(Settings::kHardHelpUrl)),
                                        QUrl(Settings::defaultValue(Settings::kHomePageUrl)),
                                        QUrl(Settings::defaultValue(Settings::kHomePageUrl))}));
        for (const QUrl &url : f.opened)
            QCOMPARE(url.scheme(), QStringLiteral("https"));

        f.opened.clear();
        // Set after the label has already been used once, so this also shows that the address is
        // read at each click.
        f.set(Settings::kHomePageUrl, QStringLiteral("http://example.org/korvand"));
        f.help->Label8Click();
        QCOMPARE(f.opened, QList<QUrl>{QUrl(QStringLiteral("http://example.org/korvand"))});
    }

    // The window's Help entries and its "Powered by MERIDAX" label reach the handlers.
    void menuEntriesAndLabelAreWired()
    {
        Fixture f;
        // HelpHost creates its entries disabled, so finding them enabled shows that building the
        // feature did it.
        for (QAction *a : f.host.entries)
            QVERIFY(a->isEnabled());
        f.host.entries[FeatureHost::MenuEntry::SoftHelp]->trigger();
        f.host.entries[FeatureHost::MenuEntry::HardHelp]->trigger();
        f.host.entries[FeatureHost::MenuEntry::Home]->trigger();
        QCOMPARE(f.opened, (QList<QUrl>{QUrl(Settings::defaultValue(Settings::kSoftHelpUrl)),
                                        QUrl(Settings::defaultValue(Settings::kHardHelpUrl)),
                                        QUrl(Settings::defaultValue(Settings::kHomePageUrl))}));

        // On the stack although it has a parent: declared after the fixture, it is destroyed first
        // and leaves the window's children, so it isn't deleted twice.
        QLabel label(QStringLiteral("Powered by MERIDAX"), &f.host.shell.main);
        f.help->setHomeLabel(&label);
        label.show();
        QCOMPARE(label.cursor().shape(), Qt::PointingHandCursor);
        f.opened.clear();
        // A right click must not open the page; only the left button counts.
        QTest::mouseClick(&label, Qt::RightButton);
        QVERIFY(f.opened.isEmpty());
        QTest::mouseClick(&label, Qt::LeftButton);
        QCOMPARE(f.opened, QList<QUrl>{QUrl(Settings::defaultValue(Settings::kHomePageUrl))});
    }

    // A language switch relabels an open update frame.
    void languagePassReachesTheUpdateFrame()
    {
        HttpTestServer server;
        QVERIFY(server.listen());
        Fixture f;
        // Has to be set before the entry is triggered, so that the frame asks the loopback server.
        // Nothing is served there, which doesn't matter for the labels.
        f.set(Settings::kUpdateUrl, server.url(QStringLiteral("/Update.ini")));
        f.host.entries[FeatureHost::MenuEntry::Update]->trigger();
        QPointer<TsvFormUpdate> frame = TsvFormUpdate::CurrentUpdateFrame();
        QVERIFY(frame);
        QCOMPARE(frame->closeButton()->text(), QStringLiteral("Close"));
        // The host's language changes as well as the one in the pass, because the host's
        // LangString() looks texts up by lang.
        f.host.lang = QStringLiteral("zh-CN");
        f.help->SetLanguage(LanguagePass(QStringLiteral("Tmain"), f.host.lang));
        QCOMPARE(frame->closeButton()->text(), QStringLiteral("关闭"));
        frame->btExitClick();
        QTRY_VERIFY(!frame);
    }

    // A setting can only ever point the browser at a web page.
    void onlyWebAddressesOpen_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("opens");
        QTest::newRow("https") << "https://www.meridax.example/help.html" << true;
        // Blanks around an address are tolerated, while one inside it, in the last row, makes it
        // invalid.
        QTest::newRow("http with blanks around") << "  http://h.example/x?a=1  " << true;
        QTest::newRow("local file") << "file:///etc/passwd" << false;
        QTest::newRow("a path") << "/usr/bin/xterm" << false;
        QTest::newRow("script") << "javascript:alert(1)" << false;
        QTest::newRow("another handler") << "ftp://h.example/" << false;
        // The scheme is right, but three slashes leave the host empty.
        QTest::newRow("no host") << "https:///x" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("blank inside") << "https://h.example/a b" << false;
    }
    void onlyWebAddressesOpen()
    {
        QFETCH(QString, address);
        QFETCH(bool, opens);
        Fixture f;
        // Fixture's browser accepts everything here, so a false can only come from the address
        // check. The count then shows that a refused address never reached the desktop.
        QCOMPARE(f.help->OpenWebPage(address), opens);
        QCOMPARE(f.opened.size(), opens ? 1 : 0);
    }

    // With no browser to take a page, its address is shown instead of nothing.
    void noBrowserShowsTheAddress()
    {
        Fixture f;
        f.browser = false;
        f.help->hardhelpClick();
        // The page was offered to the desktop once; the message box follows because that returned
        // false.
        QCOMPARE(f.opened.size(), 1);
        TMsgFrame *box = TMsgFrame::CurrentMsgFrame();
        QVERIFY(box && box->isVisible());
        QVERIFY2(box->Msg().contains(Settings::defaultValue(Settings::kHardHelpUrl)), qPrintable(box->Msg()));
        box->button(TMsgDlgBtn::mbOK)->click();
        // Waits for the box to go, or the next test could find it as the current one.
        QTRY_VERIFY(!TMsgFrame::CurrentMsgFrame());
    }

    void associationSaysItIsDone()
    {
        Fixture f;
        // Watching starts before the trigger, so the signal can't be missed.
        QSignalSpy refreshed(f.help->association(), &FileAssociation::refreshed);
        f.host.entries[FeatureHost::MenuEntry::Association]->trigger();
        // Checked right after the trigger: the message doesn't wait for the background refresh.
        QCOMPARE(f.host.toasts, QStringList{QStringLiteral(".kvx files now open with KORVAND.")});
        QVERIFY(QFile::exists(f.help->association()->desktopEntryPath()));
        // The refresh has to end before the fixture deletes the scratch folders.
        QVERIFY(refreshed.wait(20000));
    }

    // A failure gives the reason and the folder, in the user's language; nothing
    // about administrators, who have nothing to do with a user's own folders.
    void associationFailureGivesReasonAndFolder_data()
    {
        QTest::addColumn<QString>("language");
        // The fixed beginning of the message in that language, up to the place where the folder's
        // name goes in.
        QTest::addColumn<QString>("opening");
        QTest::newRow("zh-CN") << "zh-CN" << QStringLiteral("无法在文件夹 ");
        QTest::newRow("zh-TW") << "zh-TW" << QStringLiteral("無法在資料夾 ");
        QTest::newRow("English") << "English" << QStringLiteral("Could not register .kvx files in the folder ");
    }
    void associationFailureGivesReasonAndFolder()
    {
        QFETCH(QString, language);
        QFETCH(QString, opening);
        QTemporaryDir dir;
        // A plain file given as both the data and the config folder: no folder can be created
        // below a file, whatever rights the user has.
        const QString blocked = dir.filePath(QStringLiteral("file"));
        QVERIFY(UpdateFixture::writeAll(blocked, "x"));
        Fixture f({blocked, blocked});
        f.host.lang = language;
        f.help->MenufileguanlianClick();
        // A failure must not show the success toast as well.
        QVERIFY(f.host.toasts.isEmpty());
        TMsgFrame *box = TMsgFrame::CurrentMsgFrame();
        QVERIFY(box && box->isVisible());
        const QString text = box->Msg();
        QVERIFY2(text.startsWith(opening), qPrintable(text));
        // Names the folder that couldn't be made, not just the data folder: for "/tmp/d/file" the
        // text holds "/tmp/d/file/icons".
        QVERIFY2(text.contains(blocked + QStringLiteral("/icons")), qPrintable(text));
        // The same English words are expected in all three rows; only the opening differs by
        // language.
        QVERIFY2(text.contains(QStringLiteral("the folder cannot be created")), qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("administrator"), Qt::CaseInsensitive));
        box->button(TMsgDlgBtn::mbOK)->click();
        QTRY_VERIFY(!TMsgFrame::CurrentMsgFrame());
    }

    void aboutOpensOnce()
    {
        Fixture f;
        f.host.entries[FeatureHost::MenuEntry::About]->trigger();
        QPointer<TsvFormAbout> about = TsvFormAbout::CurrentAbout();
        QVERIFY(about);
        // The handler is called with the frame already open, and the same frame has to stay
        // current.
        f.help->MenuaboutClick();
        QCOMPARE(TsvFormAbout::CurrentAbout(), about.data());
        about->btExitClick();
        QTRY_VERIFY(!about);
    }

    void upgradeWaitsForTheFirstRun()
    {
        HttpTestServer server;
        QVERIFY(server.listen());
        Fixture f;
        f.set(Settings::kUpdateUrl, server.url(QStringLiteral("/Update.ini")));
        // While the first-run check is pending, the entry does nothing and no frame appears.
        f.host.firstRunPending = true;
        f.host.entries[FeatureHost::MenuEntry::Update]->trigger();
        QVERIFY(!TsvFormUpdate::CurrentUpdateFrame());

        // The flag is asked for at each trigger, so the same entry works once it is cleared.
        f.host.firstRunPending = false;
        f.host.entries[FeatureHost::MenuEntry::Update]->trigger();
        QPointer<TsvFormUpdate> frame = TsvFormUpdate::CurrentUpdateFrame();
        QVERIFY(frame);
        QVERIFY(frame->isVisible());
        // Nothing served there: the check fails, says so and why, and offers Retry.
        QTRY_VERIFY(frame->updateButton()->isVisible());
        // The wait for the button has already seen the check end, so the texts can be compared at
        // once.
        QCOMPARE(frame->checkHint()->text(), QStringLiteral("The update check failed."));
        QVERIFY(frame->detail()->isVisible());
        QVERIFY(!frame->detail()->text().isEmpty());
        frame->btExitClick();
        QTRY_VERIFY(!frame);
    }

    void updateSettings()
    {
        Fixture f;
        // No setting was written, so the address and the key have to be the built-in defaults.
        const UpdateProcess::Config config = f.help->updateConfig();
        QCOMPARE(config.listUrl, QUrl(Settings::defaultValue(Settings::kUpdateUrl)));
        QCOMPARE(config.publicKey, Settings::defaultValue(Settings::kUpdatePublicKey));
        // The setting holds the key as text; the default has to decode to exactly 32 bytes.
        QCOMPARE(UpdateSignature::decodePublicKey(config.publicKey).size(), 32);
        // The path Fixture put into the process description, passed on unchanged.
        QCOMPARE(config.executable, QStringLiteral("/opt/korvand/korvand"));
        QCOMPARE(config.ownVersion, UpdateVersion::FileVersionText());
    }
};

QTEST_MAIN(TestHelpFeature)
#include "tst_helpfeature.moc"
