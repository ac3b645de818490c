#pragma once

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

// The simulated board as a child process, for end-to-end tests.
class BoardSim
{
public:
    struct Event
    {
        qint64 ms;     // since the simulator started
        QString what;  // "connect", "disconnect" or "rx <line>"
    };

    explicit BoardSim(QStringList args);
    ~BoardSim();

    // Starts the process and waits for the lines that announce its pty and TCP port.
    bool start(bool tcp, bool pty);
    void kill();

    quint16 tcpPort() const { return m_tcpPort; }
    QString tcpUrl() const;
    const QString &ptyPath() const { return m_ptyPath; }

    QList<Event> events() const;
    QStringList receivedLines() const; // the "rx" events' lines
    // The received lines without the identity queries the window sends on its own.
    QStringList receivedCommands() const;
    QByteArray receivedBytes() const;

private:
    QStringList m_args;
    QProcess m_process;
    QTemporaryDir m_dir;
    quint16 m_tcpPort = 0;
    QString m_ptyPath;
};
