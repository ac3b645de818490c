/*
 * Downloads one resource in pieces, driven by the event loop. DownLoadFile sends a HEAD request,
 * headFinished settles the size and opens the target, then sendPiece, pieceReadyRead and
 * pieceFinished take turns until DownPostion reaches DownSize. DownState is the guard throughout:
 * dsRun from DownLoadFile until succeed, fail or cancel ends the transfer. m_reply holds the
 * current request and is null between requests, while m_retryTimer may be waiting. fail and cancel
 * delete the file, which works only while the state is still dsRun.
 */
#include "updatetransfer.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <algorithm>

namespace {
constexpr int kMaxRedirects = 5;

// "bytes FIRST-LAST/TOTAL" of a 206 answer; false when it is not that form.
bool parseContentRange(const QByteArray &value, qint64 *first, qint64 *total)
{
    QByteArray v = value.trimmed();
    if (!v.startsWith("bytes "))
        return false;
    v = v.mid(6).trimmed();
    const qsizetype dash = v.indexOf('-');
    const qsizetype slash = v.indexOf('/');
    if (dash <= 0 || slash <= dash)
        return false;
    bool okFirst = false;
    bool okLast = false;
    *first = v.left(dash).toLongLong(&okFirst);
    const qint64 last = v.mid(dash + 1, slash - dash - 1).toLongLong(&okLast);
    bool okTotal = false;
    *total = v.mid(slash + 1).toLongLong(&okTotal);
    if (!okTotal)
        *total = -1; // "*": unknown
    return okFirst && okLast && last >= *first;
}

// A header of the final answer. After a redirect Qt can hand over the header of the
// redirecting answer too, joined by a comma ("0, 12000"); the final answer's value is
// the last one.
QByteArray finalHeader(const QNetworkReply *reply, const QByteArray &name)
{
    const QByteArray value = reply->rawHeader(name);
    // Without a comma lastIndexOf gives -1, so mid(0) takes the whole value; "0, 12000" gives
    // "12000".
    return value.mid(value.lastIndexOf(',') + 1).trimmed();
}

// These two answers end the transfer at once; other error statuses of a piece are tried again.
bool isRefusal(int status)
{
    return status == 403 || status == 404;
}
} // namespace

UpdateTransfer::UpdateTransfer(QNetworkAccessManager *manager, QObject *parent)
    : QObject(parent)
    , m_manager(manager)
{
    m_timeout.setSingleShot(true);
    // Both timers are single-shot: one silence aborts one request, and one wait leads to one new
    // sendPiece.
    connect(&m_timeout, &QTimer::timeout, this, &UpdateTransfer::onTimeout);
    m_retryTimer.setSingleShot(true);
    connect(&m_retryTimer, &QTimer::timeout, this, &UpdateTransfer::sendPiece);
}

UpdateTransfer::~UpdateTransfer()
{
    cancel();
}

bool UpdateTransfer::DownLoadFile(const QUrl &url, const QString &localFile, qint64 expectedSize, qint64 maxSize)
{
    if (running())
        return false;
    m_info = TDownLoadInfo{};
    m_info.DownState = TsvDownState::dsRun;
    m_info.RemoteURL = url.toString();
    m_info.LocalFile = localFile;
    m_expectedSize = expectedSize;
    m_maxSize = maxSize;
    m_failure = Failure::None;
    m_httpStatus = 0;
    m_errorText.clear();
    m_failures = 0;
    m_wait = std::chrono::milliseconds(0);
    // Has to be set before send(), which builds the request from it. headFinished later replaces
    // it with the address behind the redirects.
    m_finalUrl = url;
    m_reply = send(true);
    connect(m_reply, &QNetworkReply::finished, this, &UpdateTransfer::headFinished);
    return true;
}

void UpdateTransfer::cancel()
{
    if (!running())
        return;
    // The waiting retry is stopped too, or it would send a new request for a cancelled transfer.
    // The state changes last because removeFile deletes only under dsRun.
    m_retryTimer.stop();
    dropReply();
    removeFile();
    m_info.DownState = TsvDownState::dsNone;
}

QNetworkReply *UpdateTransfer::send(bool head)
{
    QNetworkRequest request(m_finalUrl);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArray("KORVAND/" KORVAND_VERSION));
    // Sizes and ranges must count the file's own bytes, not a compressed form of them.
    request.setRawHeader("Accept-Encoding", "identity");
    if (!head) {
        // With pieces of 10240 and a size of 25000 the ranges are "0-10239", "10240-20479" and
        // "20480-". The last is left open because 20480 + 10240 is not below 25000.
        const qint64 pos = m_info.DownPostion;
        QByteArray range = "bytes=" + QByteArray::number(pos) + '-';
        if (pos + m_limits.pieceSize < m_info.DownSize)
            range += QByteArray::number(pos + m_limits.pieceSize - 1);
        request.setRawHeader("Range", range);
    }
    QNetworkReply *reply = head ? m_manager->head(request) : m_manager->get(request);
    m_timedOut = false;
    // Any sign of life restarts the time-out; only silence ends a request.
    auto alive = [this] { m_timeout.start(); };
    connect(reply, &QNetworkReply::metaDataChanged, this, alive);
    connect(reply, &QNetworkReply::redirected, this, alive);
    connect(reply, &QIODevice::readyRead, this, alive);
    // Sets the interval as well as starting the timer, so the start() without an argument in alive
    // runs for the same time.
    m_timeout.start(m_limits.requestTimeout);
    return reply;
}

void UpdateTransfer::onTimeout()
{
    if (!m_reply)
        return;
    // Must be set before abort(): the finished handler runs inside that call and would otherwise
    // take the abort for a network error.
    m_timedOut = true;
    m_reply->abort(); // finishes the reply at once, with the time-out recorded
}

// deleteLater keeps the reply usable until control is back in the event loop, so callers may still
// read its error and headers. The status is 0 when no HTTP answer came.
QNetworkReply *UpdateTransfer::takeFinishedReply()
{
    QNetworkReply *reply = m_reply;
    m_timeout.stop();
    m_reply = nullptr;
    reply->deleteLater();
    m_httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return reply;
}

void UpdateTransfer::headFinished()
{
    QNetworkReply *reply = takeFinishedReply();
    // Tested before error(), since an aborted reply carries an error as well. Unlike a piece, the
    // HEAD request is not repeated: its first failure ends the transfer.
    if (m_timedOut)
        return fail(Failure::TimedOut, reply->url().toString());
    if (reply->error() != QNetworkReply::NoError) {
        const bool refused = m_httpStatus >= 400;
        return fail(refused ? Failure::HttpStatus : Failure::Network, reply->errorString());
    }
    bool known = false;
    // The size is needed to cut the ranges and to know the end, so a missing, unreadable or zero
    // length stops here, before a file is created.
    qint64 size = finalHeader(reply, "Content-Length").toLongLong(&known);
    if (!known || size <= 0)
        return fail(Failure::NoLength, reply->url().toString());
    if (m_expectedSize >= 0 && size != m_expectedSize)
        return fail(Failure::SizeMismatch, QStringLiteral("%1 / %2").arg(size).arg(m_expectedSize));
    if (m_maxSize >= 0 && size > m_maxSize)
        return fail(Failure::TooLarge, QString::number(size));
    m_info.DownSize = size;
    // The pieces come from where the redirects ended.
    m_finalUrl = reply->url();

    // With an empty name m_file stays closed, and pieceReadyRead takes that as the sign to collect
    // the bytes in DownStream.
    if (!m_info.LocalFile.isEmpty()) {
        // A new file, never one planted there under that name (a link, say).
        QFile::remove(m_info.LocalFile);
        m_file.setFileName(m_info.LocalFile);
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return fail(Failure::LocalFile, m_file.errorString());
    }
    emit progress(0, size);
    sendPiece();
}

void UpdateTransfer::sendPiece()
{
    // Stays fixed while DownPostion moves on with the arriving bytes. Comparing the two later
    // shows whether the piece brought anything.
    m_pieceStart = m_info.DownPostion;
    m_accept = Accept::Pending;
    m_reply = send(false);
    connect(m_reply, &QNetworkReply::readyRead, this, &UpdateTransfer::pieceReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &UpdateTransfer::pieceFinished);
}

// Judges the status line once per piece, before its bytes are stored. False means that fail() has
// already ended the transfer and dropped m_reply, so the caller must return without touching
// either.
bool UpdateTransfer::acceptPiece()
{
    if (m_accept != Accept::Pending)
        return true;
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status == 206) {
        qint64 first = 0;
        qint64 total = 0;
        const QByteArray range = finalHeader(m_reply, "Content-Range");
        // The range must start exactly where this piece does, or its bytes would land at the wrong
        // place. An unknown total (-1) is accepted; a known one that differs from the HEAD size
        // means that the file is not the same.
        if (!parseContentRange(range, &first, &total) || first != m_pieceStart
            || (total >= 0 && total != m_info.DownSize)) {
            fail(Failure::BadRange, QString::fromLatin1(range));
            return false;
        }
        m_accept = Accept::Body;
    } else if (status == 200) {
        // A server that ignores ranges sends the whole file: usable only from its start.
        if (m_pieceStart != 0) {
            fail(Failure::BadRange, QStringLiteral("200"));
            return false;
        }
        m_accept = Accept::Body;
    } else {
        // Not a failure yet: pieceFinished decides whether this status is final or worth another
        // try.
        m_accept = Accept::Discard;
    }
    return true;
}

void UpdateTransfer::pieceReadyRead()
{
    if (!acceptPiece())
        return;
    // Read before the test below, so that the body of an error page is drained as well.
    const QByteArray bytes = m_reply->readAll();
    if (m_accept != Accept::Body)
        return;
    // Checked before writing, so the stored data never grows past the announced size. At position
    // 20480 of 25000, a block of 5000 bytes would reach 25480 and fails.
    if (m_info.DownPostion + bytes.size() > m_info.DownSize)
        return fail(Failure::TooLarge, QString::number(m_info.DownPostion + bytes.size()));
    if (m_file.isOpen()) {
        if (m_file.write(bytes) != bytes.size())
            return fail(Failure::LocalFile, m_file.errorString());
    } else {
        m_info.DownStream.append(bytes);
    }
    // Moves on after the bytes are stored, so it is also the right place to resume from after a
    // broken piece.
    m_info.DownPostion += bytes.size();
}

void UpdateTransfer::pieceFinished()
{
    QNetworkReply *reply = m_reply;
    if (!reply)
        return;
    // What is still buffered belongs to this piece.
    if (reply->bytesAvailable() > 0) {
        // Has to run before takeFinishedReply, which clears the m_reply that pieceReadyRead reads
        // from. It may end the transfer, hence the test after it.
        pieceReadyRead();
        if (!running())
            return;
    }
    takeFinishedReply();

    if (m_timedOut)
        return retryOrFail(Failure::TimedOut, reply->url().toString());
    if (reply->error() != QNetworkReply::NoError || m_accept == Accept::Discard) {
        if (isRefusal(m_httpStatus))
            return fail(Failure::HttpStatus, reply->errorString());
        return retryOrFail(m_httpStatus >= 400 ? Failure::HttpStatus : Failure::Network, reply->errorString());
    }
    if (m_accept == Accept::Pending && !acceptPiece())
        return;
    // An answer without new bytes counts as a failure; otherwise the same range would be asked for
    // again without end.
    if (m_info.DownPostion == m_pieceStart)
        return retryOrFail(Failure::Network, QStringLiteral("empty answer"));

    // Only a piece that ended well resets the count and the wait, so the limit applies to failures
    // in a row. A piece shorter than asked for is fine: the next one starts where it stopped.
    m_failures = 0;
    m_wait = std::chrono::milliseconds(0);
    emit progress(m_info.DownPostion, m_info.DownSize);
    if (!running()) // a receiver may have cancelled
        return;
    if (m_info.DownPostion == m_info.DownSize)
        return succeed();
    sendPiece();
}

void UpdateTransfer::retryOrFail(Failure failure, const QString &text)
{
    // With the default limits the first three failures wait 1, 2 and 3 seconds and the fourth ends
    // the transfer. Bytes gained by a broken piece do not reset the count.
    if (++m_failures >= m_limits.attempts)
        return fail(failure, text);
    // The bytes that did arrive are kept; the next GET asks for the rest of the piece.
    m_wait = std::min(m_wait + m_limits.retryStep, m_limits.retryMax);
    m_retryTimer.start(m_wait);
}

// The order matters: the file is removed while the state is still dsRun, and finished goes out
// last, when a receiver may already start the next transfer. Callers return right after this call.
void UpdateTransfer::fail(Failure failure, const QString &text)
{
    m_failure = failure;
    m_errorText = text;
    m_retryTimer.stop();
    dropReply();
    removeFile();
    m_info.DownState = TsvDownState::dsError;
    emit finished(false);
}

void UpdateTransfer::succeed()
{
    if (m_file.isOpen()) {
        // Buffered bytes may fail to reach the disk only now, on a full disk for example. The
        // state is still dsRun at this point, so fail() also removes the incomplete file.
        const bool flushed = m_file.flush();
        m_file.close();
        if (!flushed || m_file.error() != QFileDevice::NoError)
            return fail(Failure::LocalFile, m_file.errorString());
    }
    m_info.DownState = TsvDownState::dsOK;
    emit finished(true);
}

void UpdateTransfer::dropReply()
{
    m_timeout.stop();
    if (!m_reply)
        return;
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    // Disconnected before abort(), which emits finished at once and would otherwise run
    // headFinished or pieceFinished in the middle of the clean-up.
    disconnect(reply, nullptr, this, nullptr);
    reply->abort();
    reply->deleteLater();
}

void UpdateTransfer::removeFile()
{
    if (m_file.isOpen())
        m_file.close();
    // The test for dsRun protects a finished download: after succeed the state is dsOK and the
    // file stays.
    if (!m_info.LocalFile.isEmpty() && m_info.DownState == TsvDownState::dsRun)
        QFile::remove(m_info.LocalFile);
}
