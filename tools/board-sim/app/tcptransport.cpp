#include "tcptransport.h"

#include "boardlink.h"
#include "timelog.h"

#include <QHostAddress>
#include <QTcpSocket>

#include <sys/socket.h>

TcpTransport::TcpTransport(SimBoard &board, const FaultOptions &faults, ByteLog &byteLog,
                           TimeLog &timeLog, QObject *parent)
    : QObject(parent)
    , m_board(board)
    , m_faults(faults)
    , m_byteLog(byteLog)
    , m_timeLog(timeLog)
{
    connect(&m_server, &QTcpServer::newConnection, this, &TcpTransport::acceptClients);
}

TcpTransport::~TcpTransport()
{
    // Clients are children of the server; take them down while this object is still whole,
    // without their disconnect handlers.
    m_server.close();
    for (QTcpSocket *socket : m_server.findChildren<QTcpSocket *>(Qt::FindDirectChildrenOnly)) {
        socket->disconnect();
        delete socket;
    }
}

bool TcpTransport::listen(quint16 port, QString *error)
{
    // Loopback only: the simulator is a test tool and has no business on the network.
    if (!m_server.listen(QHostAddress::LocalHost, port)) {
        *error = QStringLiteral("cannot listen on 127.0.0.1:%1: %2").arg(port).arg(m_server.errorString());
        return false;
    }
    return true;
}

void TcpTransport::acceptClients()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1); // pieces stay pieces
        m_timeLog.connected();
        // The link is the socket's child, so both go together.
        auto *link = new BoardLink(m_board, m_faults, m_byteLog, m_timeLog,
                                   [socket](const QByteArray &bytes) { socket->write(bytes); }, socket);
        connect(socket, &QTcpSocket::readyRead, link, [socket, link] { link->feed(socket->readAll()); });
        connect(link, &BoardLink::dropRequested, socket, &QTcpSocket::disconnectFromHost);
        connect(link, &BoardLink::resetRequested, socket, [socket] {
            // Linger 0: the close sends a reset, as a board that lost power mid-exchange.
            const linger hard{1, 0};
            ::setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
            socket->abort();
        });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_timeLog.disconnected();
            socket->deleteLater();
        });
        link->start();
    }
}
