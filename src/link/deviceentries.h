#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The entries of the device list and what each one means.
namespace DeviceEntries {

enum class Kind
{
    None,
    ComPort,    // "COM…": a port name on Windows
    DevicePath, // any other path: the serial link on Linux
    Tcp,
};

struct PortDescriptor
{
    QString location;    // e.g. /dev/ttyUSB0
    QString description; // e.g. USB-SERIAL CH340, may be empty
};

inline constexpr QLatin1StringView kTcpEntry{"TCP"};

// The serial rates offered for the board, slowest first.
const QStringList &baudRates();

// "TCP" is the TCP link; every other entry is a serial device ("COM…" names on Windows).
Kind classify(const QString &entry);

// One entry per port ("location (description)"), then the extra paths not already
// listed, then "TCP".
QStringList build(const QList<PortDescriptor> &ports, const QStringList &extraPaths);

// Extra device paths from a colon-separated list such as KORVAND_EXTRA_PORTS.
QStringList splitExtraPaths(const QString &value);

// The port to open for an entry: its text before the first "(", trimmed.
QString portName(const QString &entry);

// Start-up preselection: the first entry that contains the saved text; failing that
// the first entry when allowFirst; -1 when nothing fits.
int preselect(const QStringList &entries, const QString &saved, bool allowFirst);

} // namespace DeviceEntries
