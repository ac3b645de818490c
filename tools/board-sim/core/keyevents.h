#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QObject>
#include <QStringView>
#include <QTimer>

#include <chrono>
#include <optional>

class BoardSession;

// Game-pad keys pressed on the board's PS2 pad: the board reports each as "Key=" + the key's
// code + "D" (pressed) or "U" (released) and CR LF, on its own, to the link. The events are
// played in order, one per interval, the first one interval after the link opened; with
// repeat they start over after the last, for as long as the link is open.
class KeyEvents : public QObject
{
    Q_OBJECT

public:
    KeyEvents(BoardSession &session, QByteArrayList events, std::chrono::milliseconds interval, bool repeat);

    void start();
    bool isRunning() const { return m_timer.isActive(); }

    // "7D,7U,13D": comma-separated key codes (one to three digits) each ended by "U" or "D".
    // Nothing when an entry has another form or the list is empty.
    static std::optional<QByteArrayList> parseList(QStringView list);

private:
    void sendNext();

    BoardSession &m_session;
    QByteArrayList m_events;
    qsizetype m_next = 0;
    bool m_repeat = false;
    QTimer m_timer;
};
