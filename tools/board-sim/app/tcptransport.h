#pragma once

#include "faultoptions.h"

#include <QObject>
#include <QString>
#include <QTcpServer>

class ByteLog;
class SimBoard;
class TimeLog;

// Loopback TCP server; every client gets its own BoardLink, so each has its own input state
// and its replies go back only to it.
class TcpTransport : public QObject
{
    Q_OBJECT

public:
    TcpTransport(SimBoard &board, const FaultOptions &faults, ByteLog &byteLog, TimeLog &timeLog,
                 QObject *parent = nullptr);
    ~TcpTransport() override;

    bool listen(quint16 port, QString *error);
    quint16 port() const { return m_server.serverPort(); }

private:
    void acceptClients();

    SimBoard &m_board;
    FaultOptions m_faults;
    ByteLog &m_byteLog;
    TimeLog &m_timeLog;
    QTcpServer m_server;
};
