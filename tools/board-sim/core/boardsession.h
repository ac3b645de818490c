#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>

#include <chrono>
#include <functional>

class QTimer;
class SimBoard;

// The board's side of one link: the received byte stream, cut into command lines at CR LF
// and handed to the board's command table. Every link (each TCP client, the pty) has its own
// session, so one client's half-sent line never mixes with another's.
//
// A handler may take the stream over in raw mode (beginRaw) for data that has no line ends,
// such as the data blocks that follow a file download command; bytes after the end of the
// raw data go back to line mode, even within the same received chunk. It may also take the
// lines over (beginLines), as a list download does with its rows: they are then data, not
// commands, even when a row looks like one.
class BoardSession : public QObject
{
    Q_OBJECT

public:
    // Gets the raw bytes received so far (at least one). Returns how many it took; it takes
    // all of them unless it calls endRaw(), and the rest then goes back to line mode.
    using RawConsumer = std::function<qsizetype(QByteArrayView bytes)>;
    // Gets every complete line (without CR LF) instead of the command table.
    using LineConsumer = std::function<void(const QByteArray &line)>;

    // A line that grows past this without CR LF is discarded up to its line end, so a host
    // that never ends its lines cannot make the board grow without bound.
    static constexpr qsizetype kMaxLineLength = 64 * 1024;

    explicit BoardSession(SimBoard &board, QObject *parent = nullptr);

    SimBoard &board() const { return m_board; }

    void receive(QByteArrayView bytes);

    // Called by handlers: sends a reply (already in wire form, CR LF included) to this link.
    void reply(const QByteArray &bytes);
    // A reply that the board sends later (a finished run, a finished erase). Dropped when
    // the link closes first.
    void replyAfter(std::chrono::milliseconds delay, const QByteArray &bytes);
    // Replies the board sends on its own at a steady pace (sensor readings): next() gives
    // each one. Starting again replaces the stream; it ends with stopStream() or close().
    void startStream(std::chrono::milliseconds interval, std::function<QByteArray()> next);
    void stopStream();
    bool isStreaming() const;
    // Something the board did or refused that a line alone does not show (a refused file
    // name, a stored file); goes to the time log.
    void note(const QByteArray &text);

    void beginRaw(RawConsumer consumer);
    void endRaw();
    bool inRawMode() const { return static_cast<bool>(m_raw); }
    void beginLines(LineConsumer consumer);
    void endLines();
    bool inLineCapture() const { return static_cast<bool>(m_lines); }

    // A restart of the board: the exchange in progress is forgotten (capture, raw data,
    // stream, replies still due, half-received input). Called from a lineReceived slot, the
    // line being handled is dropped too.
    void restart();

    // Ignores all further input, including the rest of the chunk being processed; the line
    // being handled right now still completes.
    void close();
    bool isClosed() const { return m_closed; }

signals:
    // Every complete command line, without its CR LF, before it is handled.
    void lineReceived(const QByteArray &line);
    void replyReady(const QByteArray &bytes);
    void noted(const QByteArray &text);

private:
    void process();
    void handleLine(const QByteArray &line);

    SimBoard &m_board;
    QByteArray m_pending;
    bool m_discardingLine = false;
    bool m_closed = false;
    bool m_dropLine = false;
    bool m_restarted = false;
    quint64 m_generation = 0; // replies due later belong to the generation that asked
    RawConsumer m_raw;
    LineConsumer m_lines;
    QTimer *m_stream = nullptr;
    std::function<QByteArray()> m_streamNext;
};
