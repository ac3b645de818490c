#include "timelog.h"

TimeLog::TimeLog()
{
    m_clock.start();
}

bool TimeLog::open(const QString &path, QString *error)
{
    if (path.isEmpty())
        return true;
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, m_file.errorString());
        return false;
    }
    return true;
}

void TimeLog::connected()
{
    write("connect");
}

void TimeLog::disconnected()
{
    write("disconnect");
}

void TimeLog::lineReceived(QByteArrayView line)
{
    write("rx " + escape(line));
}

QByteArray TimeLog::escape(QByteArrayView bytes)
{
    static const char kHex[] = "0123456789ABCDEF";
    QByteArray out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u < 0x7F && c != '\\') {
            out.append(c);
        } else {
            out.append("\\x");
            out.append(kHex[u >> 4]);
            out.append(kHex[u & 0x0F]);
        }
    }
    return out;
}

void TimeLog::write(const QByteArray &event)
{
    if (!m_file.isOpen())
        return;
    m_file.write(QByteArray::number(m_clock.elapsed()) + ' ' + event + '\n');
    m_file.flush();
}
