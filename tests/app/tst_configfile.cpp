/*
 * Checks reading and writing of config.ini against real files. Each test makes its own temporary
 * folder, so no config.ini exists until the test or the code under test writes one. Some tests go
 * through ConfigFile by key, the others through the getters of Settings. readAll looks at the
 * bytes on disk, because a value can read back correctly and still be stored in another form than
 * expected.
 */
#include "app/configfile.h"
#include "app/settings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {
QByteArray readAll(const QString &path)
{
    // An empty result stands for a file that cannot be opened as well as for an empty one.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
// Replaces any old content. The file is flushed and closed when f goes out of scope, so a
// ConfigFile made afterwards sees all the bytes.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
} // namespace

class TestConfigFile final : public QObject
{
    Q_OBJECT

private slots:
    void missingFileAndKeysReadDefaults()
    {
        QTemporaryDir dir;
        Settings s(dir.filePath(QStringLiteral("config.ini")));
        QVERIFY(!s.fileExists());
        QCOMPARE(s.language(), QStringLiteral("zh-CN"));
        QCOMPARE(s.tcpHost(), QStringLiteral("192.168.4.1"));
        QCOMPARE(s.tcpPort(), QStringLiteral("6000"));
        QCOMPARE(s.com(), QStringLiteral("COM1"));
        QCOMPARE(s.baud(), QStringLiteral("9600"));
        QVERIFY(!s.fileExists()); // reading never creates the file
    }

    void valuesAreWrittenExactlyAndUnknownKeysKept()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("config.ini"));
        writeAll(path, "[Config]\nMyOwnKey=keep me\nLang=zh-TW\n[Other]\nx=1\n");
        const ConfigFile cfg(path);
        // The value itself holds "=" and quotes, so its line has to be split at the first "=" only
        // and written without escapes.
        const QString json = QStringLiteral("{\"FileList\":[{\"name\":\"a=b.txt\",\"size\":12}]}");
        QVERIFY(cfg.setValue(QStringLiteral("FileList"), json));
        QVERIFY(cfg.setValue(QStringLiteral("COM"), QStringLiteral("/dev/ttyUSB0 (USB-SERIAL CH340)")));
        QVERIFY(cfg.setValue(QStringLiteral("lang"), QStringLiteral("English"))); // keys in any case

        QCOMPARE(cfg.value(QStringLiteral("FileList")), json);
        QCOMPARE(cfg.value(QStringLiteral("Lang")), QStringLiteral("English"));
        QCOMPARE(cfg.value(QStringLiteral("MyOwnKey")), QStringLiteral("keep me"));
        const QByteArray text = readAll(path);
        QVERIFY(text.contains("FileList=" + json.toUtf8() + '\n'));
        QVERIFY(text.contains("COM=/dev/ttyUSB0 (USB-SERIAL CH340)\n"));
        QVERIFY(text.contains("[Other]"));
    }

    void gbkFileFromAnotherProgramReads()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("config.ini"));
        // These bytes are not valid UTF-8, so reading them as UTF-8 would lose the name.
        writeAll(path, "[Config]\r\nImageUrl=/home/u/\xB1\xB3\xBE\xB0.png\r\n"); // 背景 in GBK
        const ConfigFile cfg(path);
        QCOMPARE(cfg.value(QStringLiteral("ImageUrl")), QStringLiteral("/home/u/背景.png"));
        QVERIFY(cfg.setValue(QStringLiteral("Lang"), QStringLiteral("zh-CN")));
        // Rewritten in UTF-8 without losing the value.
        QCOMPARE(cfg.value(QStringLiteral("ImageUrl")), QStringLiteral("/home/u/背景.png"));
        QVERIFY(readAll(path).contains("\xE8\x83\x8C\xE6\x99\xAF"));
    }

    void lineBreaksCannotForgeKeys()
    {
        QTemporaryDir dir;
        const ConfigFile cfg(dir.filePath(QStringLiteral("config.ini")));
        QVERIFY(cfg.setValue(QStringLiteral("TcpHost"), QStringLiteral("host\r\nLang=de")));
        // Written as it is, the value would put "Lang=de" on a line of its own; getting the
        // fallback "none" shows that no such key arose.
        QCOMPARE(cfg.value(QStringLiteral("Lang"), QStringLiteral("none")), QStringLiteral("none"));
    }

    void failedWriteSaysWhy()
    {
        // A folder that is really a file fails even for root.
        QTemporaryDir dir;
        const QString notAFolder = dir.filePath(QStringLiteral("plain"));
        writeAll(notAFolder, "x");
        Settings s(notAFolder + QStringLiteral("/config.ini"));
        QVERIFY(!s.setLanguage(QStringLiteral("English")));
        QVERIFY(!s.lastError().isEmpty());
        // The refused language is not kept in memory either: the getter still gives the default.
        QCOMPARE(s.language(), QStringLiteral("zh-CN"));
        QCOMPARE(readAll(notAFolder), QByteArray("x"));
    }
};

QTEST_APPLESS_MAIN(TestConfigFile)
#include "tst_configfile.moc"
