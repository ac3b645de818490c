/*
 * Checks the text handling behind a device list: telling serial paths from TCP, building the list,
 * splitting extra paths, cutting an entry down to its port and choosing the entry to preselect.
 * The tests work on plain strings and open no device, so no hardware and no application object are
 * needed. Most cases are table rows that pair an input with its expected result. The tests share
 * no state and can run in any order.
 */
#include "link/deviceentries.h"

#include <QTest>

using DeviceEntries::Kind;
// The Kind column stores its values through Qt's meta-type system, and QFETCH reads them back by
// that type.
Q_DECLARE_METATYPE(DeviceEntries::Kind)

class TestDeviceEntries final : public QObject
{
    Q_OBJECT

private slots:
    void classify_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<Kind>("kind");
        QTest::newRow("usb adapter") << "/dev/ttyUSB0 (USB-SERIAL CH340)" << Kind::DevicePath;
        QTest::newRow("pseudo-terminal") << "/dev/pts/7" << Kind::DevicePath;
        QTest::newRow("tcp") << "TCP" << Kind::Tcp;
        // TCP counts only as the whole entry, not as a part of a device name.
        QTest::newRow("a device named like tcp") << "/dev/ttyTCP0" << Kind::DevicePath;
        // Any path given is a serial device, wherever it lives.
        QTest::newRow("socat link outside /dev") << "/tmp/ttyV0" << Kind::DevicePath;
        QTest::newRow("relative path") << "ttyV0" << Kind::DevicePath;
        QTest::newRow("path holding COM") << "/tmp/COM1-link" << Kind::DevicePath;
        QTest::newRow("empty") << "" << Kind::None;
    }
    void classify()
    {
        QFETCH(QString, entry);
        QFETCH(Kind, kind);
        QCOMPARE(DeviceEntries::classify(entry), kind);
    }

    void buildListsPortsThenExtrasThenTcp()
    {
        // A missing description and one of blanks only both leave the bare path, without empty
        // brackets.
        const QList<DeviceEntries::PortDescriptor> ports = {
            {QStringLiteral("/dev/ttyUSB0"), QStringLiteral("USB-SERIAL CH340")},
            {QStringLiteral("/dev/ttyS0"), QString()},
            {QStringLiteral("/dev/ttyACM0"), QStringLiteral("  ")},
        };
        // The second path is already among the ports and must not be listed twice.
        const QStringList extra = {QStringLiteral("/dev/pts/4"), QStringLiteral("/dev/ttyS0")};
        QCOMPARE(DeviceEntries::build(ports, extra),
                 QStringList({"/dev/ttyUSB0 (USB-SERIAL CH340)", "/dev/ttyS0", "/dev/ttyACM0", "/dev/pts/4", "TCP"}));
        // TCP needs no hardware, so it is offered even when no port is found.
        QCOMPARE(DeviceEntries::build({}, {}), QStringList({"TCP"}));
    }

    void splitExtraPaths()
    {
        // The colons cut this into four pieces, two of them empty. Those are dropped and the
        // blanks around the second path are trimmed, which leaves two paths.
        QCOMPARE(DeviceEntries::splitExtraPaths(QStringLiteral("/dev/pts/3:: /dev/pts/9 :")),
                 QStringList({"/dev/pts/3", "/dev/pts/9"}));
        QVERIFY(DeviceEntries::splitExtraPaths(QString()).isEmpty());
    }

    void portName_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("port");
        QTest::newRow("with description") << "/dev/ttyUSB0 (USB-SERIAL CH340)" << "/dev/ttyUSB0";
        QTest::newRow("bare path") << "/dev/pts/3" << "/dev/pts/3";
        QTest::newRow("windows") << "COM3 (USB-SERIAL CH340)" << "COM3";
        // Nothing stands before the bracket, so the port comes out empty.
        QTest::newRow("description only") << "(ghost)" << "";
    }
    void portName()
    {
        QFETCH(QString, entry);
        QFETCH(QString, port);
        QCOMPARE(DeviceEntries::portName(entry), port);
    }

    void preselect_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("saved");
        QTest::addColumn<bool>("allowFirst");
        QTest::addColumn<int>("index");
        // The saved default "COM1" is a substring of COM10, which stands first.
        QTest::newRow("COM1 matches COM10 first") << QStringList{"COM10 (A)", "COM1 (B)", "TCP"} << "COM1" << true << 0;
        QTest::newRow("linux equivalent")
            << QStringList{"/dev/ttyUSB10 (A)", "/dev/ttyUSB1 (B)", "TCP"} << "/dev/ttyUSB1" << true << 0;
        // The description makes the saved text unique: it is no part of the ttyUSB10 entry, so the
        // search goes on to index 1.
        QTest::newRow("whole saved entry") << QStringList{"/dev/ttyUSB10 (A)", "/dev/ttyUSB1 (B)", "TCP"}
                                           << "/dev/ttyUSB1 (B)" << true << 1;
        QTest::newRow("saved TCP") << QStringList{"/dev/ttyS0", "TCP"} << "TCP" << true << 1;
        QTest::newRow("gone: first entry") << QStringList{"/dev/ttyS0", "TCP"} << "COM1" << true << 0;
        // Without allowFirst, a value that matches nothing gives -1 instead of falling back to
        // index 0.
        QTest::newRow("gone: nothing") << QStringList{"9600", "19200"} << "12345" << false << -1;
        // 19200 does not contain the digits 9600 in a row, so the first entry is passed over.
        QTest::newRow("baud 9600 not 19200") << QStringList{"19200", "9600"} << "9600" << false << 1;
        // The fallback to the first entry needs an entry to fall back to.
        QTest::newRow("empty list") << QStringList{} << "COM1" << true << -1;
    }
    void preselect()
    {
        QFETCH(QStringList, entries);
        QFETCH(QString, saved);
        QFETCH(bool, allowFirst);
        QFETCH(int, index);
        QCOMPARE(DeviceEntries::preselect(entries, saved, allowFirst), index);
    }
};

QTEST_APPLESS_MAIN(TestDeviceEntries)
#include "tst_deviceentries.moc"
