#pragma once

#include "faultoptions.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <optional>

class BoardLink;
class ByteLog;
class QSocketNotifier;
class SimBoard;
class TimeLog;

// A pseudo-terminal that the host opens as a serial port. The simulator keeps the master;
// while no one has the slave open the master reports a hang-up, which is how opening and
// closing by the host is seen (polled, because a hung-up master is always "readable" and a
// read notifier would spin). Each opening of the slave is a fresh link, like plugging the
// board in again.
class PtyTransport : public QObject
{
    Q_OBJECT

public:
    // Bytes kept for a host that does not read; beyond this, output is lost as on a UART
    // whose receiver is not served.
    static constexpr qsizetype kMaxPendingOutput = 1024 * 1024;

    PtyTransport(SimBoard &board, const FaultOptions &faults, ByteLog &byteLog, TimeLog &timeLog,
                 QObject *parent = nullptr);
    ~PtyTransport() override;

    bool open(QString *error);
    // Only input the host sends at this rate reaches the board.
    void setBaud(std::optional<int> baud) { m_baud = baud; }
    QString slavePath() const { return m_slavePath; }

signals:
    // The drop-after count was reached and the master is closed.
    void dropped();

private:
    void pollForHost();
    void hostOpened();
    void hostClosed();
    void readMaster();
    // Whether the host's side of the pty is set to the board's rate.
    bool rateMatches() const;
    void write(const QByteArray &bytes);
    void flushOutput();
    void discardStaleInput();
    void drop();
    void closeMaster();

    SimBoard &m_board;
    FaultOptions m_faults;
    ByteLog &m_byteLog;
    TimeLog &m_timeLog;
    int m_master = -1;
    QString m_slavePath;
    QSocketNotifier *m_readNotifier = nullptr;
    QSocketNotifier *m_writeNotifier = nullptr;
    QTimer m_hostPoll;
    QPointer<BoardLink> m_link;
    QByteArray m_output;
    std::optional<int> m_baud;
};
