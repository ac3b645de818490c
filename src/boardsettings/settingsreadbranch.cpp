/*
 * Collects a settings snapshot from the shared receive text over as many calls as it takes. start
 * opens a read; run then takes complete lines off the text and converts them until the closing
 * line, the size limit or silence ends it. finish comes before the hook on those paths, so a hook
 * may start the next read. Silence is noticed inside run, which therefore has to be called even
 * when nothing arrives.
 */
#include "settingsreadbranch.h"

#include "link/protocol.h"

#include <chrono>

SettingsReadBranch::SettingsReadBranch(Hooks hooks) : m_hooks(std::move(hooks)) {}

qint64 SettingsReadBranch::now() const
{
    if (m_hooks.nowMs)
        return m_hooks.nowMs();
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void SettingsReadBranch::start(ReceiveState &state)
{
    m_lines.clear();
    m_linesSize = 0;
    state.readsetbtn = true;
    m_active = true;
    m_started = false;
    m_left = state.usbrxdata;
    m_lastData = now();
}

void SettingsReadBranch::finish(ReceiveState &state)
{
    m_linesSize = 0;
    state.readsetbtn = false;
    m_active = false;
    m_left.clear();
}

QString SettingsReadBranch::iniLine(QString line)
{
    // The quotes and braces go first, then the separators: {"a":"1","b":"2"} becomes a=1 and b=2,
    // each followed by a line end, all in one entry.
    line.remove(u'"');
    line.remove(u'{');
    line.replace(u'}', Protocol::kLineEnd);
    line.replace(u':', u'=');
    line.replace(u',', Protocol::kLineEnd);
    return line;
}

bool SettingsReadBranch::closesSnapshot(const QString &line)
{
    QString outside;
    bool quoted = false;
    for (const QChar c : line) {
        if (c == u'"')
            quoted = !quoted;
        else if (!quoted)
            outside += c;
    }
    return outside.contains(Protocol::kSettingsEnd);
}

ReplyBranch::Flow SettingsReadBranch::run(ReceiveState &state)
{
    if (!state.readsetbtn) {
        m_active = false;
        return Flow::Continue;
    }
    QString &text = state.usbrxdata;
    const qint64 t = now();
    // Any difference from the text left last time counts as new data and restarts the silence. A
    // read begun by setting readsetbtn without start is picked up here as well.
    if (!m_active || text != m_left) {
        m_active = true;
        m_lastData = t;
    }

    // The "#Start" line goes once it is complete; it opens the INI section.
    if (const qsizetype start = text.indexOf(Protocol::kSettingsStart); start >= 0) {
        const qsizetype end = text.indexOf(Protocol::kLineEnd, start);
        if (end >= 0) {
            text.remove(start, end + Protocol::kLineEnd.size() - start);
            m_lines.append(QStringLiteral("[Config]"));
            m_started = true;
        }
    }

    bool closed = false;
    qsizetype end;
    while (!closed && (end = text.indexOf(Protocol::kLineEnd)) >= 0) {
        const QString line = text.left(end);
        text.remove(0, end + Protocol::kLineEnd.size());
        // A blank line holds nothing; the lines after it still belong to the snapshot.
        if (line.isEmpty())
            continue;
        closed = closesSnapshot(line);
        m_lines.append(iniLine(line));
        m_linesSize += m_lines.constLast().size();
    }
    // What follows the closing line is another reply, left to the later tests.
    if (closed) {
        finish(state);
        // m_lines is emptied before the hook runs, so entries of this read cannot mix with those
        // of a following one.
        const QStringList entries = std::exchange(m_lines, {});
        m_linesSize = 0;
        if (!m_started) {
            if (m_hooks.noSettings)
                m_hooks.noSettings();
        } else if (m_hooks.completed) {
            m_hooks.completed(entries);
        }
        return Flow::Continue;
    }

    m_left = text;
    // The unread rest counts too, so a single endless line without a line end also reaches the
    // limit.
    if (m_linesSize + text.size() > kMaxText) {
        finish(state);
        m_lines.clear();
        text.clear();
        if (m_hooks.tooLong)
            m_hooks.tooLong();
        return Flow::Continue;
    }
    // With 10000 ms and the last data at 5000, the read ends at 15000. An incomplete line stays in
    // the receive text.
    if (t - m_lastData >= (m_hooks.silenceMs ? m_hooks.silenceMs() : kSilence)) {
        finish(state);
        m_lines.clear();
        if (m_hooks.timedOut)
            m_hooks.timedOut();
    }
    return Flow::Continue;
}
