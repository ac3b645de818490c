#pragma once

#include "link/replybranch.h"

#include <QStringList>

#include <functional>

// The board's settings snapshot, the answer to "#FRead-conf": a "#Start" line, lines of
// "key":"value" pairs in braces, and a closing line that holds "End". Every complete
// line is taken off the receive text and rewritten as INI lines, so the reply may come
// in any number of pieces. A read whose closing line never comes ends after kSilence
// without new data, so a later, unrelated "End" cannot complete it with stale lines.
// A reply that closes without a "#Start" line holds no settings block: it is reported
// and taken for nothing, so it cannot reset every value to its default.
class SettingsReadBranch final : public ReplyBranch
{
public:
    struct Hooks
    {
        std::function<void(const QStringList &entries)> completed; // the snapshot, closing line included
        std::function<void()> noSettings; // closed without a "#Start" line
        std::function<void()> timedOut;
        std::function<void()> tooLong; // more than kMaxText before the closing line
        std::function<qint64()> nowMs; // a monotonic clock; steady_clock if unset
        std::function<qint64()> silenceMs; // the silence that ends a read; kSilence if unset
    };
    static constexpr qint64 kSilence = 10000;
    // The board's settings take about a kilobyte; a board that keeps sending without the
    // closing line must not fill memory before the silence time-out can end the read.
    static constexpr qsizetype kMaxText = 1024 * 1024;

    explicit SettingsReadBranch(Hooks hooks);
    DispatchStep step() const override { return DispatchStep::SettingsRead; }
    Flow run(ReceiveState &state) override;

    // Start: what was collected is dropped and a read is pending, also when one was.
    void start(ReceiveState &state);
    // The snapshot collected so far, one INI text per entry.
    const QStringList &readsetfilestr() const { return m_lines; }

    // A content line in INI form: quotes and "{" go, "}" and "," end a line, ":" becomes "=".
    static QString iniLine(QString line);
    // True for the closing line: it holds "End" outside every quoted value, so a command
    // value such as "#EndGC1" does not cut the snapshot short.
    static bool closesSnapshot(const QString &line);

private:
    qint64 now() const;
    void finish(ReceiveState &state);

    Hooks m_hooks;
    QStringList m_lines;
    qsizetype m_linesSize = 0; // characters in m_lines
    bool m_active = false;
    bool m_started = false; // the "#Start" line has come
    QString m_left;        // the receive text as this branch left it
    qint64 m_lastData = 0; // when new data last came
};
