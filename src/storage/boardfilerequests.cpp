#include "boardfilerequests.h"

BoardFileRequests::BoardFileRequests(ReceiveState &state, std::function<ReplyWaits()> waits, QObject *parent)
    : QObject(parent)
    , m_state(state)
    , m_waits(std::move(waits))
{
    // A lost link ends every wait silently: the link's own message says what happened.
    connect(&m_list, &ReplyWatchdog::expired, this, [this](ReplyWatchdog::Cause cause) {
        if (!m_state.readfilelist || cause != ReplyWatchdog::Cause::Silence)
            return;
        // A list cut short has no line end and would wait for one for good.
        m_state.readfilelist = false;
        m_state.usbrxdata.clear();
        m_state.filelistline.clear();
        m_state.forgetLastChar();
        emit listMissing();
    });
    connect(&m_confirm, &ReplyWatchdog::expired, this, [this](ReplyWatchdog::Cause cause) {
        if (cause == ReplyWatchdog::Cause::Silence)
            emit noReply();
    });
    connect(&m_erase, &ReplyWatchdog::expired, this, [this](ReplyWatchdog::Cause cause) {
        if (cause == ReplyWatchdog::Cause::Silence)
            emit eraseUnfinished();
    });
}

void BoardFileRequests::listRequested()
{
    m_list.arm(m_waits().fileList, ReplyWatchdog::Restart::OnData);
}

void BoardFileRequests::confirmationAwaited()
{
    m_confirm.arm(m_waits().confirmation);
}

void BoardFileRequests::confirmed()
{
    m_confirm.disarm();
}

void BoardFileRequests::eraseStarted()
{
    m_confirm.disarm();
    m_erase.arm(m_waits().eraseDone);
}

void BoardFileRequests::eraseDone()
{
    m_confirm.disarm();
    m_erase.disarm();
}
