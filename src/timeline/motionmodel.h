#pragma once

#include "link/pulselimits.h"
#include "panel/commandlines.h"
#include "timeline/motionrow.h"
#include "timeline/timingsummary.h"

#include <QObject>
#include <QStringList>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <vector>

class CommandListModel;

// Every channel's path over time, as the board follows the command list: a servo row
// starts when host playback would play it and moves each channel it names from its
// previous pulse to the new one in a straight line over the row's own time; a channel
// a row does not name holds. Relative rows resolve against the recorded references
// and every pulse is held within 500..2500 and the channel's safety limits.
//
// Rows are kept in chunks of a few hundred, under a segment tree whose nodes compose
// the chunks' timing (TimingSummary) and the channels they name. An edit re-reads only
// the rows it touches and walks one path of the tree, so it costs the same at 100,000
// rows as at 100; start times and the row at a time are one walk down the tree.
class MotionModel final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MotionModel)

public:
    static constexpr int kChannels = PulseLimits::kChannels;
    static constexpr int kLowest = PulseLimits::kLowest;
    static constexpr int kHighest = PulseLimits::kHighest;

    explicit MotionModel(QObject *parent = nullptr);
    ~MotionModel() override;

    // Follows every change of the list from now on.
    void follow(const CommandListModel *list);

    // The changes the list makes, also for tests and benchmarks.
    void setLines(const QStringList &lines);
    void insertLines(int row, const QStringList &lines);
    void removeLines(int row, int count);
    void replaceLines(int row, const QStringList &lines);

    // Relative rows resolve against these (index 1..32).
    void setReferences(const CommandLines::Pulses &references) { m_references = references; }
    const CommandLines::Pulses &references() const { return m_references; }
    void setLimits(int channel, PulseLimits::Range range);
    PulseLimits::Range limits(int channel) const { return m_limits[std::size_t(channel)]; }

    int count() const { return m_count; }
    const MotionRow &row(int row) const;
    // When host playback plays the row, in ms after the first row, and the wait after it.
    qint64 startOf(int row) const;
    qint64 waitOf(int row) const;
    // When the row after the last would play: the whole list's length.
    qint64 totalTime() const;
    // The last row that starts at or before ms; -1 when none does.
    int rowAt(qint64 ms) const;

    // The group a row gives the channel, as written (see MotionRow::pack).
    std::optional<quint32> groupOf(int row, int channel) const;
    // A group's pulse as the board follows it; inline, as painting asks it of every
    // group in view.
    int resolve(quint32 group) const
    {
        const int channel = MotionRow::channelOf(group);
        const qint64 value = MotionRow::valueOf(group);
        const qint64 pulse = MotionRow::isRelative(group) ? m_references[std::size_t(channel)] + value : value;
        const PulseLimits::Range limits = m_limits[std::size_t(channel)];
        return int(std::clamp<qint64>(std::clamp<qint64>(pulse, kLowest, kHighest), limits.minimum, limits.maximum));
    }
    // The pulse a row moves the channel to.
    std::optional<int> targetOf(int row, int channel) const;
    // The channel's pulse when the row starts: the target of the last row before it that
    // names the channel; none before the first.
    std::optional<int> heldBefore(int row, int channel) const;
    // The channel's pulse at a time; none before its first move has ended.
    std::optional<double> pulseAt(int channel, qint64 ms) const;

    // Reads rows in order with their start times, without a search for each.
    class Cursor
    {
    public:
        bool atEnd() const { return m_row >= m_model->m_count; }
        int row() const { return m_row; }
        qint64 start() const { return m_start; }
        qint64 wait() const;
        const MotionRow &current() const;
        // The current row's groups, current().count of them.
        const quint32 *groups() const;
        void next();

    private:
        friend class MotionModel;
        explicit Cursor(const MotionModel *model) : m_model(model) {}
        const MotionModel *m_model;
        int m_row = 0;
        int m_chunk = 0;
        int m_offset = 0;
        qint64 m_start = 0;
        qint64 m_incoming = 0; // the wait before the current row
    };
    Cursor cursor(int row) const;

    // What the rows cost in memory, roughly.
    qsizetype bytes() const;

signals:
    // Rows [first, first + removed) became [first, first + inserted); the rows after
    // them may start at other times and hold other pulses.
    void rowsChanged(int first, int removed, int inserted);

private:
    struct Chunk;
    struct Node
    {
        int rows = 0;
        quint32 mask = 0;
        TimingSummary timing;
    };

    // The chunk holding row, and the row's place in it; row == count() gives the end of
    // the last chunk.
    std::pair<int, int> locate(int row) const;
    // The timing of chunks [0, k).
    TimingSummary prefix(int k) const;
    // The last chunk before k that names a channel of bit; -1 when none does.
    int lastChunkWith(quint32 bit, int k) const;
    // New chunks for lines, placed before chunk at.
    void insertChunks(int at, const QStringList &lines);
    // Splits chunks that grew too long and merges ones that shrank; rebuilds the tree
    // when the chunks changed, else updates the leaves of [first, last].
    void settle(int first, int last);
    void rebuildTree();
    void updateLeaf(int k);
    qint64 firstWait() const;

    std::vector<std::unique_ptr<Chunk>> m_chunks;
    std::vector<Node> m_tree; // 1-based heap over m_leaves leaves
    int m_leaves = 1;
    int m_count = 0;
    CommandLines::Pulses m_references{};
    std::array<PulseLimits::Range, kChannels + 1> m_limits{};
};
