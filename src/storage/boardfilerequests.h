#pragma once

#include "link/receivestate.h"
#include "link/replywaits.h"
#include "link/replywatchdog.h"

#include <QObject>

#include <functional>

// The requests about the board's files that wait for an answer (the file list, rename,
// delete, erase, the offline setting), each with a bounded wait, so that a board that falls silent is
// reported instead of leaving a request pending for good.
class BoardFileRequests final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BoardFileRequests)

public:
    BoardFileRequests(ReceiveState &state, std::function<ReplyWaits()> waits, QObject *parent = nullptr);

    // For the link to feed (BoardLink::watch).
    QList<ReplyWatchdog *> watchdogs() { return {&m_list, &m_confirm, &m_erase}; }

    // "#FList#Flist" went out; its answer may take long while data keeps coming.
    void listRequested();
    // A rename, delete, erase or offline setting went out; its confirmation is awaited.
    void confirmationAwaited();
    // Whatever confirmation was awaited has come.
    void confirmed();
    // "Format+Start": the erase runs, its end is awaited.
    void eraseStarted();
    // "Format+OK".
    void eraseDone();

signals:
    // The file list did not come: the request is over, its fragment dropped.
    void listMissing();
    // No confirmation came.
    void noReply();
    // The erase started but its end was never reported.
    void eraseUnfinished();

private:
    ReceiveState &m_state;
    std::function<ReplyWaits()> m_waits;
    ReplyWatchdog m_list;
    ReplyWatchdog m_confirm;
    ReplyWatchdog m_erase;
};
