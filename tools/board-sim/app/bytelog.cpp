#include "bytelog.h"

bool ByteLog::open(const QString &path, QString *error)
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

void ByteLog::append(QByteArrayView bytes)
{
    if (!m_file.isOpen() || bytes.isEmpty())
        return;
    m_file.write(bytes.data(), bytes.size());
    m_file.flush();
}
