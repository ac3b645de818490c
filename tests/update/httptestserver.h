#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QTcpServer>

class QTcpSocket;

// A small HTTP/1.1 server on loopback for the update tests and benchmark. It answers
// HEAD, GET and ranged GET faithfully on kept-alive connections, sends any status and
// redirect it is told to, and can fail a few times, ignore ranges or stall. Every
// request is logged.
class HttpTestServer final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HttpTestServer)

public:
    struct Resource
    {
        Resource(QByteArray body = {}, int status = 200, QByteArray location = {})
            : body(std::move(body))
            , status(status)
            , location(std::move(location))
        {
        }

        QByteArray body;
        int status = 200;         // anything but 200: that status with a short page
        QByteArray location;      // sent with a 3xx status
        bool stall = false;       // takes the request and never answers
        qint64 stallAfter = -1;   // a GET sends its headers and this many bytes, then nothing
        int failFirst = 0;        // this many GETs answer 503 before the real answer
        bool ignoreRange = false; // answers a ranged GET with 200 and the whole body
    };

    struct Request
    {
        QByteArray method;
        QByteArray path;
        QByteArray range; // the Range header, empty without one
        int connection = 0; // which connection carried it, counted from 1
    };

    explicit HttpTestServer(QObject *parent = nullptr);

    // Listens on 127.0.0.1, on a free port.
    bool listen();
    quint16 port() const { return m_port; }
    QString url(const QString &path) const;

    void setResource(const QByteArray &path, const Resource &resource);
    void removeResource(const QByteArray &path);
    QList<Request> requests() const;
    void clearRequests();
    int connections() const;

signals:
    void requestServed();

private:
    void onConnection();
    void onReadyRead(QTcpSocket *socket);
    // false when the connection stalls from here on
    bool serve(QTcpSocket *socket, const QByteArray &head);
    static void respond(QTcpSocket *socket, int status, const QList<QByteArray> &headers, const QByteArray &body,
                        bool head);

    QTcpServer m_server;
    quint16 m_port = 0;
    mutable QMutex m_mutex;
    QHash<QByteArray, Resource> m_resources;
    QList<Request> m_requests;
    int m_connections = 0;
};
