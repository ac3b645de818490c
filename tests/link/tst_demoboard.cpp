// Starting the simulated board for --demo: where it is found, and every way a start can
// go wrong ends in one clear report instead of a window waiting for ever.
#include "link/demoboard.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

namespace {
QString writeScript(const QTemporaryDir &dir, const QString &name, const QByteArray &body)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write("#!/bin/sh\n" + body + "\n");
    // Closing writes the buffered text out before the script is started; Linux also refuses to run
    // a file that is still open for writing.
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}
} // namespace

class TestDemoBoard final : public QObject
{
    Q_OBJECT

private slots:
    void findsTheSimulatorBesideTheExecutableFirst()
    {
        QTemporaryDir beside;
        QTemporaryDir onPath;
        const QString local = writeScript(beside, QStringLiteral("korvand-board-sim"), "exit 0");
        const QString installed = writeScript(onPath, QStringLiteral("korvand-board-sim"), "exit 0");
        // PATH belongs to the whole process, so the old value is put back at the end for whatever
        // runs later.
        const QByteArray oldPath = qgetenv("PATH");
        qputenv("PATH", onPath.path().toLocal8Bit());
        QCOMPARE(DemoBoard::findSimulator(beside.path()), local);
        // With nothing beside the executable, the search falls through to PATH.
        QTemporaryDir empty;
        QCOMPARE(DemoBoard::findSimulator(empty.path()), installed);
        qputenv("PATH", empty.path().toLocal8Bit());
        QCOMPARE(DemoBoard::findSimulator(empty.path()), QString());
        qputenv("PATH", oldPath);
    }

    void reportsTheAnnouncedPort()
    {
        QTemporaryDir dir;
        // The first line is no address and must be passed over. The exec turns the shell itself
        // into the sleep, so the process that was started stays alive after announcing its port.
        const QString sim = writeScript(dir, QStringLiteral("sim"),
                                        "echo starting; echo tcp://127.0.0.1:40123; exec sleep 30");
        DemoBoard demo;
        QSignalSpy ready(&demo, &DemoBoard::ready);
        QSignalSpy failed(&demo, &DemoBoard::failed);
        demo.start(sim);
        QTRY_COMPARE(ready.size(), 1);
        QCOMPARE(ready.constFirst().constFirst().value<quint16>(), quint16(40123));
        QCOMPARE(demo.port(), quint16(40123));
        QCOMPARE(failed.size(), 0);
    }

    void failedStarts_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QString>("why");
        QTest::newRow("ends at once") << QByteArray("exit 3") << "exit code 3";
        // 70000 is above 65535, the highest port; squeezed into a quint16 it would turn into 4464
        // and look usable.
        QTest::newRow("port out of range") << QByteArray("echo tcp://127.0.0.1:70000; exec sleep 30")
                                           << "unusable port";
        QTest::newRow("never announces") << QByteArray("exec sleep 30") << "in time";
        QTest::newRow("missing program") << QByteArray() << "";
    }
    void failedStarts()
    {
        QFETCH(QByteArray, script);
        QFETCH(QString, why);
        QTemporaryDir dir;
        // The missing program has no script written, so the start is given a path where no file
        // exists.
        const QString sim = script.isEmpty() ? dir.filePath(QStringLiteral("absent"))
                                             : writeScript(dir, QStringLiteral("sim"), script);
        DemoBoard demo;
        QSignalSpy ready(&demo, &DemoBoard::ready);
        QSignalSpy failed(&demo, &DemoBoard::failed);
        // The 300 ms limit runs out long before the 30 s sleep and well inside the default wait of
        // QTRY_COMPARE.
        demo.start(sim, 300ms);
        QTRY_COMPARE(failed.size(), 1);
        QVERIFY2(failed.constFirst().constFirst().toString().contains(why),
                 qPrintable(failed.constFirst().constFirst().toString()));
        QCOMPARE(ready.size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestDemoBoard)
#include "tst_demoboard.moc"
