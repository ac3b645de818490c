/*
 * Builds the texts of a selection list and reads their meaning back from the text alone:
 * classify() and portName() interpret a chosen entry, preselect() finds a saved one. The format
 * written by build() and the parsing in portName() therefore have to change together.
 */
#include "deviceentries.h"

namespace DeviceEntries {

Kind classify(const QString &entry)
{
    if (entry.isEmpty())
        return Kind::None;
    if (entry == kTcpEntry)
        return Kind::Tcp;
#ifdef Q_OS_WIN
    if (entry.contains(QLatin1StringView("COM")))
        return Kind::ComPort;
#endif
    // Any other entry names a serial device, wherever it lives (a socat link in /tmp).
    return Kind::DevicePath;
}

QStringList build(const QList<PortDescriptor> &ports, const QStringList &extraPaths)
{
    QStringList entries;
    QStringList listed;
    for (const PortDescriptor &p : ports) {
        const QString desc = p.description.trimmed();
        entries << (desc.isEmpty() ? p.location : p.location + QLatin1StringView(" (") + desc + u')');
        listed << p.location;
    }
    for (const QString &path : extraPaths) {
        // Compared with bare locations, not entries: "/dev/ttyUSB0" is recognised although its
        // entry reads "/dev/ttyUSB0 (CH340)". Recording each added path also drops repeats among
        // the extra ones.
        if (!path.isEmpty() && !listed.contains(path)) {
            entries << path;
            listed << path;
        }
    }
    // Added unconditionally, so the result is never empty and, without ports or extra paths, is
    // the first entry.
    entries << QString(kTcpEntry);
    return entries;
}

QStringList splitExtraPaths(const QString &value)
{
    QStringList out;
    for (const QString &p : value.split(u':', Qt::SkipEmptyParts)) {
        const QString t = p.trimmed();
        if (!t.isEmpty())
            out << t;
    }
    return out;
}

QString portName(const QString &entry)
{
    const qsizetype paren = entry.indexOf(u'(');
    return (paren < 0 ? entry : entry.left(paren)).trimmed();
}

int preselect(const QStringList &entries, const QString &saved, bool allowFirst)
{
    for (int i = 0; i < entries.size(); ++i) {
        // A substring match lets a saved "/dev/ttyUSB0" find its entry whatever description
        // follows it.
        if (entries.at(i).contains(saved))
            return i;
    }
    return (allowFirst && !entries.isEmpty()) ? 0 : -1;
}

} // namespace DeviceEntries

const QStringList &DeviceEntries::baudRates()
{
    static const QStringList rates{QStringLiteral("9600"),   QStringLiteral("19200"),  QStringLiteral("38400"),
                                   QStringLiteral("57600"),  QStringLiteral("115200"), QStringLiteral("128000"),
                                   QStringLiteral("230400"), QStringLiteral("256000"), QStringLiteral("921600"),
                                   QStringLiteral("1000000")};
    return rates;
}
