/*
 * Checks how Settings and ConfigFile read and write config.ini: defaults for what is missing,
 * limits on stored values, text encodings, and damaged or write-protected files. Each test works
 * in its own temporary folder. Input is written as raw bytes, then read through the classes, and
 * where the exact form on disk matters the bytes are read back directly. A new Settings object on
 * the same path is the usual proof that a value came from the file and not from memory.
 */
#include "settings/configfile.h"
#include "settings/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>
#include <unistd.h>

using Problem = ConfigFile::Problem;
// Lets the enum be a column type in the data tables, which hold their values as QVariant.
Q_DECLARE_METATYPE(ConfigFile::Problem)

namespace {
// A file that cannot be opened gives the same empty result as an empty file, so tests that care
// about the difference ask QFile::exists as well.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
// Replaces the whole content. The file is closed on return, so the bytes are on disk before the
// code under test opens it. A failed QVERIFY here marks the test as failed but returns only from
// this function; the caller goes on.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
// The most memory this process has held so far, in KiB.
long peakKib()
{
    // This peak never falls, so the difference of two readings shows only growth beyond the
    // earlier peak. Anything large that is read before the first reading hides later use.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}
constexpr qint64 kHuge = 100 * 1024 * 1024;
// Bytes of an executable with a few settings lines among them.
constexpr char kBinaryBytes[] = "\x7f" "ELF\x02\x01\x01\x00\x00\x00\x03\x00>\x00\n[Config]\nLang=English\n\x00\x00"
                                "\xff\x00\nCOM=/dev/ttyUSB1\n\x05k\x06=\x07v\x1b\x01";
// The length is given because the bytes contain zeros, at which a plain C string would end; the -
// 1 drops the zero that the compiler adds. In the array "\x7f" stands apart from "ELF" because E
// is a hexadecimal digit and would be read into the escape.
const QByteArray kBinary(kBinaryBytes, sizeof(kBinaryBytes) - 1);
} // namespace

class TestConfigFile final : public QObject
{
    Q_OBJECT

private slots:
    void missingFileAndKeysReadDefaults()
    {
        QTemporaryDir dir;
        // The path lies in a fresh folder, so there is no file and each value below is the
        // built-in default.
        Settings s(dir.filePath(QStringLiteral("config.ini")));
        QVERIFY(!s.fileExists());
        QCOMPARE(s.language(), QStringLiteral("zh-CN"));
        QCOMPARE(s.tcpHost(), QStringLiteral("192.168.4.1"));
        QCOMPARE(s.tcpPort(), QStringLiteral("6000"));
        QCOMPARE(s.com(), QStringLiteral("COM1"));
        QCOMPARE(s.baud(), QStringLiteral("9600"));
        QVERIFY(!s.fileExists()); // reading never creates the file
    }

    // A channel's limits as stored; a value that does not read limits nothing.
    void storedLimits_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::newRow("set") << QByteArray("800-2200") << 800 << 2200;
        QTest::newRow("blanks") << QByteArray(" 800 - 2200 ") << 800 << 2200;
        // A reversed pair is not swapped: the result is the full range of 500 to 2500 and not 800
        // to 2200.
        QTest::newRow("reversed") << QByteArray("2200-800") << 500 << 2500;
        QTest::newRow("outside the board's range") << QByteArray("100-3000") << 500 << 2500;
        QTest::newRow("words") << QByteArray("low-high") << 500 << 2500;
        QTest::newRow("empty") << QByteArray("") << 500 << 2500;
    }
    void storedLimits()
    {
        QFETCH(QByteArray, value);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("config.ini"));
        writeAll(path, "[Config]\r\nServo7.Limits=" + value + "\r\n");
        Settings s(path);
        QTEST(s.limits(7).minimum, "minimum");
        QTEST(s.limits(7).maximum, "maximum");
        // Channel 8 has no key in the file, so it must get the default range whatever channel 7
        // holds.
        QCOMPARE(s.limits(8), PulseLimits::Range{});
        MotionGate gate;
        // The gate must end up with the same range that limits() returns, so a refused value opens
        // the full range there too.
        s.loadSetups(gate);
        QCOMPARE(gate.limits().range(7), s.limits(7));

        QVERIFY(s.setLimits(9, {700, 2300}));
        QVERIFY(readAll(path).contains("Servo9.Limits=700-2300"));
        // Read through a new object, so the range has to come from the file. The extra parentheses
        // keep the comma inside the braces from splitting the macro's arguments.
        QCOMPARE(Settings(path).limits(9), (PulseLimits::Range{700, 2300}));
    }

    // Trim and speed are held to what the dialog offers; junk reads as none; a name
    // survives the file; the soft start falls back to its default when unreadable.
    void channelSetups()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("config.ini"));
        writeAll(path, "[Config]\r\nServo3.Trim=-900\r\nServo3.Speed=abc\r\nServo4.Speed=250\r\n"
                       "SoftStart=-5\r\n");
        Settings s(path);
        // A number beyond the range is held to the nearest end, while text that is no number
        // counts as 0. The two cases differ: -900 still gives a trim, "abc" gives no speed.
        QCOMPARE(s.channelSetup(3).trim, -ChannelSetup::kTrimMost);
        QCOMPARE(s.channelSetup(3).speed, 0);
        QCOMPARE(s.channelSetup(4).speed, 250);
        // A negative soft start falls back to the default and is not raised to 0, because 0 is a
        // valid setting of its own, as shown below.
        QCOMPARE(s.softStart(), MotionGate::kSoftStartDefault);
        QCOMPARE(s.channelSetup(5), ChannelSetup{});

        // Limits, trim, speed and name are stored together and compared as one value after the way
        // through the file and into the gate.
        const ChannelSetup knee{{800, 2200}, 40, 900, QStringLiteral("L knee")};
        QVERIFY(s.setChannelSetup(5, knee));
        QVERIFY(s.setValue(Settings::kSoftStart, QStringLiteral("0")));
        MotionGate gate;
        Settings(path).loadSetups(gate);
        QCOMPARE(gate.setup(5), knee);
        QCOMPARE(gate.softStart(), 0);
        // The setup stores its limits under the same key and in the same form as setLimits(), so
        // either call can read what the other wrote.
        QVERIFY(readAll(path).contains("Servo5.Limits=800-2200"));
    }

    // The divider's place: two sensible heights, or nothing, which leaves the divider
    // where the window puts it.
    void storedDivider_data()
    {
        // One bad number discards the pair: "0,250" gives an empty list and not a list with the
        // 250 kept.
        QTest::addColumn<QString>("value");
        QTest::addColumn<QList<int>>("sizes");
        QTest::newRow("two heights") << "400,250" << QList<int>{400, 250};
        QTest::newRow("blanks") << " 400 , 250 " << QList<int>{400, 250};
        QTest::newRow("one number") << "400" << QList<int>{};
        QTest::newRow("three numbers") << "400,250,10" << QList<int>{};
        QTest::newRow("zero") << "0,250" << QList<int>{};
        QTest::newRow("negative") << "-5,250" << QList<int>{};
        QTest::newRow("huge") << "400,99999999" << QList<int>{};
        QTest::newRow("words") << "top,bottom" << QList<int>{};
    }
    void storedDivider()
    {
        QFETCH(QString, value);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("config.ini"));
        Settings s(path);
        // With no file there is no stored place, and the answer is the same empty list as for a
        // value that does not read.
        QCOMPARE(s.splitterSizes(), QList<int>());
        // Written as plain text, since setSplitterSizes() takes numbers and could not store words
        // or blanks.
        QVERIFY(s.setValue(Settings::kSplitterSizes, value));
        QTEST(s.splitterSizes(), "sizes");
        QVERIFY(s.setSplitterSizes({300, 350}));
        QCOMPARE(Settings(path).splitterSizes(), (QList<int>{300, 350}));
    }

    void valuesAreWrittenExactlyAndUnknownKeysKept()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("config.ini"));
        writeAll(path, "[Config]\nMyOwnKey=keep me\nLang=zh-TW\n[Other]\nx=1\n");
        const ConfigFile cfg(path);
        // The value holds an equals sign, quotes and commas. It comes back whole only if a line is
        // split at its first equals sign and the rest is taken as it stands.
        const QString json = QStringLiteral("{\"FileList\":[{\"name\":\"a=b.txt\",\"size\":12}]}");
        QVERIFY(cfg.setValue(QStringLiteral("FileList"), json));
        QVERIFY(cfg.setValue(QStringLiteral("COM"), QStringLiteral("/dev/ttyUSB0 (USB-SERIAL CH340)")));
        // The key differs from the stored "Lang" only in case, so this has to replace that line; a
        // second line beside it could leave the old zh-TW in force.
        QVERIFY(cfg.setValue(QStringLiteral("lang"), QStringLiteral("English"))); // keys in any case

        QCOMPARE(cfg.value(QStringLiteral("FileList")), json);
        QCOMPARE(cfg.value(QStringLiteral("Lang")), QStringLiteral("English"));
        QCOMPARE(cfg.value(QStringLiteral("MyOwnKey")), QStringLiteral("keep me"));
        const QByteArray text = readAll(path);
        // Looks at the raw bytes to show that the value is stored without quotes or escapes, which
        // QSettings would add, and that the line ends in a plain line feed as in the file given.
        QVERIFY(text.contains("FileList=" + json.toUtf8() + '\n'));
        QVERIFY(text.contains("COM=/dev/ttyUSB0 (USB-SERIAL CH340)\n"));
        QVERIFY(text.contains("[Other]"));
    }

    void readBatchReadsOnceAndNeverHidesAWrite()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("config.ini"));
        writeAll(path, "[Config]\nLang=zh-TW\nCOM=/dev/ttyS0\n");
        const ConfigFile cfg(path);
        {
            // The content is held from here on. No value is read before the file changes below, so
            // the batch must have its copy once it is built, not at the first question.
            const ConfigFile::ReadBatch batch(cfg);
            const ConfigFile::ReadBatch nested(cfg);
            // Another program's change is not seen while the batch lives...
            writeAll(path, "[Config]\nLang=English\nCOM=/dev/ttyS0\n");
            QCOMPARE(cfg.value(QStringLiteral("lang")), QStringLiteral("zh-TW"));
            // A key missing from the held content gives the caller's default, just as it does
            // without a batch.
            QCOMPARE(cfg.value(QStringLiteral("Missing"), QStringLiteral("fallback")), QStringLiteral("fallback"));
            // ...but a write of its own ends it.
            QVERIFY(cfg.setValue(QStringLiteral("COM"), QStringLiteral("/dev/ttyUSB0")));
            QCOMPARE(cfg.value(QStringLiteral("COM")), QStringLiteral("/dev/ttyUSB0"));
            // The write went on top of the file as it is on disk, not on top of the held copy.
            // Otherwise the other program's English would have been overwritten with the old
            // zh-TW. It also ends the hold for both nested batches.
            QCOMPARE(cfg.value(QStringLiteral("Lang")), QStringLiteral("English"));
        }
        writeAll(path, "[Config]\nLang=zh-CN\n");
        QCOMPARE(cfg.value(QStringLiteral("Lang")), QStringLiteral("zh-CN")); // reads anew once it ended
    }

    void gbkFileFromAnotherProgramReads()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("config.ini"));
        // These bytes are not valid UTF-8, since 0xB1 cannot begin a character there, and that is
        // what tells the reader to try GBK.
        writeAll(path, "[Config]\r\nImageUrl=/home/u/\xB1\xB3\xBE\xB0.png\r\n"); // 背景 in GBK
        const ConfigFile cfg(path);
        QCOMPARE(cfg.value(QStringLiteral("ImageUrl")), QStringLiteral("/home/u/背景.png"));
        QVERIFY(cfg.setValue(QStringLiteral("Lang"), QStringLiteral("zh-CN")));
        // Rewritten in UTF-8 without losing the value.
        QCOMPARE(cfg.value(QStringLiteral("ImageUrl")), QStringLiteral("/home/u/背景.png"));
        // The UTF-8 bytes of the same two characters: saving an unrelated key has converted the
        // whole file.
        QVERIFY(readAll(path).contains("\xE8\x83\x8C\xE6\x99\xAF"));
    }

    void lineBreaksCannotForgeKeys()
    {
        QTemporaryDir dir;
        const ConfigFile cfg(dir.filePath(QStringLiteral("config.ini")));
        // Written as it stands, this value would put "Lang=de" on a line of its own, and the next
        // read would take it for a setting.
        QVERIFY(cfg.setValue(QStringLiteral("TcpHost"), QStringLiteral("host\r\nLang=de")));
        QCOMPARE(cfg.value(QStringLiteral("Lang"), QStringLiteral("none")), QStringLiteral("none"));
    }

    // Whatever config.ini holds, the start reads what it can, and the first save keeps
    // every byte of a damaged file beside the new one.
    void damagedFilesReadWhatParses_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("sparseSize"); // > 0: a file of that size with no data
        QTest::addColumn<Problem>("problem");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("com");
        QTest::addColumn<QString>("imageUrl");
        QTest::newRow("empty") << QByteArray() << qint64(0) << Problem::None << "zh-CN"
                               << "COM1"
                               << "Null";
        // A last line without a line break still counts, and what is there of its value is used.
        QTest::newRow("cut in a line") << QByteArray("[Config]\nLang=English\nCOM=/dev/tty") << qint64(0)
                                       << Problem::None << "English"
                                       << "/dev/tty"
                                       << "Null";
        // Cut inside the last character: the rest is still UTF-8, not GBK mojibake.
        QTest::newRow("cut in a character")
            << QByteArray("[Config]\r\nImageUrl=/home/u/\xE8\x83\x8C\xE6\x99\xAF.png\r\nCOM=/dev/\xE8\x83") << qint64(0)
            << Problem::None << "zh-CN"
            << "/dev/"
            << "/home/u/背景.png";
        // The lines among the binary bytes are still used, but the file is reported as damaged, so
        // the first save puts it aside.
        QTest::newRow("binary") << kBinary << qint64(0) << Problem::Binary << "English"
                                << "/dev/ttyUSB1"
                                << "Null";
        QTest::newRow("100 MB") << QByteArray() << kHuge << Problem::TooLarge << "zh-CN"
                                << "COM1"
                                << "Null";
        // The head is 22 bytes, so the file is 22 bytes over the limit. Its Lang line would read
        // well, yet the default is expected: a file that is too large is not read in part.
        QTest::newRow("just over the limit")
            << QByteArray("[Config]\nLang=English\n").append(ConfigFile::kMaxBytes, '#') << qint64(0)
            << Problem::TooLarge << "zh-CN"
            << "COM1"
            << "Null";
    }
    void damagedFilesReadWhatParses()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, sparseSize);
        QFETCH(Problem, problem);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("config.ini"));
        writeAll(path, bytes);
        if (sparseSize > 0)
            QVERIFY(QFile::resize(path, sparseSize));
        // The sparse file is not read here, because that would raise the peak before it is
        // measured and the memory check below could no longer fail.
        const QByteArray before = sparseSize > 0 ? QByteArray() : readAll(path);
        const long peakBefore = peakKib();

        Settings s(path);
        // Taken before the first save. For a damaged file keptAs already names the place it will
        // be moved to, so the user can be told in advance.
        const ConfigFile::Health health = s.file().health();
        QCOMPARE(health.problem, problem);
        QTEST(s.language(), "lang");
        QTEST(s.com(), "com");
        QTEST(s.value(Settings::kImageUrl), "imageUrl");
        // The first save. It moves a damaged file aside and writes a new one from what was read
        // plus this value.
        QVERIFY(s.setBaud(QStringLiteral("115200")));
        QCOMPARE(s.baud(), QStringLiteral("115200"));
        QTEST(s.language(), "lang"); // what parsed is saved again

        const QString aside = path + QStringLiteral(".damaged");
        // An empty or cut file counts as healthy: it is simply rewritten, and no copy is left
        // beside it.
        if (problem == Problem::None) {
            QVERIFY(health.keptAs.isEmpty());
            QVERIFY(!QFile::exists(aside));
            return;
        }
        QCOMPARE(health.keptAs, aside);
        if (sparseSize > 0) {
            // Equal size shows that the whole file was put aside, without reading its content
            // here.
            QCOMPARE(QFileInfo(aside).size(), sparseSize);
            // Never read into memory: that alone would take 100 MB.
            QVERIFY2(peakKib() - peakBefore < 30 * 1024, qPrintable(QString::number(peakKib() - peakBefore)));
        } else {
            QCOMPARE(readAll(aside), before);
        }
        QCOMPARE(s.file().health().problem, Problem::None);
        // A later damage never replaces the copy kept before.
        const qint64 keptSize = QFileInfo(aside).size();
        writeAll(path, kBinary);
        // The name ending in .damaged is taken by the first copy, so the next one gets .1 after
        // it; the first must keep its size.
        QCOMPARE(s.file().health().keptAs, aside + QStringLiteral(".1"));
        QVERIFY(s.setBaud(QStringLiteral("9600")));
        QCOMPARE(readAll(aside + QStringLiteral(".1")), kBinary);
        QCOMPARE(QFileInfo(aside).size(), keptSize);
    }

    // A file the program may not replace, or cannot read, is never written; every
    // write says why, and the start is told what will not be saved.
    void untouchableFilesAreNeverWritten_data()
    {
        // The fault is a plain word that the test turns into permissions or folders. The reported
        // problem and the reason for the failed write are separate columns because they can
        // differ.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<Problem>("problem");
        QTest::addColumn<QString>("lang"); // what reads from it
        QTest::addColumn<QString>("why");  // in the reason of a failed write
        QTest::newRow("read-only") << "read-only" << Problem::ReadOnly << "English"
                                   << "read-only";
        // Both faults apply. Binary is the one reported, but the write still fails for being
        // read-only, so the damaged file is not put aside either.
        QTest::newRow("read-only and binary") << "read-only binary" << Problem::Binary << "English"
                                              << "read-only";
        QTest::newRow("a folder in its place") << "folder" << Problem::Unreadable << "zh-CN"
                                               << "cannot be read";
        QTest::newRow("no permission to read") << "unreadable" << Problem::Unreadable << "zh-CN"
                                               << "cannot be read";
        // The first letter is left out so that the text matches with a capital or a small one.
        QTest::newRow("folder not writable") << "folder not writable" << Problem::FolderUnwritable << "English"
                                             << "ermission denied";
        QTest::newRow("no folder at all") << "folder is a file" << Problem::FolderUnwritable << "zh-CN"
                                          << "";
    }
    void untouchableFilesAreNeverWritten()
    {
        QFETCH(QString, fault);
        QFETCH(Problem, problem);
        // Permissions do not hold root back, so those two faults cannot be produced when the tests
        // run as root.
        const bool root = geteuid() == 0;
        if (root && (fault == QLatin1StringView("unreadable") || fault == QLatin1StringView("folder not writable")))
            QSKIP("root reads and writes whatever the permissions say");
        QTemporaryDir dir;
        QString folder = dir.path();
        if (fault == QLatin1StringView("folder is a file")) {
            folder = dir.filePath(QStringLiteral("plain"));
            writeAll(folder, "x");
        }
        const QString path = folder + QStringLiteral("/config.ini");
        const QString name = QStringLiteral("config.ini");
        QByteArray bytes = fault.contains(QLatin1StringView("binary")) ? kBinary : QByteArray("[Config]\nLang=English\n");
        if (fault == QLatin1StringView("folder"))
            QVERIFY(QDir(dir.path()).mkdir(name));
        else if (fault != QLatin1StringView("folder is a file"))
            writeAll(path, bytes);
        if (fault.startsWith(QLatin1StringView("read-only")))
            QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
        if (fault == QLatin1StringView("unreadable"))
            QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
        // Writable again at the end, or the temporary folder could not be removed.
        const auto restore = qScopeGuard([&folder] {
            // The guard is declared after the temporary folder and so runs before that is removed.
            // It also runs when a failed check returns early.
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        });
        if (fault == QLatin1StringView("folder not writable"))
            QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        // Taken once the fault is in place. Hidden entries are included so that a temporary file
        // left over from a failed write would show up.
        const QStringList filesBefore = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);

        Settings s(path);
        const ConfigFile::Health health = s.file().health();
        QCOMPARE(health.problem, problem);
        QVERIFY(health.keptAs.isEmpty()); // nothing will be moved
        QTEST(s.language(), "lang");
        // The call must report the failure itself; lastError() then has to give a reason fitting
        // the fault.
        QVERIFY(!s.setLanguage(QStringLiteral("zh-TW")));
        QFETCH(QString, why);
        QVERIFY2(!s.lastError().isEmpty() && s.lastError().contains(why), qPrintable(s.lastError()));
        // The refused value must not live on in memory: the language is still the one read before,
        // so the program never shows a setting that is not stored.
        QTEST(s.language(), "lang");
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), filesBefore);
        // Compared only where the file can be read; for the other faults the list of entries above
        // is the check.
        if (QFileInfo(path).isFile() && QFileInfo(path).isReadable())
            QCOMPARE(readAll(path), bytes);
    }

    void failedWriteSaysWhy()
    {
        // A folder that is really a file fails even for root.
        QTemporaryDir dir;
        // The path needs "plain" to be a folder, and it is a file. That is not a matter of
        // permissions, so this case needs no skip for root.
        const QString notAFolder = dir.filePath(QStringLiteral("plain"));
        writeAll(notAFolder, "x");
        Settings s(notAFolder + QStringLiteral("/config.ini"));
        QVERIFY(!s.setLanguage(QStringLiteral("English")));
        QVERIFY(!s.lastError().isEmpty());
        // The failed write leaves the default in force, and the file that stands in the folder's
        // place keeps its content.
        QCOMPARE(s.language(), QStringLiteral("zh-CN"));
        QCOMPARE(readAll(notAFolder), QByteArray("x"));
    }
};

// No application object is created, so these tests work without an event loop and without a
// display.
QTEST_APPLESS_MAIN(TestConfigFile)
#include "tst_configfile.moc"
