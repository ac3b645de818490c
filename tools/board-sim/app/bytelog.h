#pragma once

#include <QByteArrayView>
#include <QFile>
#include <QString>

// Every byte received on any link, in order, raw. Flushed after each write so that a test
// can read it while the simulator runs.
class ByteLog
{
public:
    // An empty path disables the log.
    bool open(const QString &path, QString *error);
    void append(QByteArrayView bytes);

private:
    QFile m_file;
};
