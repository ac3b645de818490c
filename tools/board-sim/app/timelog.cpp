/*
 * Writes one time-stamped text line per simulator event. The event methods build the event text
 * and hand it to write(), which drops it while no file is open, so callers need no check of their
 * own.
 */
#include "timelog.h"

#include "logfile.h"

#include <ctime>

TimeLog::TimeLog()
{
    m_clock.start();
}

bool TimeLog::open(const QString &path, QString *error)
{
    return openLogFile(m_file, path, error);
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

void TimeLog::note(QByteArrayView text)
{
    write("note " + escape(text));
}

QByteArray TimeLog::escape(QByteArrayView bytes)
{
    static const char kHex[] = "0123456789ABCDEF";
    QByteArray out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        // The backslash is escaped too, so that a real one cannot be taken for the start of an
        // escape: CR becomes \x0D, a backslash \x5C.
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
    QByteArray stamp;
    if (m_monotonic) {
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        // 12 s and 345678900 ns give "12345.679".
        stamp = QByteArray::number(double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6, 'f', 3);
    } else {
        stamp = QByteArray::number(m_clock.elapsed());
    }
    m_file.write(stamp + ' ' + event + '\n');
    // Flushed per event, so a test can read the line while the simulator still runs.
    m_file.flush();
}
