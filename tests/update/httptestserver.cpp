/*
 * Answers HTTP requests on loopback from a table of resources that a test fills by path. A socket
 * carries its own state as dynamic properties: its connection number, the bytes of an unfinished
 * request and whether it has stalled. Arriving bytes are cut into request heads; a head is logged
 * and looked up under the mutex, and the reply is then written from a copy. The table, the log and
 * the connection counter share that one mutex, so another thread may set and read them while the
 * server runs. listen() has to succeed before url() gives a usable address.
 */
#include "httptestserver.h"

#include <QHostAddress>
#include <QMutexLocker>
#include <QTcpSocket>

namespace {

QByteArray reason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 307: return "Temporary Redirect";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 416: return "Range Not Satisfiable";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    // Keeps the status line in three parts for any other code: 418 goes out as "HTTP/1.1 418
    // Status".
    default: return "Status";
    }
}

// "bytes=FIRST-[LAST]" against a body of size bytes; false when it is not that form.
bool parseRange(const QByteArray &value, qint64 size, qint64 *first, qint64 *last)
{
    if (!value.startsWith("bytes="))
        return false;
    const QByteArray spec = value.mid(6).trimmed();
    const qsizetype dash = spec.indexOf('-');
    // A dash in front is the suffix form "-500" and a comma means several ranges; neither is
    // supported, and serve() turns the false into a 416.
    if (dash <= 0 || spec.contains(','))
        return false;
    bool ok = false;
    *first = spec.left(dash).toLongLong(&ok);
    if (!ok)
        return false;
    // With 1000 bytes, "bytes=100-" gives 100 to 999, and "bytes=900-5000" is cut to 900 to 999.
    // An empty end leaves ok as the first number set it.
    const QByteArray end = spec.mid(dash + 1);
    *last = end.isEmpty() ? size - 1 : end.toLongLong(&ok);
    if (!ok)
        return false;
    *last = qMin(*last, size - 1);
    return true;
}

} // namespace

HttpTestServer::HttpTestServer(QObject *parent)
    : QObject(parent)
    , m_server(this)
{
    connect(&m_server, &QTcpServer::newConnection, this, &HttpTestServer::onConnection);
}

bool HttpTestServer::listen()
{
    // Port 0 lets the system pick a free port, so test programs running side by side don't
    // collide. The number is known only after listening.
    if (!m_server.listen(QHostAddress::LocalHost, 0))
        return false;
    m_port = m_server.serverPort();
    return true;
}

QString HttpTestServer::url(const QString &path) const
{
    // The path goes in last, so a percent escape in it, such as "%20", is not taken for a place
    // marker.
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path);
}

void HttpTestServer::setResource(const QByteArray &path, const Resource &resource)
{
    QMutexLocker lock(&m_mutex);
    // Replaces an existing entry whole, including what was left of its failFirst count.
    m_resources.insert(path, resource);
}

void HttpTestServer::removeResource(const QByteArray &path)
{
    QMutexLocker lock(&m_mutex);
    m_resources.remove(path);
}

QList<HttpTestServer::Request> HttpTestServer::requests() const
{
    QMutexLocker lock(&m_mutex);
    return m_requests;
}

void HttpTestServer::clearRequests()
{
    QMutexLocker lock(&m_mutex);
    // The connection counter is left alone, so numbering goes on across a clear.
    m_requests.clear();
}

int HttpTestServer::connections() const
{
    QMutexLocker lock(&m_mutex);
    return m_connections;
}

void HttpTestServer::onConnection()
{
    // One signal can stand for several waiting connections, so the queue is drained.
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        {
            QMutexLocker lock(&m_mutex);
            socket->setProperty("connection", ++m_connections);
        }
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        // Sockets belong to the server object; without this, closed ones would pile up until it is
        // destroyed.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void HttpTestServer::onReadyRead(QTcpSocket *socket)
{
    // A stalled connection stays open, but whatever still arrives on it is thrown away unanswered.
    if (socket->property("stalled").toBool()) {
        socket->readAll();
        return;
    }
    // TCP may split a head anywhere, so the part kept from the last call goes in front.
    QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
    qsizetype end;
    // One read may hold several requests; they are answered in order.
    while ((end = buffer.indexOf("\r\n\r\n")) >= 0) {
        const QByteArray head = buffer.left(end);
        buffer.remove(0, end + 4);
        if (!serve(socket, head)) {
            socket->setProperty("stalled", true);
            // Requests queued behind the one that stalled are dropped too.
            buffer.clear();
            break;
        }
    }
    socket->setProperty("buffer", buffer);
}

bool HttpTestServer::serve(QTcpSocket *socket, const QByteArray &head)
{
    // Splitting at the line feed leaves a carriage return on each piece, which trimmed() removes.
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    Request request;
    request.method = requestLine.value(0);
    request.path = requestLine.value(1);
    request.connection = socket->property("connection").toInt();
    bool close = false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "range")
            request.range = value;
        else if (name == "connection" && value.toLower() == "close")
            close = true;
    }

    Resource resource;
    bool found = false;
    const bool isHead = request.method == "HEAD";
    {
        QMutexLocker lock(&m_mutex);
        m_requests.append(request);
        auto it = m_resources.find(request.path);
        if (it != m_resources.end()) {
            found = true;
            // A HEAD neither fails nor uses up the count: with failFirst 2, two GETs get 503 and
            // the third the real answer.
            if (!isHead && it->failFirst > 0) {
                --it->failFirst;
                resource.status = 503;
                resource.body = "busy";
            } else {
                resource = *it;
            }
        }
    }
    // Emitted after the lock is released, since a directly connected slot that calls requests()
    // would otherwise deadlock.
    emit requestServed();

    if (!found) {
        respond(socket, 404, {}, "not found", isHead);
    } else if (resource.stall) {
        return false;
    } else if (resource.status >= 300 && resource.status < 400) {
        respond(socket, resource.status, {"Location: " + resource.location}, {}, isHead);
    } else if (resource.status != 200) {
        respond(socket, resource.status, {}, "refused", isHead);
    } else {
        const qint64 size = resource.body.size();
        qint64 first = 0;
        qint64 last = size - 1;
        int status = 200;
        QList<QByteArray> headers{"Accept-Ranges: bytes"};
        if (!isHead && !request.range.isEmpty() && !resource.ignoreRange) {
            if (!parseRange(request.range, size, &first, &last) || first >= size) {
                respond(socket, 416, {"Content-Range: bytes */" + QByteArray::number(size)}, {}, false);
                return true;
            }
            status = 206;
            headers << "Content-Range: bytes " + QByteArray::number(first) + '-' + QByteArray::number(last) + '/'
                           + QByteArray::number(size);
        }
        // Both ends are inclusive, so 100 to 199 is 100 bytes.
        QByteArray body = resource.body.mid(first, last - first + 1);
        if (!isHead && resource.stallAfter >= 0) {
            // Announces the whole piece, sends the beginning, then goes silent.
            QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason(status) + "\r\n";
            for (const QByteArray &h : headers)
                out += h + "\r\n";
            out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n";
            out += body.left(resource.stallAfter);
            socket->write(out);
            return false;
        }
        respond(socket, status, headers, body, isHead);
    }
    // Qt sends what is still waiting to be written before it closes the socket.
    if (close)
        socket->disconnectFromHost();
    return true;
}

void HttpTestServer::respond(QTcpSocket *socket, int status, const QList<QByteArray> &headers,
                             const QByteArray &body, bool head)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason(status) + "\r\n";
    for (const QByteArray &h : headers)
        out += h + "\r\n";
    // A HEAD reports the length a GET would carry, though no body follows.
    out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    out += "Content-Type: application/octet-stream\r\n\r\n";
    if (!head)
        out += body;
    socket->write(out);
}
