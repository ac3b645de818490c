/*
 * Plays a parsed list of key events to a session, one per timer tick. start() rewinds to the first
 * event, and the timer stops by itself when the list is done or the session is closed.
 */
#include "keyevents.h"

#include "boardsession.h"
#include "digits.h"

// The session becomes the QObject parent and deletes this object with itself.
KeyEvents::KeyEvents(BoardSession &session, QByteArrayList events, std::chrono::milliseconds interval, bool repeat)
    : QObject(&session)
    , m_session(session)
    , m_events(std::move(events))
    , m_repeat(repeat)
{
    m_timer.setInterval(interval);
    connect(&m_timer, &QTimer::timeout, this, &KeyEvents::sendNext);
}

void KeyEvents::start()
{
    m_next = 0;
    if (!m_events.isEmpty())
        m_timer.start();
}

void KeyEvents::sendNext()
{
    if (m_session.isClosed() || m_next >= m_events.size()) {
        m_timer.stop();
        return;
    }
    m_session.reply("Key=" + m_events[m_next++] + "\r\n");
    if (m_next == m_events.size()) {
        if (m_repeat)
            m_next = 0;
        else
            m_timer.stop();
    }
}

std::optional<QByteArrayList> KeyEvents::parseList(QStringView list)
{
    QByteArrayList events;
    for (QStringView entry : list.split(u',')) {
        const QByteArray event = entry.trimmed().toLatin1();
        // For "13D" the code is "13". An empty entry must not be chopped by 1; it fails the size
        // test below, which is also how an empty list is refused.
        const QByteArrayView code = QByteArrayView(event).chopped(event.isEmpty() ? 0 : 1);
        if (event.size() < 2 || event.size() > 4 || !allDigits(code) || (!event.endsWith('U') && !event.endsWith('D')))
            return std::nullopt;
        events << event;
    }
    return events;
}
