#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QElapsedTimer>
#include <QFile>
#include <QString>

// One line per event, "<ms> <event>", ms counted from the simulator's start. Lets tests check
// when the host did what (e.g. that the identity query follows the connect by 200 ms).
class TimeLog
{
public:
    TimeLog();

    // An empty path disables the log.
    bool open(const QString &path, QString *error);
    // Stamps in CLOCK_MONOTONIC milliseconds (three decimals) instead of ms since start.
    void setMonotonic(bool on) { m_monotonic = on; }

    void connected();
    void disconnected();
    void lineReceived(QByteArrayView line);
    // "note <text>": what the board did or refused beyond what the received lines show.
    void note(QByteArrayView text);

    // Printable ASCII stays; every other byte, and the backslash, becomes \xNN.
    static QByteArray escape(QByteArrayView bytes);

private:
    void write(const QByteArray &event);

    QElapsedTimer m_clock;
    bool m_monotonic = false;
    QFile m_file;
};
