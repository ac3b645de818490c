/*
 * Takes a key event out of the receive text and hands on its code, leaving the text untouched
 * until the line end is there.
 */
#include "keyeventbranch.h"

#include "link/protocol.h"

KeyEventBranch::KeyEventBranch(Shown shown) : m_shown(std::move(shown)) {}

ReplyBranch::Flow KeyEventBranch::run(ReceiveState &state)
{
    QString &text = state.usbrxdata;
    const qsizetype at = text.indexOf(Protocol::kKeyEvent);
    if (at < 0)
        return Flow::Continue;
    const qsizetype from = at + Protocol::kKeyEvent.size();
    const qsizetype end = text.indexOf(Protocol::kLineEnd, from);
    if (end < 0)
        return Flow::Continue;
    const QString key = text.mid(from, end - from);
    // Empties the whole buffer, even when the key then fails the check below.
    text.clear();
    // A line without its "U" or "D" is no key event.
    if ((key.endsWith(u'U') || key.endsWith(u'D')) && m_shown)
        m_shown(key);
    return Flow::Continue;
}
