#pragma once

#include <QByteArray>
#include <QFile>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <chrono>

class QNetworkAccessManager;
class QNetworkReply;

enum class TsvDownState
{
    dsNone,  // no transfer
    dsRun,   // transfer running
    dsOK,    // complete
    dsError, // failed
};

struct TDownLoadInfo
{
    TsvDownState DownState = TsvDownState::dsNone;
    QString RemoteURL;
    QString LocalFile;     // empty: the bytes stay in DownStream
    QByteArray DownStream; // the bytes of an in-memory transfer
    qint64 DownSize = 0;     // the size the server announced
    qint64 DownPostion = 0;  // the bytes received so far
};

// One HTTP download on the calling thread's event loop: a HEAD request for the size,
// then ranged GETs of 10240 bytes (the last one open-ended) on a kept-alive
// connection, redirects followed. A file goes to disk as it arrives. Every request has
// a time-out; a failed GET is tried again a few times after a growing wait, then the
// transfer fails. A failed or cancelled transfer leaves no file behind.
class UpdateTransfer final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UpdateTransfer)

public:
    struct Limits
    {
        std::chrono::milliseconds requestTimeout{15000}; // silence that ends a request
        int attempts = 4;                                // tries of one piece in a row
        std::chrono::milliseconds retryStep{1000};       // the wait grows by this per failure...
        std::chrono::milliseconds retryMax{10000};       // ...up to this
        qint64 pieceSize = 10240;
    };

    enum class Failure
    {
        None,
        HttpStatus,   // the server refused (httpStatus() says how)
        Network,      // connection refused, reset, host not found, …
        TimedOut,     // the server went silent
        NoLength,     // the server announced no size
        TooLarge,     // more than the caller allows, or more than announced
        SizeMismatch, // not the size the caller expects
        BadRange,     // the server did not answer the range asked for
        LocalFile,    // the file could not be written
    };
    Q_ENUM(Failure)

    explicit UpdateTransfer(QNetworkAccessManager *manager, QObject *parent = nullptr);
    ~UpdateTransfer() override;

    void setLimits(const Limits &limits) { m_limits = limits; }
    const Limits &limits() const { return m_limits; }

    // Starts fetching url into localFile, or into memory when it is empty. With
    // expectedSize >= 0 the server's size must be exactly that; with maxSize >= 0 it
    // must not be more. False, and nothing changes, while a transfer runs.
    bool DownLoadFile(const QUrl &url, const QString &localFile, qint64 expectedSize = -1, qint64 maxSize = -1);
    // Stops a running transfer without a signal and removes its file.
    void cancel();

    const TDownLoadInfo &info() const { return m_info; }
    bool running() const { return m_info.DownState == TsvDownState::dsRun; }
    Failure failure() const { return m_failure; }
    int httpStatus() const { return m_httpStatus; }
    QString errorText() const { return m_errorText; }

signals:
    // After the HEAD request and after each piece.
    void progress(qint64 position, qint64 size);
    void finished(bool ok);

private:
    enum class Accept
    {
        Pending,
        Body,    // the bytes belong to the file
        Discard, // an error page: read and dropped
    };

    QNetworkReply *send(bool head);
    // The reply that has just finished, released, its status recorded; its time-out stops.
    QNetworkReply *takeFinishedReply();
    void headFinished();
    void sendPiece();
    void pieceReadyRead();
    void pieceFinished();
    bool acceptPiece();
    void retryOrFail(Failure failure, const QString &text);
    void fail(Failure failure, const QString &text);
    void succeed();
    void dropReply();
    void removeFile();
    void onTimeout();

    QNetworkAccessManager *m_manager = nullptr;
    Limits m_limits;
    TDownLoadInfo m_info;
    QPointer<QNetworkReply> m_reply;
    QFile m_file;
    QUrl m_finalUrl;
    QTimer m_timeout;
    QTimer m_retryTimer;
    qint64 m_expectedSize = -1;
    qint64 m_maxSize = -1;
    qint64 m_pieceStart = 0;
    Accept m_accept = Accept::Pending;
    int m_failures = 0;
    std::chrono::milliseconds m_wait{0};
    bool m_timedOut = false;
    Failure m_failure = Failure::None;
    int m_httpStatus = 0;
    QString m_errorText;
};
