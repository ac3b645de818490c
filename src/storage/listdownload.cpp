#include "listdownload.h"

#include "link/protocol.h"

#include <algorithm>

ListDownload::ListDownload(ReceiveState &state, std::function<int()> rowCount, std::function<QString(int)> row,
                           QObject *parent)
    : QObject(parent)
    , m_state(state)
    , m_rowCount(std::move(rowCount))
    , m_row(std::move(row))
{
    downtimeing.setInterval(kWaitToastMs);
    for (QTimer *t : {&Timerdownend, &m_stopPause, &m_afterStored, &m_endWait})
        t->setSingleShot(true);
    // "#Stop" must not come early: the board may still be storing the last row.
    Timerdownend.setTimerType(Qt::PreciseTimer);
    m_stopPause.setTimerType(Qt::PreciseTimer);
    Timerdownend.setInterval(kEndDelayMs);
    m_stopPause.setInterval(kStopPauseMs);
    m_afterStored.setInterval(kAfterStoredMs);
    m_endWait.setInterval(ReplyWaits{}.transferEnd);
    connect(&downchaoshi, &QTimer::timeout, this, &ListDownload::downchaoshiTimer);
    connect(&downtimeing, &QTimer::timeout, this, &ListDownload::downtimeingTimer);
    connect(&Timerdownend, &QTimer::timeout, this, &ListDownload::TimerdownendTimer);
    connect(&m_stopPause, &QTimer::timeout, this, &ListDownload::sendStop);
    connect(&m_afterStored, &QTimer::timeout, this, &ListDownload::finishStored);
    connect(&m_endWait, &QTimer::timeout, this, &ListDownload::endWaitPassed);
    m_started.start();
}

void ListDownload::start(const QStringList &boardFiles)
{
    stopTimers();
    m_afterStored.stop();
    m_endWait.stop();
    m_late = Late::None;
    m_naming = false;
    m_filesAtStart = boardFiles;
    m_pumping = bool(m_pump.start);
    if (m_pumping) {
        QStringList rows;
        m_pumpTotal = m_rowCount();
        rows.reserve(m_pumpTotal);
        for (int i = 0; i < m_pumpTotal; ++i)
            rows << Protocol::endLine(m_row(i));
        m_pump.start(rows); // armed before the board can ask
    }
    emit send(Protocol::downloadStart());
    m_state.DownStart = true;
    m_state.Downhang = 0;
    m_phase = Phase::Announced;
    m_lastPercent = -1;
    emit progress(0);
    setBusy(true);
    downchaoshi.start(m_rowTimeoutMs);
    downtimeing.start();
    m_started.start();
}

void ListDownload::nextRow()
{
    if (m_pumping)
        return;
    setFastPace(true);
    m_phase = Phase::Streaming;
    const int n = m_rowCount();
    const int row = m_state.Downhang;
    if (n > 0 && row < n) {
        // The row goes out first, so the board works on it while the window shows it.
        emit send(Protocol::endLine(m_row(row)), row);
        rowSent(row, n);
    }
    ++m_state.Downhang;
    // ">=": a list that shrank under the transfer still ends it.
    if (m_state.Downhang >= n)
        lastRowSent();
}

void ListDownload::rowsPumped(int sent)
{
    if (!m_pumping || (m_phase != Phase::Announced && m_phase != Phase::Streaming) || sent <= 0)
        return;
    m_phase = Phase::Streaming;
    sent = std::min(sent, m_pumpTotal);
    // Rows told together still move the progress step by step, as rows sent here would.
    for (int row = m_state.Downhang; row < sent - 1; ++row) {
        if (row == 0)
            emit rowSending(0); // the first row is shown as it was when rows went one by one
        showPercent(row, m_pumpTotal);
    }
    m_state.Downhang = sent;
    rowSent(sent - 1, m_pumpTotal);
    if (sent >= m_pumpTotal)
        lastRowSent();
}

void ListDownload::rowSent(int row, int total)
{
    emit rowSending(row);
    showPercent(row, total);
    // The 5 s run from this row on. Restarting the timer for every row would cost
    // the stream its speed; the timer checks this stamp when it fires instead.
    m_rowSent.start();
    if (!downchaoshi.isActive())
        downchaoshi.start(m_rowTimeoutMs);
}

void ListDownload::showPercent(int row, int total)
{
    const int percent = int(qint64(row) * 100 / total);
    if (percent != m_lastPercent) {
        m_lastPercent = percent;
        emit progress(percent);
    }
}

void ListDownload::lastRowSent()
{
    m_state.DownStart = false;
    m_state.Downhang = 0;
    m_pumping = false;
    m_phase = Phase::Ending;
    Timerdownend.start();
    downchaoshi.stop();
    setFastPace(false);
}

void ListDownload::TimerdownendTimer()
{
    Timerdownend.stop();
    emit progress(100);
    m_stopPause.start();
}

void ListDownload::sendStop()
{
    emit send(Protocol::downloadStop());
    m_phase = Phase::Confirming;
    // A board that never confirms ends like one that stops asking for rows.
    downchaoshi.start(m_rowTimeoutMs);
}

void ListDownload::giveUp()
{
    if (m_phase != Phase::Announced && m_phase != Phase::Streaming)
        return;
    m_total = m_rowCount();
    m_endedByUser = false;
    m_state.DownStart = false;
    m_state.Downhang = 0;
    stopTimers();
    stopPump();
    setFastPace(false);
    emit progressReset();
    // The board ends the file on "#Stop" as after the last row; the list stays locked
    // and live sends held until it says so or the wait has passed.
    emit send(Protocol::downloadStop());
    m_phase = Phase::GivingUp;
    m_endWait.start();
}

void ListDownload::endNow()
{
    if (m_phase != Phase::Ending) {
        const bool streaming = m_phase == Phase::Announced || m_phase == Phase::Streaming;
        giveUp();
        m_endedByUser = m_endedByUser || streaming;
        return;
    }
    Timerdownend.stop();
    m_stopPause.stop();
    emit progress(100);
    sendStop();
}

void ListDownload::endWaitPassed()
{
    if (m_phase != Phase::GivingUp)
        return;
    m_phase = Phase::Idle;
    m_late = Late::Incomplete;
    setBusy(false);
    emit endUnconfirmed();
}

void ListDownload::stored(const QString &number)
{
    const bool givenUp = m_phase == Phase::GivingUp || (m_phase == Phase::Idle && m_late == Late::Incomplete);
    m_late = Late::None;
    stopTimers();
    stopPump();
    m_endWait.stop();
    m_state.DownStart = false;
    m_state.Downhang = 0;
    setFastPace(false);
    m_phase = Phase::Idle;
    if (givenUp) {
        // Told once the refreshed file list has named the file.
        m_naming = true;
        m_incompleteRows = number;
    } else {
        emit progress(100);
        emit succeeded(number, elapsedSeconds());
    }
    m_afterStored.start();
}

void ListDownload::finishStored()
{
    setBusy(false);
    emit fileListWanted();
}

void ListDownload::fileListRead(const QStringList &boardFiles)
{
    if (m_naming)
        nameIncomplete(newFileName(m_filesAtStart, boardFiles));
}

void ListDownload::fileListMissing()
{
    if (m_naming)
        nameIncomplete(QString());
}

void ListDownload::nameIncomplete(const QString &fileName)
{
    m_naming = false;
    emit storedIncomplete(fileName, m_incompleteRows, m_total);
}

QString ListDownload::newFileName(const QStringList &before, const QStringList &after)
{
    QString found;
    for (const QString &name : after) {
        if (before.contains(name))
            continue;
        if (!found.isEmpty())
            return QString();
        found = name;
    }
    return found;
}

bool ListDownload::holdsLiveSends() const
{
    switch (m_phase) {
    case Phase::Announced:
    case Phase::Streaming:
    case Phase::Ending: // "#Stop" has not gone out yet
    case Phase::GivingUp:
        return true;
    case Phase::Idle:
    case Phase::Confirming:
        return false;
    }
    return false;
}

void ListDownload::downtimeingTimer()
{
    emit waiting();
}

void ListDownload::downchaoshiTimer()
{
    if (m_phase == Phase::Streaming && m_rowSent.isValid() && m_rowSent.elapsed() < m_rowTimeoutMs) {
        downchaoshi.start(int(m_rowTimeoutMs - m_rowSent.elapsed()));
        return;
    }
    if (m_phase == Phase::Announced || m_phase == Phase::Streaming) {
        giveUp();
        return;
    }
    // "#Stop" went out after the last row: the board has left its receive mode, and a
    // confirmation that still comes is the success it always was.
    m_late = Late::Success;
    endTimedOut();
}

void ListDownload::endTimedOut()
{
    stopPump();
    m_state.DownStart = false;
    m_state.Downhang = 0;
    m_phase = Phase::Idle;
    emit progressReset();
    stopTimers();
    setFastPace(false);
    setBusy(false);
    emit timedOut();
}

void ListDownload::linkLost()
{
    m_late = Late::None;
    if (m_naming)
        nameIncomplete(QString());
    if (!m_busy || m_phase == Phase::Idle)
        return;
    // Nothing more can be sent or confirmed: everything ends at once.
    if (m_phase == Phase::GivingUp) {
        m_endWait.stop();
        m_phase = Phase::Idle;
        setBusy(false);
        emit endUnconfirmed();
        return;
    }
    endTimedOut();
}

void ListDownload::abandon()
{
    if (!m_busy)
        return;
    // In the pause after the last row "#Stop" is still to come: it goes now.
    if (m_phase == Phase::Ending) {
        endNow();
        return;
    }
    m_rowSent.invalidate();
    downchaoshiTimer();
}

void ListDownload::stopPump()
{
    if (!m_pumping)
        return;
    m_pumping = false;
    m_pump.stop();
}

void ListDownload::stopTimers()
{
    for (QTimer *t : {&downchaoshi, &downtimeing, &Timerdownend, &m_stopPause})
        t->stop();
}

void ListDownload::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    emit busyChanged(busy);
}

void ListDownload::setFastPace(bool fast)
{
    if (fast == m_fast)
        return;
    m_fast = fast;
    emit fastPaceChanged(fast);
}
