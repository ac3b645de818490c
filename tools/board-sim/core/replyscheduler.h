#pragma once

#include "faultoptions.h"
#include "junkgenerator.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <deque>
#include <functional>

// The output side of one link: applies the fault options to every reply (silence, latency,
// garbage, pieces about 1 ms apart) and hands the bytes to the link's writer in order.
// Everything is timer-driven; nothing sleeps, so one slow link never stalls the others.
class ReplyScheduler : public QObject
{
    Q_OBJECT

public:
    using Writer = std::function<void(const QByteArray &bytes)>;

    // Flood pieces when no --chunk is given: small enough to keep the event loop responsive.
    static constexpr int kFloodPiece = 256;

    ReplyScheduler(const FaultOptions &faults, Writer writer, QObject *parent = nullptr);

    void sendReply(const QByteArray &reply);
    // Junk without line ends, paced in pieces; not silenced (it is not a reply).
    void sendFlood(qint64 bytes);
    // Forgets everything not yet written.
    void clear();
    // Changes the faults for the replies that follow; queued bytes keep their plan.
    void setFaults(const FaultOptions &faults);
    const FaultOptions &faults() const { return m_faults; }
    bool isIdle() const { return m_queue.empty(); }

signals:
    void idle();

private:
    struct Item {
        qint64 dueMs = 0;
        QByteArray bytes;     // written whole, or
        qint64 floodLeft = 0; // generated piece by piece
        int piece = 0;        // > 0: pieces of this size 1 ms apart, planned when queued
    };

    void pump();
    void arm();
    qint64 now() const { return m_clock.elapsed(); }

    FaultOptions m_faults;
    Writer m_writer;
    JunkGenerator m_junk;
    std::deque<Item> m_queue;
    QElapsedTimer m_clock;
    QTimer m_timer;
    bool m_cutDone = false;
};
