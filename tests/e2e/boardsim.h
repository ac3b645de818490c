#pragma once

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

class BoardLink;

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

    // A mark is a line the board has no command for: it answers nothing and changes
    // nothing. syncWith sends one over the window's link after a step and waits until the
    // board has it; since the link keeps order, whatever the window sent before it has
    // arrived by then. False when the mark does not come.
    bool syncWith(BoardLink &link, int timeoutMs = 5000);
    static QString mark(int n);
    static bool isMark(QStringView line);
    bool hasReceived(const QString &line) const;

    QList<Event> events() const;
    QStringList receivedLines() const; // the "rx" events' lines, without marks
    // The received lines without the identity queries the window sends on its own.
    QStringList receivedCommands() const;
    QByteArray receivedBytes() const;

private:
    QStringList m_args;
    QProcess m_process;
    QTemporaryDir m_dir;
    quint16 m_tcpPort = 0;
    QString m_ptyPath;
    int m_marks = 0;
};
