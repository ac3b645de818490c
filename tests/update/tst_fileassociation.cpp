/*
 * Tests registering the ".kvx" type for one user: what the written files hold, how the program's
 * path is quoted, and what a failure leaves behind. A registration test makes scratch folders,
 * calls registerForUser on a FileAssociation that points at them, and reads the files back through
 * its path getters. After a success a refresh goes on in the background and ends with a signal, so
 * those tests wait for it before their folders are deleted. The last test compares the files in
 * the source tree's packaging folder with the constant the code uses.
 */
#include "updatefixture.h"
#include "update/fileassociation.h"

#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using UpdateFixture::readAll;

// The ".kvx" association written into a temporary XDG data and config folder.
class TestFileAssociation final : public QObject
{
    Q_OBJECT

    struct Xdg
    {
        // Deleted with everything in it at the end of the test. Tests declare Xdg before the
        // FileAssociation, so the folders outlive it.
        QTemporaryDir dir;
        FileAssociation::Folders folders() const
        {
            // Only names: neither folder exists yet, so registering has to create them.
            return {dir.filePath(QStringLiteral("data")), dir.filePath(QStringLiteral("config"))};
        }
    };

    static bool refreshed(FileAssociation &a)
    {
        // The spy is set up after registerForUser has returned, so this relies on the signal
        // coming later, from the event loop. A refresh that takes over 20 seconds counts as
        // failed.
        QSignalSpy spy(&a, &FileAssociation::refreshed);
        return spy.wait(20000);
    }

private slots:
    void writesTheFourFiles()
    {
        Xdg xdg;
        FileAssociation a(xdg.folders());
        const QString exe = QStringLiteral("/opt/korvand/bin/korvand");
        const FileAssociation::Result result = a.registerForUser(exe, QStringLiteral("English"));
        QVERIFY2(result.ok, qPrintable(result.reason));

        const QByteArray mime = readAll(a.mimePackagePath());
        QVERIFY(mime.contains("<mime-type type=\"application/x-korvand-action\">"));
        QVERIFY(mime.contains("<comment>Korvand File</comment>"));
        QVERIFY(mime.contains("<glob pattern=\"*.kvx\"/>"));

        const QByteArray entry = readAll(a.desktopEntryPath());
        // The line breaks at both ends pin the whole line. %f, which the file manager replaces
        // with the opened file, must stand outside the quotes.
        QVERIFY(entry.contains("\nExec=\"/opt/korvand/bin/korvand\" %f\n"));
        QVERIFY(entry.contains("\nMimeType=application/x-korvand-action;\n"));
        QVERIFY(entry.contains("\nIcon=korvand\n"));
        QVERIFY(readAll(a.iconPath()).contains("<svg"));

        const QByteArray apps = readAll(a.mimeAppsPath());
        // The default is a single entry without a semicolon, while the added associations below
        // are a list that ends in one. The text also requires each line directly under its
        // heading.
        QVERIFY2(apps.contains("[Default Applications]\napplication/x-korvand-action=korvand.desktop\n"), apps);
        QVERIFY2(apps.contains("[Added Associations]\napplication/x-korvand-action=korvand.desktop;\n"), apps);

        QVERIFY(refreshed(a));
        // The desktop's own tools took the files: the type is known by its pattern,
        // and the program is listed for it.
        if (!QStandardPaths::findExecutable(QStringLiteral("update-mime-database")).isEmpty()) {
            // update-mime-database builds globs2 from the packages. Its lines begin with a weight,
            // which isn't checked here.
            const QByteArray globs = readAll(xdg.folders().dataHome + QStringLiteral("/mime/globs2"));
            QVERIFY2(globs.contains("application/x-korvand-action:*.kvx"), globs);
        }
        if (!QStandardPaths::findExecutable(QStringLiteral("update-desktop-database")).isEmpty()) {
            // This cache is what update-desktop-database makes from the desktop entries' MimeType
            // lines.
            const QByteArray cache = readAll(xdg.folders().dataHome + QStringLiteral("/applications/mimeinfo.cache"));
            QVERIFY2(cache.contains("application/x-korvand-action=korvand.desktop;"), cache);
        }
    }

    void desktopEntryIsValid()
    {
        const QString validate = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
        if (validate.isEmpty())
            QSKIP("desktop-file-validate is not installed");
        Xdg xdg;
        FileAssociation a(xdg.folders());
        // A blank and double quotes in the path put the Exec quoting before a real validator.
        QVERIFY(a.registerForUser(QStringLiteral("/home/ann/My Tools/korvand \"2\"/korvand"), QStringLiteral("zh-CN")).ok);
        QProcess p;
        p.start(validate, {a.desktopEntryPath()});
        QVERIFY(p.waitForFinished(10000));
        QVERIFY2(p.exitCode() == 0, p.readAllStandardOutput() + p.readAllStandardError());
        QVERIFY(refreshed(a));
    }

    void secondRunInChineseOverwritesTheDescription()
    {
        Xdg xdg;
        FileAssociation a(xdg.folders());
        QVERIFY(a.registerForUser(QStringLiteral("/usr/bin/korvand"), QStringLiteral("English")).ok);
        QVERIFY(readAll(a.mimePackagePath()).contains("<comment>Korvand File</comment>"));
        // The same object and folders again, so the file from the English run is already there.
        QVERIFY(a.registerForUser(QStringLiteral("/usr/bin/korvand"), QStringLiteral("zh-CN")).ok);
        const QString mime = QString::fromUtf8(readAll(a.mimePackagePath()));
        QVERIFY(mime.contains(QStringLiteral("<comment>机器人动作文件</comment>")));
        QVERIFY(!mime.contains(QStringLiteral("Korvand File")));
        // A second run has to replace the description; adding one beside the old would make this
        // 2.
        QCOMPARE(mime.count(QStringLiteral("<comment>")), 1);
        QVERIFY(refreshed(a));
    }

    // A file manager splits Exec by the desktop entry rules; every path arrives as one
    // argument, whatever it holds.
    void execQuoting_data()
    {
        // The expected text is what stands in the file, where two rules apply in turn: quoting
        // puts a backslash before a special character, then the string rule doubles each
        // backslash. The C++ literals add their own escaping on top.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("exec");
        QTest::newRow("plain") << "/usr/bin/korvand" << "\"/usr/bin/korvand\"";
        QTest::newRow("blanks") << "/home/ann/My Tools/korvand" << "\"/home/ann/My Tools/korvand\"";
        QTest::newRow("quote and dollar") << "/t/a\"b$c/k" << "\"/t/a\\\\\"b\\\\$c/k\"";
        // One backslash becomes two by quoting and four by the string rule.
        QTest::newRow("backslash") << "/t/a\\b/k" << "\"/t/a\\\\\\\\b/k\"";
        QTest::newRow("backtick") << "/t/a`b/k" << "\"/t/a\\\\`b/k\"";
        // A single percent sign would start a field code such as %f, so it is doubled.
        QTest::newRow("percent") << "/t/100%/k" << "\"/t/100%%/k\"";
        QTest::newRow("Chinese") << "/home/安/korvand" << "\"/home/安/korvand\"";
        // A line break can't be written into the entry; the empty result means the path is
        // refused.
        QTest::newRow("line break") << "/t/a\nb/k" << "";
    }
    void execQuoting()
    {
        QFETCH(QString, path);
        QFETCH(QString, exec);
        QCOMPARE(FileAssociation::execArgument(path), exec);
    }

    void keepsTheUsersOtherAssociations()
    {
        Xdg xdg;
        FileAssociation a(xdg.folders());
        // Nothing has been registered yet, so the folder for the user's earlier file has to be
        // made here.
        QVERIFY(QDir().mkpath(xdg.folders().configHome));
        QVERIFY(UpdateFixture::writeAll(a.mimeAppsPath(), "# mine\n[Default Applications]\n"
                                                          "text/plain=gedit.desktop\n"
                                                          "application/x-korvand-action=old.desktop\n"
                                                          "[Added Associations]\n"
                                                          "application/x-korvand-action=old.desktop;korvand.desktop;\n"
                                                          "image/png=eog.desktop;\n"));
        QVERIFY(a.registerForUser(QStringLiteral("/usr/bin/korvand"), QStringLiteral("English")).ok);
        const QByteArray apps = readAll(a.mimeAppsPath());
        QVERIFY2(apps.contains("# mine"), apps);
        QVERIFY2(apps.contains("text/plain=gedit.desktop\n"), apps);
        QVERIFY2(apps.contains("image/png=eog.desktop;\n"), apps);
        QVERIFY2(apps.contains("application/x-korvand-action=korvand.desktop\n"), apps);
        // The program moves to the front of the list and the other entry stays behind it:
        // "old;korvand" becomes "korvand;old", with no duplicate.
        QVERIFY2(apps.contains("application/x-korvand-action=korvand.desktop;old.desktop;\n"), apps);
        // Looks at the default line only: the list line ends in a semicolon, so it can't match.
        QVERIFY(!apps.contains("=old.desktop\n"));
        QVERIFY(refreshed(a));
    }

    void unwritableFolderGivesTheReason()
    {
        Xdg xdg;
        // A file where the data folder should be: nothing can be created below it.
        QVERIFY(UpdateFixture::writeAll(xdg.folders().dataHome, "in the way"));
        FileAssociation a(xdg.folders());
        const FileAssociation::Result result = a.registerForUser(QStringLiteral("/usr/bin/korvand"), QStringLiteral("English"));
        QVERIFY(!result.ok);
        // The folder reported may lie deeper than the blocked one, so only its beginning is
        // compared.
        QVERIFY2(result.folder.startsWith(xdg.folders().dataHome), qPrintable(result.folder));
        QVERIFY(!result.reason.isEmpty());
        // The config folder isn't blocked, so a missing file shows that registering stopped before
        // it changed the user's defaults.
        QVERIFY(!QFile::exists(a.mimeAppsPath()));
    }

    void pathWithALineBreakIsRefused()
    {
        Xdg xdg;
        FileAssociation a(xdg.folders());
        const FileAssociation::Result result = a.registerForUser(QStringLiteral("/t/a\nb"), QStringLiteral("English"));
        QVERIFY(!result.ok);
        // Refused before the desktop entry is written, so no broken Exec line is left behind.
        QVERIFY(!QFile::exists(a.desktopEntryPath()));
    }

    // The type the package installs is the type the association writes.
    void installedTypeMatches()
    {
        // Read from the source tree through a path built into the test, so the tree must still be
        // there when it runs.
        const QByteArray installed = readAll(QStringLiteral(KORVAND_SOURCE_DIR "/packaging/korvand.xml"));
        QVERIFY(installed.contains("type=\"" + QByteArray(FileAssociation::kMimeType.data()) + '"'));
        QVERIFY(installed.contains("<glob pattern=\"*.kvx\"/>"));
        const QByteArray desktop = readAll(QStringLiteral(KORVAND_SOURCE_DIR "/packaging/korvand.desktop"));
        QVERIFY(desktop.contains("MimeType=" + QByteArray(FileAssociation::kMimeType.data()) + ';'));
    }
};

// No widgets are used, but the application's event loop is needed for the refresh signal.
QTEST_GUILESS_MAIN(TestFileAssociation)
#include "tst_fileassociation.moc"
