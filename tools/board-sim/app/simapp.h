#pragma once

#include "bytelog.h"
#include "simboard.h"
#include "simoptions.h"
#include "timelog.h"

#include <QObject>
#include <QString>

#include <memory>

class PtyTransport;
class SignalWatcher;
class TcpTransport;

// The running simulator: one board, its logs and the transports the options ask for.
class SimApp : public QObject
{
    Q_OBJECT

public:
    explicit SimApp(const SimOptions &options, QObject *parent = nullptr);
    ~SimApp() override;

    // Opens logs and transports and prints where they are (pty path first, then tcp).
    bool start(QString *error);

signals:
    void finished(int exitCode);

private:
    SimOptions m_options;
    TimeLog m_timeLog; // first member: its clock is the simulator's start
    ByteLog m_byteLog;
    SimBoard m_board;
    // Declared after the logs and the board, which they use: they go first.
    std::unique_ptr<SignalWatcher> m_signals;
    std::unique_ptr<PtyTransport> m_pty;
    std::unique_ptr<TcpTransport> m_tcp;
};
