#pragma once

#include "boardsession.h"
#include "exchangefault.h"
#include "faultoptions.h"
#include "replyscheduler.h"

#include <QByteArray>
#include <QObject>
#include <QTimer>

class ByteLog;
class SimBoard;
class TimeLog;

// Joins one open link to the board: received bytes go to the logs and the link's session,
// the session's replies go through the fault scheduler to the link's writer. The transport
// only moves bytes and reacts to dropRequested().
class BoardLink : public QObject
{
    Q_OBJECT

public:
    BoardLink(SimBoard &board, const FaultOptions &faults, ByteLog &byteLog, TimeLog &timeLog,
              ReplyScheduler::Writer writer, QObject *parent = nullptr);

    // Call once the link is open (starts the flood and the key events, if any).
    void start();
    void feed(const QByteArray &bytes);

signals:
    // The drop-after count was reached and the replies to those lines have gone out.
    void dropRequested();
    // The exchange fault "drop": close the link at once, as a reset or an unplugged cable.
    void resetRequested();

private:
    void onLine(const QByteArray &line);
    void dropWhenIdle();
    void startExchangeFault();
    void endStall();

    FaultOptions m_faults;
    ByteLog &m_byteLog;
    TimeLog &m_timeLog;
    BoardSession m_session;
    ReplyScheduler m_scheduler;
    int m_lines = 0;
    bool m_dropping = false;
    QTimer m_stall;
    QByteArray m_held; // received while stalled, read when the stall ends
};
