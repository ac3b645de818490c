#include "filebranches.h"

#include "link/corebranches.h"
#include "link/protocol.h"

#include <chrono>

namespace {
constexpr QLatin1StringView kStart = Protocol::kBlockStart;
constexpr QLatin1StringView kEnd = Protocol::kBlockEnd;
} // namespace

FileReadBranch::FileReadBranch(Hooks hooks)
    : m_hooks(std::move(hooks))
{
}

qint64 FileReadBranch::now() const
{
    if (m_hooks.nowMs)
        return m_hooks.nowMs();
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

QStringList FileReadBranch::splitLines(const QString &text)
{
    QStringList lines;
    qsizetype begin = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.mid(begin, i - begin));
        if (c == u'\r' && i + 1 < size && text.at(i + 1) == u'\n')
            ++i;
        begin = i + 1;
    }
    if (begin < size)
        lines.append(text.mid(begin));
    return lines;
}

ReplyBranch::Flow FileReadBranch::run(ReceiveState &state)
{
    if (!state.Freadbtn) {
        m_active = false;
        m_opened = false;
        return Flow::Continue;
    }
    QString &text = state.usbrxdata;
    const qint64 t = now();
    if (!m_active)
        m_opened = false;
    if (!m_active || text.size() != m_seenSize) {
        m_active = true;
        m_lastData = t;
    }
    if (m_hooks.reading)
        m_hooks.reading();

    // Only the first "#Start" line opens the file: the same text further on is content.
    if (const qsizetype start = m_opened ? -1 : text.indexOf(kStart); start >= 0) {
        const qsizetype end = text.indexOf(Protocol::kLineEnd, start);
        if (end >= 0) {
            m_opened = true;
            if (m_hooks.started)
                m_hooks.started();
            // What came before "#Start" is not part of the file.
            text.remove(0, end + Protocol::kLineEnd.size());
        }
    }
    if (const qsizetype end = text.indexOf(kEnd); end >= 0) {
        state.Freadbtn = false;
        m_active = false;
        const QStringList lines = splitLines(text.left(end));
        // What follows the "#End" line is the board's next reply, left to the later tests.
        const qsizetype lineEnd = text.indexOf(Protocol::kLineEnd, end);
        text.remove(0, lineEnd < 0 ? text.size() : lineEnd + Protocol::kLineEnd.size());
        if (m_hooks.read)
            m_hooks.read(lines);
        return Flow::Continue;
    }
    m_seenSize = text.size();
    // Whatever came is no complete file: drop it rather than fill a cut grid.
    if (text.size() > kMaxText)
        abandon(state, m_hooks.tooLarge);
    else if (t - m_lastData >= (m_hooks.silenceMs ? m_hooks.silenceMs() : kSilence))
        abandon(state, m_hooks.timedOut);
    return Flow::Continue;
}

void FileReadBranch::abandon(ReceiveState &state, const std::function<void()> &say)
{
    state.Freadbtn = false;
    m_active = false;
    state.usbrxdata.clear();
    if (say)
        say();
}

LineFileListBranch::LineFileListBranch(std::function<void()> arriving)
    : m_arriving(std::move(arriving))
{
}

ReplyBranch::Flow LineFileListBranch::run(ReceiveState &state)
{
    if (state.usbrxdata.contains(Protocol::kLineListName) && state.usbrxdata.contains(Protocol::kLineListSize))
        m_arriving();
    return Flow::Continue;
}

FileListLineBranch::FileListLineBranch(std::function<void(const QString &)> listed)
    : m_listed(std::move(listed))
{
}

ReplyBranch::Flow FileListLineBranch::run(ReceiveState &state)
{
    QString &line = state.filelistline;
    if (!state.readfilelist) {
        line.clear();
        return Flow::Continue;
    }
    QString &text = state.usbrxdata;
    if (line.isEmpty()) {
        const qsizetype marker = text.indexOf(Protocol::kJsonFileList);
        if (marker < 0)
            return Flow::Continue;
        // The list is the object that holds the marker: junk or the cut end of another
        // reply before it would make it no JSON.
        const qsizetype open = text.lastIndexOf(u'{', marker);
        const qsizetype from = open < 0 ? marker : open;
        line = text.mid(from);
        // What shares the list's line before it is the cut end of another reply: it goes
        // with the line. Whole lines before it stay for their branches.
        const qsizetype lineStart = text.lastIndexOf(Protocol::kLineEnd, from);
        text.truncate(lineStart < 0 ? 0 : lineStart + Protocol::kLineEnd.size());
    } else {
        line += text;
        text.clear();
    }
    const qsizetype end = line.indexOf(Protocol::kLineEnd);
    if (end < 0) {
        if (line.size() > kMaxLine) {
            line.clear();
            state.readfilelist = false;
        }
        return Flow::Continue;
    }
    text += line.sliced(end + Protocol::kLineEnd.size());
    const QString list = line.left(end + Protocol::kLineEnd.size());
    line.clear();
    state.readfilelist = false;
    m_listed(list);
    return Flow::Continue;
}

JsonFileListBranch::JsonFileListBranch(std::function<void()> empty)
    : m_empty(std::move(empty))
{
}

ReplyBranch::Flow JsonFileListBranch::run(ReceiveState &state)
{
    if (!state.readfilelist)
        return Flow::Continue;
    QString &text = state.usbrxdata;
    if (text.contains(Protocol::kNoFiles))
        m_empty();
    if (LineEndBranch::dropLines(text))
        state.readfilelist = false;
    return Flow::Continue;
}
