/*
 * Writes received bytes to the log file, and quietly ignores them while the file is closed.
 */
#include "bytelog.h"

#include "logfile.h"

bool ByteLog::open(const QString &path, QString *error)
{
    return openLogFile(m_file, path, error);
}

void ByteLog::append(QByteArrayView bytes)
{
    if (!m_file.isOpen() || bytes.isEmpty())
        return;
    m_file.write(bytes.data(), bytes.size());
    m_file.flush();
}
