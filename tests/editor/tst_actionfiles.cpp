/*
 * Tests saving and opening lists on a real disk, and the document object that tracks the file name
 * and unsaved edits. SaveConfig turns pulses into distances from the panel's references for an
 * action file and writes a command file as it stands; OpenConfig adds the distances to references
 * again, either the file's own or the caller's. Failures come back as a FileError, and the tests
 * then check that no rows came with it or that the old file is unchanged. The slots share one
 * temporary folder, and those that need a file write it first. ActionDocument is tested without
 * files, through its caption signal.
 */
#include "editor/actiondocument.h"
#include "editor/actionfiles.h"
#include "editor/commandlistmodel.h"
#include "panel/panelstate.h"
#include "ui/texttable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Pulses = ActionFiles::Pulses;

// Fills entry 0 as well. It stands for no channel, so its value has no meaning and sameChannels()
// leaves it out.
Pulses filled(int value)
{
    Pulses p{};
    p.fill(value);
    return p;
}

// Channels 1..32; entry 0 is no channel.
bool sameChannels(const std::optional<Pulses> &a, const Pulses &b)
{
    // An empty optional gives false, so a result without references fails the check instead of
    // being read.
    return a && std::equal(a->begin() + 1, a->end(), b.begin() + 1);
}

QByteArray fixture(const char *name)
{
    QFile file(QStringLiteral(EDITOR_TEST_DATA "/") + QLatin1StringView(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    return file.readAll();
}

// A file that cannot be opened gives empty bytes, which differ from the fixture, so a lost file
// fails the comparison as a damaged one would.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces what the file held. The bytes are on disk once this returns, because the QFile closes
// as it goes out of scope. A failed check returns from this helper alone; the calling test carries
// on, already marked as failed.
void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The panel as saved: every reference at 1500, channel 3 hidden and moved.
ActionFiles::Panel panelAt1500()
{
    ActionFiles::Panel panel;
    panel.ServoCK = filled(1500);
    panel.colors.fill(0xFF6495ED);
    QList<PanelState::Entry> entries;
    // Channel 2 stands at 1620 with an offset of 120, so its reference is 1620 - 120 = 1500, the
    // same as ServoCK. The two must agree: rows are saved against ServoCK, but a complete open
    // works the references out from ServoPosition.
    for (int n = 1; n <= 32; ++n)
        entries.append(
            PanelState::Entry{n, n != 3, 5 * n, 7 * n, n == 2 ? 1620 : 1500, true, n == 2 ? 120 : 0});
    panel.ServoPosition = PanelState::build(entries);
    return panel;
}

// Two moves in absolute pulses and two rows that are not moves. Channel 3 appears in the second
// move only, so channels missing from a row are covered as well.
const QStringList kWalk{"#1P1500#2P1600T1000", "#1P1600#2P1450#3P1700T500", "#MP3=0001", "#Delay=5"};

} // namespace

class TestActionFiles final : public QObject
{
    Q_OBJECT

private:
    // Removed with its contents when the test object goes. File names are reused between slots, so
    // a new test should write its file before reading it, and must not create missing.kvx or
    // missing.txt, which unreadable() needs to be absent.
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }

private slots:
    // If this check fails, Qt Test runs none of the other slots, so they can rely on the folder.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // The save stores channel 1 as +0 and +100 from 1500. Opened complete, that gives 1500 and
    // 1600 again; opened relative with channel 1 at 1400, it gives 1400 and 1500. The other
    // channels stay at 1500 and keep their pulses.
    void roundTrip_data()
    {
        QTest::addColumn<bool>("wanzheng");
        QTest::addColumn<int>("channel1Reference");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("complete") << true << 1500 << kWalk;
        // The same list on a robot whose channel 1 sits 100 lower.
        QTest::newRow("relative, channel 1 lower")
            << false << 1400
            << QStringList{"#1P1400#2P1600T1000", "#1P1500#2P1450#3P1700T500", "#MP3=0001", "#Delay=5"};
    }

    void roundTrip()
    {
        QFETCH(bool, wanzheng);
        QFETCH(int, channel1Reference);
        QFETCH(QStringList, lines);
        const QString file = path("walk.kvx");
        const ActionFiles::Panel panel = panelAt1500();
        QVERIFY(!ActionFiles::SaveConfig(file, kWalk, panel));

        Pulses now = filled(1500);
        now[1] = channel1Reference;
        // 777 is far from the other references, so if these values were used by mistake the rows
        // would show it at once: channel 1 would read 777 instead of 1500 or 1400.
        const Pulses stale = filled(777); // a complete open takes the file's, not these
        const ActionFiles::Opened opened = ActionFiles::OpenConfig(file, wanzheng, now, stale);
        QVERIFY(!opened.error);
        QVERIFY(opened.actionFile);
        QCOMPARE(opened.lines, lines);
        // A complete open hands back the panel and its references for the caller to take over. A
        // relative open returns neither, since the rows were fitted to the panel the caller
        // already has.
        if (wanzheng) {
            QCOMPARE(opened.panelState, panel.ServoPosition);
            QVERIFY(sameChannels(opened.Servocankao, filled(1500)));
        } else {
            QVERIFY(!opened.panelState);
            QVERIFY(!opened.Servocankao);
        }
    }

    // The stored form opens with its rows and panel, and saving them again writes the
    // very same bytes.
    void fixtureOpensAndSavesByteForByte()
    {
        const QString file = path("fixture.kvx");
        write(file, fixture("walk.kvx"));
        const ActionFiles::Opened opened = ActionFiles::OpenConfig(file, true, filled(1500), filled(0));
        QVERIFY(!opened.error);
        // Worked from the file's own references, pulse minus offset: channel 2 has 1600 - 100 =
        // 1500, so P-35 gives 1465; channel 3 has 1700 + 100 = 1800, so P+20 gives 1820.
        const QStringList rows{"#1P1500#2P1465#3P1820T1000", "#MP3=0001",
                               QStringLiteral("说明：左腿 <慢> & 停"), "#Delay=5"};
        QCOMPARE(opened.lines, rows);
        Pulses recorded = filled(1500);
        recorded[3] = 1800; // P1700 D-100
        QVERIFY(sameChannels(opened.Servocankao, recorded));
        QVERIFY(opened.panelState->startsWith(
            QStringLiteral("#1SV1X5Y5P1500D0#2SV1X108Y5P1600D100#3SV0X210Y5P1700D-100")));

        // The panel for the second save comes from what the open returned, except for the colours,
        // which are not read back. ServoCK must be the recorded references: with 1500 for channel
        // 3, the row would be saved as +320 and not +20.
        ActionFiles::Panel panel;
        panel.ServoPosition = *opened.panelState;
        panel.ServoCK = recorded;
        // The fixture holds colour names, so the save has to turn these numbers into them:
        // 0xFF6495ED becomes Cornflowerblue. 0xFF123456 has no name and is written as #FF123456.
        const TAlphaColor colors[] = {0xFF6495ED, 0xFF9932CC, 0xFF8FBC8F, 0xFF87CEFA};
        for (int n = 1; n <= 32; ++n)
            panel.colors[n] = n == 2 ? 0xFF123456 : colors[(n - 1) / 8];
        // A second name keeps the saved file apart from the input, so the comparison cannot
        // succeed on bytes left from before.
        const QString again = path("again.kvx");
        QVERIFY(!ActionFiles::SaveConfig(again, opened.lines, panel));
        QCOMPARE(contents(again), fixture("walk.kvx"));
    }

    void temporaryNameReadsAsActionFile()
    {
        const QString file = path("walk.~tmp");
        write(file, fixture("walk.kvx"));
        const ActionFiles::Opened opened = ActionFiles::OpenConfig(file, true, filled(1500), filled(1500));
        QVERIFY(!opened.error);
        QVERIFY(opened.actionFile);
        QCOMPARE(opened.lines.size(), 4);
    }

    // These are names where a looser test, such as searching the path for ".kvx", would give
    // another answer than the last extension does.
    void saveAndOpenAgreeOnTheKind_data()
    {
        QTest::addColumn<QString>("name"); // below the test's folder
        QTest::addColumn<bool>("action");
        QTest::newRow("kvx, upper case") << "WALK.KVX" << true;
        QTest::newRow("update's temporary copy") << "walk.~tmp" << true;
        QTest::newRow("kvx before the extension") << "walk.kvx.bak" << false;
        QTest::newRow("kvx in a folder name") << "a.kvx/walk.txt" << false;
        QTest::newRow("longer extension") << "walk.kvx1" << false;
    }

    // One rule for both ways: what Save writes as XML, Open reads as XML, and a
    // command file comes back as the very rows saved.
    void saveAndOpenAgreeOnTheKind()
    {
        QFETCH(QString, name);
        QFETCH(bool, action);
        const QString file = path(name);
        // One name lies in a folder called a.kvx, which has to exist before the save.
        QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
        QVERIFY(!ActionFiles::SaveConfig(file, kWalk, panelAt1500()));
        QCOMPARE(contents(file).startsWith("<?xml"), action);
        const ActionFiles::Opened opened = ActionFiles::OpenConfig(file, true, filled(1500), filled(1500));
        QVERIFY(!opened.error);
        QCOMPARE(opened.actionFile, action);
        // The rows match for both kinds because the references are 1500 at save and at open: an
        // action file's distances add up to the old pulses, and a command file's rows are not
        // converted at all.
        QCOMPARE(opened.lines, kWalk);
    }

    // Saved as they stand, read back verbatim: blanks, relative lines and empty rows.
    void txtVerbatim()
    {
        const QString file = path("walk.txt");
        const QStringList lines{"#1P1500#2P1600T1000", "#1P+20T100", "", QStringLiteral("说明 两步"),
                                "#Delay=5"};
        QVERIFY(!ActionFiles::SaveConfig(file, lines, panelAt1500()));
        // Every row ends with CR LF, the last one too, and the empty row is a bare CR LF. Without
        // that final line end, a list whose last row is empty could not be told from one without
        // it.
        QCOMPARE(contents(file), QStringEncoder("GBK").encode(QStringLiteral(
                                     "#1P1500#2P1600T1000\r\n#1P+20T100\r\n\r\n说明 两步\r\n#Delay=5\r\n")));
        const ActionFiles::Opened opened = ActionFiles::OpenConfig(file, true, filled(1500), filled(1500));
        QVERIFY(!opened.error);
        QVERIFY(!opened.actionFile);
        // The open is asked for complete rows with references at 1500, yet "#1P+20T100" stays
        // relative. OpenConfig does not convert a command file; that is left to the imports tested
        // below.
        QCOMPARE(opened.lines, lines);
    }

    // Unlike OpenConfig, the imports drop blanks inside moves: "#1P 1500 T1000" becomes
    // "#1P1500T1000". Rows that are not moves pass unchanged in all three forms.
    void txtImports_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("form"); // 0 complete, 1 relative made absolute, 2 relative kept
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("complete, blanks")
            << QByteArray("#1P 1500 T1000\r\n#MP3=0001\r\n") << 0 << QStringList{"#1P1500T1000", "#MP3=0001"};
        QTest::newRow("complete, LF and no final line end")
            << QByteArray("#1P1500T1000\n#Delay=5") << 0 << QStringList{"#1P1500T1000", "#Delay=5"};
        // With channel 2 at 1400 and the others at 1500, P+20 gives 1520 for channel 1, P-15 gives
        // 1385 for channel 2, and P+0 gives 1500 for channel 3.
        QTest::newRow("relative") << QByteArray("#1P+20#2P-15T1000\r\n# 3P+0T5\r\n#MP3=0001\r\n") << 1
                                  << QStringList{"#1P1520#2P1385T1000", "#3P1500T5", "#MP3=0001"};
        // No references are involved here. An unsigned number gets a plus sign and is kept as a
        // distance, so P1500 becomes P+1500.
        QTest::newRow("relative kept") << QByteArray("#1P1500#2P-20T500\r\n#1P +20T5\r\n#MP3=0001\r\n") << 2
                                       << QStringList{"#1P+1500#2P-20T500", "#1P+20T5", "#MP3=0001"};
    }

    void txtImports()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, form);
        QFETCH(QStringList, lines);
        const QString file = path("import.txt");
        write(file, bytes);
        Pulses ck = filled(1500);
        // One differing reference shows that each channel uses its own: with 1500 for channel 2,
        // the relative row would give 1485 and not 1385.
        ck[2] = 1400;
        const ActionFiles::Opened opened =
            form == 2 ? ActionFiles::Opentxtxd(file) : ActionFiles::Opentxt(file, form == 0, ck);
        QVERIFY(!opened.error);
        QCOMPARE(opened.lines, lines);
        // Only the relative import records the panel's references.
        QCOMPARE(opened.Servocankao.has_value(), form == 1);
        if (form == 1)
            QCOMPARE(*opened.Servocankao, ck);
    }

    void unreadable_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("missing kvx") << "missing.kvx";
        QTest::newRow("missing txt") << "missing.txt";
        QTest::newRow("a folder") << "folder.kvx";
        QTest::newRow("no permission") << "locked.kvx";
    }

    // The reason comes back before anything changes; every way in says the same.
    void unreadable()
    {
        QFETCH(QString, name);
        const QString file = path(name);
        if (name.startsWith(u"folder"))
            QVERIFY(QDir().mkpath(file));
        if (name.startsWith(u"locked")) {
            write(file, fixture("walk.kvx"));
            // With the owner's read permission gone, the file exists but opening it for reading
            // fails. Root is not bound by permissions, so the probe below skips the row where the
            // failure cannot be produced.
            QVERIFY(QFile::setPermissions(file, QFileDevice::WriteOwner));
            QFile probe(file);
            if (probe.open(QIODevice::ReadOnly))
                QSKIP("running as root: a file without read permission is still readable");
        }
        // The second argument is the system's reason, whose wording varies, so it only has to be
        // non-empty. A failed check leaves the lambda, not the test, and the remaining ways in are
        // still tried.
        const auto check = [&](const ActionFiles::Opened &opened) {
            QVERIFY(opened.error);
            QCOMPARE(opened.error->key, QStringLiteral("Tmain.FileReadFailed"));
            QCOMPARE(opened.error->args.size(), 2);
            QCOMPARE(opened.error->args[0], file);
            QVERIFY(!opened.error->args[1].isEmpty());
            QVERIFY(opened.lines.isEmpty());
        };
        check(ActionFiles::OpenConfig(file, true, filled(1500), filled(1500)));
        check(ActionFiles::Opentxt(file, false, filled(1500)));
        check(ActionFiles::Opentxtxd(file));
    }

    void damagedAndWrongRoot()
    {
        // The content would be a good command file, but the name makes it an action file. The open
        // must report that and not fall back to reading plain rows.
        const QString damaged = path("damaged.kvx");
        write(damaged, "#1P1500T1000\r\n");
        const ActionFiles::Opened a = ActionFiles::OpenConfig(damaged, true, filled(1500), filled(1500));
        QVERIFY(a.error);
        QCOMPARE(a.error->key, QStringLiteral("Tmain.NotActionFile"));
        QCOMPARE(a.error->args, QStringList{damaged});
        QVERIFY(!a.panelState && !a.Servocankao && a.lines.isEmpty());

        // Well-formed XML with the expected Table1 and Cmd inside, so the root name alone is at
        // fault. It is opened relative, which shows that the check does not depend on the complete
        // form.
        const QString other = path("other.kvx");
        write(other, "<?xml version=\"1.0\"?>\r\n<Other>\r\n  <Table1>\r\n    <Cmd>#1P+0T1</Cmd>\r\n  "
                     "</Table1>\r\n</Other>\r\n");
        const ActionFiles::Opened b = ActionFiles::OpenConfig(other, false, filled(1500), filled(1500));
        QVERIFY(b.error);
        QCOMPARE(b.error->key, QStringLiteral("Tmain.NotActionFile"));
    }

    // A row the file cannot hold stops the save before the old file is touched.
    void unsavableRowLeavesOldFile()
    {
        // The first row is good and the second is not, so a save that wrote rows as it went would
        // already have changed the file by the time it failed.
        const QString file = path("keep.kvx");
        write(file, fixture("walk.kvx"));
        const std::optional<FileError> error =
            ActionFiles::SaveConfig(file, {"#1P1500T100", QStringLiteral("😀")}, panelAt1500());
        QVERIFY(error);
        QCOMPARE(error->key, QStringLiteral("Tmain.LineNotSavable"));
        QCOMPARE(error->row, 1);
        QCOMPARE(contents(file), fixture("walk.kvx"));
    }

    void saveFails_data()
    {
        QTest::addColumn<QString>("where");
        QTest::newRow("parent is a file") << "file";
        QTest::newRow("read-only folder") << "readonly";
    }

    void saveFails()
    {
        QFETCH(QString, where);
        QString file;
        if (where == u"file") {
            write(path("plain"), "x");
            // A regular file stands where the path needs a folder, so nothing can be created below
            // it, whatever the user's rights.
            file = path("plain/walk.kvx");
        } else {
            const QString folder = path("readonly");
            QVERIFY(QDir().mkpath(folder));
            // Read and execute without write lets the folder be entered, but no file can be
            // created in it. The probe skips the row for root, who could still write there.
            QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
            QFile probe(folder + QStringLiteral("/probe"));
            if (probe.open(QIODevice::WriteOnly)) {
                probe.remove();
                QSKIP("running as root: a read-only folder is still writable");
            }
            file = folder + QStringLiteral("/walk.kvx");
        }
        const std::optional<FileError> error = ActionFiles::SaveConfig(file, kWalk, panelAt1500());
        QVERIFY(error);
        QCOMPARE(error->key, QStringLiteral("Tmain.FileSaveFailed"));
        QCOMPARE(error->args.size(), 2);
        QCOMPARE(error->args[0], file);
        QVERIFY(!error->args[1].isEmpty());
        // A failed save must not leave an empty or partial file under the requested name.
        QVERIFY(!QFile::exists(file));
    }

    void interruptedSave_data()
    {
        QTest::addColumn<bool>("killed");
        QTest::newRow("killed halfway") << true;
        QTest::newRow("disk full halfway") << false;
    }

    // A child process saves a large list while a file-size limit stops the write in
    // the middle: the kernel either kills it there (SIGXFSZ) or fails the write.
    // Either way the old file is whole afterwards.
    void interruptedSave()
    {
        QFETCH(bool, killed);
        const QString file = path("big.kvx");
        write(file, fixture("walk.kvx"));
        QStringList big;
        for (int i = 0; i < 4000; ++i) // about 300 KB, well past the limit
            big.append(QStringLiteral("#1P%1#2P1500#3P1500T100").arg(500 + i % 2000));
        // Built before the fork, so the child has nothing left to do but set its limits and save.
        const ActionFiles::Panel panel = panelAt1500();

        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            // SIGXFSZ dumps core by default; a limit of zero keeps the killed child from leaving a
            // core file behind.
            rlimit core{0, 0};
            setrlimit(RLIMIT_CORE, &core);
            // 64 KiB, set in the child alone, so the parent's later writes are not affected. It
            // applies to whatever file the child writes, including a temporary one.
            rlimit size{64 * 1024, 64 * 1024};
            setrlimit(RLIMIT_FSIZE, &size);
            // The default action kills the process at the write that passes the limit. With the
            // signal ignored, that write fails with an error instead, which acts like a full disk.
            std::signal(SIGXFSZ, killed ? SIG_DFL : SIG_IGN);
            const std::optional<FileError> error = ActionFiles::SaveConfig(file, big, panel);
            // _exit ends the child at once. Returning would carry on the test run in a second
            // process, and a normal exit could flush output buffers copied from the parent. 42
            // means the save reported the expected error; 1 means success or another error.
            _exit(error && error->key == QStringLiteral("Tmain.FileSaveFailed") ? 42 : 1);
        }
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        if (killed) {
            // The signal number is checked too, so a crash for another reason does not pass as the
            // intended kill.
            QVERIFY(WIFSIGNALED(status));
            QCOMPARE(WTERMSIG(status), SIGXFSZ);
        } else {
            QVERIFY(WIFEXITED(status));
            QCOMPARE(WEXITSTATUS(status), 42); // the save said it failed
        }
        QCOMPARE(contents(file), fixture("walk.kvx"));
    }

    // Every key the files return has its row, and every language uses each value.
    void messagesExist_data()
    {
        // The number is how many values the error carries. It has to match the args that the tests
        // above expect, such as two for FileReadFailed: the path and the reason.
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("args");
        QTest::newRow("read") << "Tmain.FileReadFailed" << 2;
        QTest::newRow("not an action file") << "Tmain.NotActionFile" << 1;
        QTest::newRow("save") << "Tmain.FileSaveFailed" << 2;
        QTest::newRow("row not savable") << "Tmain.LineNotSavable" << 2;
        QTest::newRow("row not rereadable") << "Tmain.LineNotRereadable" << 1;
    }

    void messagesExist()
    {
        QFETCH(QString, key);
        QFETCH(int, args);
        for (const char *language : {"zh-CN", "zh-TW", "English"}) {
            const QString text = TextTable::builtIn().LangString(key, QString::fromLatin1(language));
            QVERIFY2(!text.isEmpty(), language);
            // Placeholders count from %1. A translation lacking one would silently drop a path or
            // a reason from the message.
            for (int n = 1; n <= args; ++n)
                QVERIFY2(text.contains(u'%' + QString::number(n)), language);
        }
    }

    // Unsaved changes: any edit marks the caption; open, save and close clear it.
    void documentTracksEdits()
    {
        CommandListModel model;
        ActionDocument document(QStringLiteral("KORVAND V9.5.0.0"));
        document.trackEdits(&model);
        QSignalSpy captions(&document, &ActionDocument::captionChanged);
        QCOMPARE(document.caption(), QStringLiteral("KORVAND V9.5.0.0"));

        // Loading rows counts as an edit and sets the mark, so opened() has to come after
        // setLines() to clear it. In the other order, a freshly opened file would show "*".
        model.setLines(kWalk);
        document.opened(QStringLiteral("/w/walk.kvx"));
        QVERIFY(!document.isModified());
        QCOMPARE(document.FFileName(), QStringLiteral("/w/walk.kvx"));
        QCOMPARE(document.caption(), QStringLiteral("/w/walk.kvx - KORVAND V9.5.0.0"));

        model.setLine(0, QStringLiteral("#1P1510T1000"));
        QVERIFY(document.isModified());
        QCOMPARE(captions.last().first().toString(), QStringLiteral("*/w/walk.kvx - KORVAND V9.5.0.0"));
        // The document is already marked, so these two edits leave the caption as it is and send
        // no signal; the count of six below depends on that.
        model.appendLine(QStringLiteral("#Delay=1"));
        model.removeLine(0);
        QVERIFY(document.isModified());

        document.saved(QStringLiteral("/w/other.kvx"));
        QCOMPARE(document.caption(), QStringLiteral("/w/other.kvx - KORVAND V9.5.0.0"));
        model.clear();
        // Emptying the model is an edit as well, so closed() comes after clear(), just as opened()
        // comes after loading.
        document.closed();
        QVERIFY(!document.isModified());
        QCOMPARE(document.caption(), QStringLiteral("KORVAND V9.5.0.0"));
        QCOMPARE(captions.count(), 6); // loaded, opened, edited, saved, emptied, closed

        // The name is made absolute against the current folder at this moment, so a later change
        // of folder cannot point it at another file.
        document.opened(QStringLiteral("walk.kvx")); // as a command line may name it
        QCOMPARE(document.FFileName(), QDir::current().absoluteFilePath(QStringLiteral("walk.kvx")));
    }

    // A change of name alone, the list unedited, reaches the window caption: Save As,
    // and Close of an empty list.
    void captionFollowsTheNameAlone()
    {
        CommandListModel model;
        ActionDocument document(QStringLiteral("K"));
        document.trackEdits(&model);
        model.setLines(kWalk);
        document.opened(QStringLiteral("/w/walk.kvx"));
        // Created after the open, so the signals from loading and opening are not counted, and the
        // single one expected next belongs to saved().
        QSignalSpy captions(&document, &ActionDocument::captionChanged);

        document.saved(QStringLiteral("/w/copy.kvx"));
        QCOMPARE(captions.count(), 1);
        QCOMPARE(captions.last().first().toString(), QStringLiteral("/w/copy.kvx - K"));

        model.clear();
        // Clears the mark that clear() set, so the document is unedited when closed() runs and the
        // name is all that changes. A caption sent only on a change of the mark would stay at
        // empty.kvx.
        document.saved(QStringLiteral("/w/empty.kvx"));
        document.closed();
        QCOMPARE(captions.last().first().toString(), QStringLiteral("K"));
    }
};

// Runs with a core application but no GUI, so the list model, the document and the signal spies
// here have to work without a display.
QTEST_GUILESS_MAIN(TestActionFiles)
#include "tst_actionfiles.moc"
