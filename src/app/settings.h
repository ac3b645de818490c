#pragma once

#include "configfile.h"

// Typed access to the keys of config.ini, with their defaults in one place.
class Settings
{
public:
    explicit Settings(QString configPath);

    const ConfigFile &file() const { return m_file; }
    bool fileExists() const { return m_file.exists(); }
    // The reason of the last failed write, empty when all writes succeeded.
    const QString &lastError() const { return m_lastError; }

    QString language() const;
    bool setLanguage(const QString &value);
    QString tcpHost() const;
    bool setTcpHost(const QString &value);
    QString tcpPort() const;
    bool setTcpPort(const QString &value);
    QString com() const;
    bool setCom(const QString &value);
    QString baud() const;
    bool setBaud(const QString &value);

private:
    bool write(const QString &key, const QString &value);

    ConfigFile m_file;
    QString m_lastError;
};
