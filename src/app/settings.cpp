/*
 * Maps each setting to a key and a default on top of ConfigFile. Getters ask the file on every
 * call and keep no copy, while setters share write, which stores the reason when one fails.
 */
#include "settings.h"

namespace {
// These strings are the keys in the file itself; changing one makes values saved under the old key
// fall back to the default.
const QString kLang = QStringLiteral("Lang");
const QString kTcpHost = QStringLiteral("TcpHost");
const QString kTcpPort = QStringLiteral("TcpPort");
const QString kCom = QStringLiteral("COM");
const QString kBaud = QStringLiteral("Baud");
} // namespace

Settings::Settings(QString configPath)
    : m_file(std::move(configPath))
{
}

// A later success leaves m_lastError as it is, so the text describes the last failure and not the
// last call.
bool Settings::write(const QString &key, const QString &value)
{
    QString error;
    if (m_file.setValue(key, value, &error))
        return true;
    m_lastError = error;
    return false;
}

QString Settings::language() const { return m_file.value(kLang, QStringLiteral("zh-CN")); }
bool Settings::setLanguage(const QString &value) { return write(kLang, value); }
QString Settings::tcpHost() const { return m_file.value(kTcpHost, QStringLiteral("192.168.4.1")); }
bool Settings::setTcpHost(const QString &value) { return write(kTcpHost, value); }
QString Settings::tcpPort() const { return m_file.value(kTcpPort, QStringLiteral("6000")); }
bool Settings::setTcpPort(const QString &value) { return write(kTcpPort, value); }
QString Settings::com() const { return m_file.value(kCom, QStringLiteral("COM1")); }
bool Settings::setCom(const QString &value) { return write(kCom, value); }
QString Settings::baud() const { return m_file.value(kBaud, QStringLiteral("9600")); }
bool Settings::setBaud(const QString &value) { return write(kBaud, value); }
