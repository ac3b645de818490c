/*
 * Answers when each row plays and where a channel stands at a given time, from rows cached in
 * chunks under a segment tree. Changes of the followed list become edits that re-read the touched
 * rows, restore the chunk sizes and refresh the tree, and only then emit rowsChanged, so listeners
 * read a consistent state. Queries walk the tree to a chunk and finish with a scan inside it.
 * Because a row may inherit the wait before it, timing summaries must be composed in row order.
 */
#include "motionmodel.h"

#include "editor/commandlistmodel.h"
#include "editor/hostplayback.h"

#include <algorithm>
#include <bit>

namespace {
// Rows per chunk: new chunks get kTarget, a chunk longer than kMost is split and one
// shorter than kLeast joins a neighbour.
constexpr int kTarget = 256;
constexpr int kMost = 512;
constexpr int kLeast = 64;
} // namespace

// Rows point into pool through a 16-bit index, which bounds the chunk: it grows to at most 512 +
// 64 = 576 rows before settle splits it, and 32 groups each make 18432 words.
struct MotionModel::Chunk
{
    std::vector<MotionRow> rows;
    std::vector<quint32> pool; // the rows' groups, in row order
    TimingSummary timing;
    quint32 mask = 0;

    int size() const { return int(rows.size()); }

    // Must run after every change to rows, since the tree copies timing and mask from here.
    void summarise()
    {
        timing = {};
        mask = 0;
        for (const MotionRow &row : rows) {
            timing = TimingSummary::compose(timing, TimingSummary::of(row));
            mask |= row.mask;
        }
    }

    // Replaces rows [offset, offset + removed) with lines [from, from + n); gives how
    // many rows the chunk gained.
    int splice(int offset, int removed, const QStringList &lines, qsizetype from, qsizetype n)
    {
        std::vector<MotionRow> newRows;
        std::vector<quint32> newPool;
        newRows.reserve(std::size_t(size() - removed + n));
        newPool.reserve(pool.size());
        copyRows(0, offset, newRows, newPool);
        for (qsizetype i = from; i < from + n; ++i) {
            const std::size_t first = newPool.size();
            MotionRow row = MotionRow::read(lines.at(i), newPool);
            row.first = quint16(first);
            newRows.push_back(row);
        }
        copyRows(offset + removed, size(), newRows, newPool);
        rows = std::move(newRows);
        pool = std::move(newPool);
        summarise();
        return int(n) - removed;
    }

    // Rows [offset, end) leave for a chunk of their own.
    std::unique_ptr<Chunk> cut(int offset)
    {
        auto tail = std::make_unique<Chunk>();
        copyRows(offset, size(), tail->rows, tail->pool);
        tail->summarise();
        rows.resize(std::size_t(offset));
        // Groups lie in row order without gaps, so the end of the last remaining row is where the
        // kept pool ends.
        pool.resize(rows.empty() ? 0 : std::size_t(rows.back().first + rows.back().count));
        summarise();
        return tail;
    }

    // Rows [from, to) of this chunk, with their groups, appended to rows and pool.
    void copyRows(int from, int to, std::vector<MotionRow> &outRows, std::vector<quint32> &outPool) const
    {
        for (int i = from; i < to; ++i) {
            MotionRow row = rows[std::size_t(i)];
            const auto begin = pool.begin() + row.first;
            // Rebased to the destination pool, so a row can change chunks and still find its
            // groups. outPool must not be this chunk's own pool, as inserting could invalidate
            // begin.
            row.first = quint16(outPool.size());
            outPool.insert(outPool.end(), begin, begin + row.count);
            outRows.push_back(row);
        }
    }
};

MotionModel::MotionModel(QObject *parent)
    : QObject(parent)
{
    m_references.fill(1500);
    // Even an empty model needs the root node, which totalTime reads.
    rebuildTree();
}

MotionModel::~MotionModel() = default;

void MotionModel::follow(const CommandListModel *list)
{
    setLines(list->lines());
    // The signal comes after the list has changed, so lines() already holds the new rows at first.
    connect(list, &QAbstractItemModel::rowsInserted, this, [this, list](const QModelIndex &, int first, int last) {
        insertLines(first, list->lines().mid(first, last - first + 1));
    });
    connect(list, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex &, int first, int last) { removeLines(first, last - first + 1); });
    connect(list, &QAbstractItemModel::dataChanged, this,
            [this, list](const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles) {
                // Marks and the time columns change other roles and columns.
                if (topLeft.column() > CommandListModel::ColumnCmd || bottomRight.column() < CommandListModel::ColumnCmd
                    || !(roles.isEmpty() || roles.contains(Qt::DisplayRole)))
                    return;
                const int first = topLeft.row();
                replaceLines(first, list->lines().mid(first, bottomRight.row() - first + 1));
            });
    // The list resets or reorders as a whole only when it is replaced.
    const auto reread = [this, list] { setLines(list->lines()); };
    connect(list, &QAbstractItemModel::modelReset, this, reread);
    connect(list, &QAbstractItemModel::layoutChanged, this, reread);
    connect(list, &QAbstractItemModel::rowsMoved, this, reread);
}

void MotionModel::setLimits(int channel, PulseLimits::Range range)
{
    // Slot 0 stays unused, as channels count from 1. A new range takes effect at the next resolve,
    // without re-reading rows or emitting a signal.
    if (channel >= 1 && channel <= kChannels)
        m_limits[std::size_t(channel)] = range;
}

void MotionModel::setLines(const QStringList &lines)
{
    const int removed = m_count;
    m_chunks.clear();
    m_count = 0;
    insertChunks(0, lines);
    rebuildTree();
    emit rowsChanged(0, removed, m_count);
}

// Cuts lines into runs of kTarget: 600 lines become chunks of 256, 256 and 88. It adds to m_count
// but leaves the tree stale, so rebuildTree must follow before anything searches it.
void MotionModel::insertChunks(int at, const QStringList &lines)
{
    std::vector<std::unique_ptr<Chunk>> fresh;
    for (qsizetype from = 0; from < lines.size(); from += kTarget) {
        auto chunk = std::make_unique<Chunk>();
        m_count += chunk->splice(0, 0, lines, from, std::min<qsizetype>(kTarget, lines.size() - from));
        fresh.push_back(std::move(chunk));
    }
    m_chunks.insert(m_chunks.begin() + at, std::make_move_iterator(fresh.begin()), std::make_move_iterator(fresh.end()));
}

void MotionModel::insertLines(int row, const QStringList &lines)
{
    if (lines.isEmpty())
        return;
    // A row equal to m_count is located at the end of the last chunk, so the lines are appended.
    row = std::clamp(row, 0, m_count);
    if (m_chunks.empty()) {
        insertChunks(0, lines);
        rebuildTree();
    } else if (const auto [k, offset] = locate(row); lines.size() <= kLeast) {
        m_count += m_chunks[std::size_t(k)]->splice(offset, 0, lines, 0, lines.size());
        settle(k, k);
    } else {
        // Many rows: the chunk is cut where they go, and they come in chunks of their own.
        Chunk &chunk = *m_chunks[std::size_t(k)];
        // This also serves an insert at the chunk's very end. A cut puts the tail at k + 1, and
        // the new chunks then go between the two halves.
        int at = k + 1;
        if (offset == 0)
            at = k;
        else if (offset < chunk.size())
            m_chunks.insert(m_chunks.begin() + k + 1, chunk.cut(offset));
        insertChunks(at, lines);
        // settle may update single leaves only, which needs a tree already shaped for the new
        // chunks.
        rebuildTree();
        // The cut may have left short chunks on either side.
        settle(std::max(0, at - 1), std::min(int(m_chunks.size()) - 1, at + int(lines.size() / kTarget) + 1));
    }
    emit rowsChanged(row, 0, int(lines.size()));
}

void MotionModel::removeLines(int row, int count)
{
    count = std::min(count, m_count - row);
    if (row < 0 || count <= 0)
        return;
    auto [k, offset] = locate(row);
    const int first = k;
    // The tree is stale during this loop, so later chunks are reached by index, each from its
    // first row. Emptied chunks stay in place until settle, which keeps those indices valid.
    for (int left = count; left > 0; ++k, offset = 0) {
        const int take = std::min(left, m_chunks[std::size_t(k)]->size() - offset);
        m_count += m_chunks[std::size_t(k)]->splice(offset, take, {}, 0, 0);
        left -= take;
    }
    settle(first, k - 1);
    emit rowsChanged(row, count, 0);
}

void MotionModel::replaceLines(int row, const QStringList &lines)
{
    const int count = std::min(int(lines.size()), m_count - row);
    if (row < 0 || count <= 0)
        return;
    auto [k, offset] = locate(row);
    const int first = k;
    for (int done = 0; done < count; ++k, offset = 0) {
        // As many rows go as come, so m_count and the chunk sizes hold. Lines that would run past
        // the end of the list are dropped.
        const int take = std::min(count - done, m_chunks[std::size_t(k)]->size() - offset);
        m_chunks[std::size_t(k)]->splice(offset, take, lines, done, take);
        done += take;
    }
    settle(first, k - 1);
    emit rowsChanged(row, count, count);
}

void MotionModel::settle(int first, int last)
{
    bool reshaped = false;
    // Backwards, because erasing or inserting at k shifts only the chunks after it and leaves the
    // indices still to visit valid.
    for (int k = last; k >= first; --k) {
        Chunk &chunk = *m_chunks[std::size_t(k)];
        if (chunk.size() > kMost) {
            // Into pieces of kTarget, the last one taking the rest.
            std::vector<std::unique_ptr<Chunk>> pieces;
            for (int from = 0; from < chunk.size(); from += kTarget) {
                // A remainder below kTarget + kLeast stays whole, so no piece is shorter than 64
                // rows: 576 become 256, 256 and 64, while 520 become 256 and 264.
                const int to = chunk.size() - from < kTarget + kLeast ? chunk.size() : from + kTarget;
                auto piece = std::make_unique<Chunk>();
                chunk.copyRows(from, to, piece->rows, piece->pool);
                piece->summarise();
                pieces.push_back(std::move(piece));
                if (to == chunk.size())
                    break;
            }
            m_chunks.erase(m_chunks.begin() + k);
            m_chunks.insert(m_chunks.begin() + k, std::make_move_iterator(pieces.begin()),
                            std::make_move_iterator(pieces.end()));
            reshaped = true;
        } else if (chunk.size() == 0) {
            m_chunks.erase(m_chunks.begin() + k);
            reshaped = true;
        } else if (chunk.size() < kLeast && m_chunks.size() > 1) {
            // Joins the chunk after it, or the one before when it is the last.
            const int into = k + 1 < int(m_chunks.size()) ? k : k - 1;
            Chunk &a = *m_chunks[std::size_t(into)];
            const Chunk &b = *m_chunks[std::size_t(into) + 1];
            // A short chunk beside a full one stays short: 60 and 500 rows together would exceed
            // kMost.
            if (a.size() + b.size() <= kMost) {
                b.copyRows(0, b.size(), a.rows, a.pool);
                a.summarise();
                m_chunks.erase(m_chunks.begin() + into + 1);
                reshaped = true;
            }
        }
    }
    if (reshaped) {
        rebuildTree();
        return;
    }
    for (int k = first; k <= last; ++k)
        updateLeaf(k);
}

// Chunk k sits at node m_leaves + k: five chunks give 8 leaves, nodes 8 to 15, with chunk 4 at
// node 12. Padding leaves keep a default Node, which relies on a default TimingSummary changing
// nothing when composed.
void MotionModel::rebuildTree()
{
    m_leaves = int(std::bit_ceil(std::max<std::size_t>(1, m_chunks.size())));
    m_tree.assign(std::size_t(2 * m_leaves), Node{});
    for (std::size_t k = 0; k < m_chunks.size(); ++k) {
        const Chunk &chunk = *m_chunks[k];
        m_tree[std::size_t(m_leaves) + k] = {chunk.size(), chunk.mask, chunk.timing};
    }
    // Downwards, so both children are ready before their parent.
    for (int node = m_leaves - 1; node >= 1; --node) {
        const Node &l = m_tree[std::size_t(2 * node)];
        const Node &r = m_tree[std::size_t(2 * node + 1)];
        m_tree[std::size_t(node)] = {l.rows + r.rows, l.mask | r.mask, TimingSummary::compose(l.timing, r.timing)};
    }
}

// Refreshes one leaf and its ancestors up to the root. The number and order of chunks must still
// be those the tree was built for. With one chunk the leaf is the root, and the loop does not run.
void MotionModel::updateLeaf(int k)
{
    const Chunk &chunk = *m_chunks[std::size_t(k)];
    std::size_t node = std::size_t(m_leaves + k);
    m_tree[node] = {chunk.size(), chunk.mask, chunk.timing};
    for (node /= 2; node >= 1; node /= 2) {
        const Node &l = m_tree[2 * node];
        const Node &r = m_tree[2 * node + 1];
        m_tree[node] = {l.rows + r.rows, l.mask | r.mask, TimingSummary::compose(l.timing, r.timing)};
    }
}

std::pair<int, int> MotionModel::locate(int row) const
{
    // An empty model gives chunk -1, so callers must rule that out before indexing.
    if (row >= m_count)
        return {int(m_chunks.size()) - 1, m_chunks.empty() ? 0 : m_chunks.back()->size()};
    std::size_t node = 1;
    while (node < std::size_t(m_leaves)) {
        const int left = m_tree[2 * node].rows;
        if (row < left) {
            node = 2 * node;
        } else {
            // With 256 rows on the left, row 300 becomes row 44 of the right half.
            row -= left;
            node = 2 * node + 1;
        }
    }
    return {int(node) - m_leaves, row};
}

TimingSummary MotionModel::prefix(int k) const
{
    TimingSummary left;
    TimingSummary right;
    // Climbs from both ends of the range, taking a node where its parent would reach outside. The
    // right side is gathered back to front, hence the swapped arguments. With 8 leaves and k = 5
    // it takes node 12 (chunk 4), then node 2 (chunks 0 to 3).
    for (std::size_t l = std::size_t(m_leaves), r = std::size_t(m_leaves + k); l < r; l /= 2, r /= 2) {
        if (l & 1)
            left = TimingSummary::compose(left, m_tree[l++].timing);
        if (r & 1)
            right = TimingSummary::compose(m_tree[--r].timing, right);
    }
    return TimingSummary::compose(left, right);
}

// Climbs from leaf k; where the node is a right child, its left sibling covers the chunks just
// before. Once a sibling has the bit, the descent prefers right halves, to end at the nearest
// chunk. With 8 leaves and k = 5, nodes 12 and 2 are tried before giving -1.
int MotionModel::lastChunkWith(quint32 bit, int k) const
{
    std::size_t node = std::size_t(m_leaves + k);
    for (;;) {
        if (node <= 1)
            return -1;
        if ((node & 1) && (m_tree[node - 1].mask & bit)) {
            --node;
            break;
        }
        node /= 2;
    }
    while (node < std::size_t(m_leaves))
        node = (m_tree[2 * node + 1].mask & bit) ? 2 * node + 1 : 2 * node;
    return int(node) - m_leaves;
}

// The wait that rows inherit until one sets its own.
qint64 MotionModel::firstWait() const
{
    return HostPlayback::kFirstWait;
}

// row must lie in 0..count() - 1. The reference points into a chunk and holds only until the next
// edit.
const MotionRow &MotionModel::row(int row) const
{
    const auto [k, offset] = locate(row);
    return m_chunks[std::size_t(k)]->rows[std::size_t(offset)];
}

qint64 MotionModel::startOf(int row) const
{
    return cursor(row).start();
}

qint64 MotionModel::waitOf(int row) const
{
    return cursor(row).wait();
}

qint64 MotionModel::totalTime() const
{
    return m_tree[1].timing.length(firstWait());
}

int MotionModel::rowAt(qint64 ms) const
{
    if (m_count == 0 || ms < 0)
        return -1;
    TimingSummary before;
    int rowsBefore = 0;
    std::size_t node = 1;
    while (node < std::size_t(m_leaves)) {
        const Node &l = m_tree[2 * node];
        const TimingSummary withLeft = TimingSummary::compose(before, l.timing);
        // The right half is entered only if its first row starts by ms. Checking its rows keeps a
        // time past the end out of the padding leaves.
        if (m_tree[2 * node + 1].rows > 0 && withLeft.length(firstWait()) <= ms) {
            before = withLeft;
            rowsBefore += l.rows;
            node = 2 * node + 1;
        } else {
            node = 2 * node;
        }
    }
    const Chunk &chunk = *m_chunks[node - std::size_t(m_leaves)];
    qint64 start = before.length(firstWait());
    qint64 wait = before.outgoing(firstWait());
    // With waits of 100, inherited and 50, the rows start at 0, 100 and 200, so ms = 150 stops at
    // i = 2 and gives row 1. Of rows with equal starts, the last one wins.
    for (int i = 0; i < chunk.size(); ++i) {
        if (start > ms)
            return rowsBefore + i - 1;
        const MotionRow &r = chunk.rows[std::size_t(i)];
        if (r.wait != MotionRow::kInherit)
            wait = r.wait;
        start += wait;
    }
    return rowsBefore + chunk.size() - 1;
}

std::optional<quint32> MotionModel::groupOf(int row, int channel) const
{
    if (row < 0 || row >= m_count || channel < 1 || channel > kChannels)
        return std::nullopt;
    const auto [k, offset] = locate(row);
    const Chunk &chunk = *m_chunks[std::size_t(k)];
    const MotionRow &r = chunk.rows[std::size_t(offset)];
    if (!r.names(channel))
        return std::nullopt;
    for (int i = 0; i < r.count; ++i) {
        const quint32 group = chunk.pool[std::size_t(r.first + i)];
        if (MotionRow::channelOf(group) == channel)
            return group;
    }
    return std::nullopt;
}

std::optional<int> MotionModel::targetOf(int row, int channel) const
{
    const std::optional<quint32> group = groupOf(row, channel);
    return group ? std::optional<int>(resolve(*group)) : std::nullopt;
}

std::optional<int> MotionModel::heldBefore(int row, int channel) const
{
    if (channel < 1 || channel > kChannels || m_count == 0 || row <= 0)
        return std::nullopt;
    const quint32 bit = 1u << (channel - 1);
    auto [k, offset] = locate(std::min(row, m_count));
    for (;;) {
        const Chunk &chunk = *m_chunks[std::size_t(k)];
        for (int i = offset - 1; i >= 0; --i) {
            const MotionRow &r = chunk.rows[std::size_t(i)];
            if (!(r.mask & bit))
                continue;
            for (int g = 0; g < r.count; ++g) {
                const quint32 group = chunk.pool[std::size_t(r.first + g)];
                if (MotionRow::channelOf(group) == channel)
                    return resolve(group);
            }
        }
        // Nothing before offset in this chunk names the channel, so the tree skips to the nearest
        // earlier chunk that does. That one is scanned from its end, and its mask promises a hit.
        k = lastChunkWith(bit, k);
        if (k < 0)
            return std::nullopt;
        offset = m_chunks[std::size_t(k)]->size();
    }
}

std::optional<double> MotionModel::pulseAt(int channel, qint64 ms) const
{
    const int r = rowAt(ms);
    if (r < 0 || channel < 1 || channel > kChannels)
        return std::nullopt;
    const std::optional<int> target = targetOf(r, channel);
    if (!target) // the last row that named it has ended its move
        return heldBefore(r + 1, channel);
    const Cursor at = cursor(r);
    const qint64 time = at.current().time;
    // An instant row must leave here, as the interpolation divides by time.
    if (time <= 0 || ms >= at.start() + time)
        return double(*target);
    const std::optional<int> from = heldBefore(r, channel);
    if (!from)
        return std::nullopt;
    // Moving from 1000 to 2000 over 400 ms, the channel is at 1250 after 100 ms.
    return *from + double(*target - *from) * double(ms - at.start()) / double(time);
}

// The tree gives the time and wait at the chunk's start, and the rows before offset are then added
// one by one. The cursor stores chunk positions, so an edit of the model invalidates it.
MotionModel::Cursor MotionModel::cursor(int row) const
{
    Cursor c(this);
    row = std::clamp(row, 0, m_count);
    c.m_row = row;
    if (m_count == 0)
        return c;
    const auto [k, offset] = locate(row);
    const TimingSummary before = prefix(k);
    c.m_chunk = k;
    c.m_start = before.length(firstWait());
    c.m_incoming = before.outgoing(firstWait());
    const Chunk &chunk = *m_chunks[std::size_t(k)];
    for (int i = 0; i < offset; ++i) {
        const MotionRow &r = chunk.rows[std::size_t(i)];
        if (r.wait != MotionRow::kInherit)
            c.m_incoming = r.wait;
        c.m_start += c.m_incoming;
    }
    c.m_offset = offset;
    // The end of the last chunk reads as the place after the last row.
    if (offset == chunk.size() && k + 1 < int(m_chunks.size())) {
        c.m_chunk = k + 1;
        c.m_offset = 0;
    }
    return c;
}

const MotionRow &MotionModel::Cursor::current() const
{
    return m_model->m_chunks[std::size_t(m_chunk)]->rows[std::size_t(m_offset)];
}

// The pointer leads into the chunk's pool and lasts until the next edit; the cursor must not be at
// the end.
const quint32 *MotionModel::Cursor::groups() const
{
    const Chunk &chunk = *m_model->m_chunks[std::size_t(m_chunk)];
    return chunk.pool.data() + chunk.rows[std::size_t(m_offset)].first;
}

qint64 MotionModel::Cursor::wait() const
{
    if (atEnd())
        return m_incoming;
    const MotionRow &r = current();
    return r.wait == MotionRow::kInherit ? m_incoming : qint64(r.wait);
}

void MotionModel::Cursor::next()
{
    if (atEnd())
        return;
    // Taken before the position moves, as wait() reads the current row. Storing it passes the wait
    // on to rows that inherit.
    m_incoming = wait();
    m_start += m_incoming;
    ++m_row;
    // After the last row the offset stays at the last chunk's size, so current() must not be
    // called once atEnd() holds.
    if (++m_offset >= m_model->m_chunks[std::size_t(m_chunk)]->size() && m_chunk + 1 < int(m_model->m_chunks.size())) {
        ++m_chunk;
        m_offset = 0;
    }
}

qsizetype MotionModel::bytes() const
{
    // Counts capacity rather than size, as vectors may hold spare room.
    qsizetype total = qsizetype(m_tree.capacity() * sizeof(Node) + m_chunks.capacity() * sizeof(void *));
    for (const auto &chunk : m_chunks)
        total += qsizetype(sizeof(Chunk) + chunk->rows.capacity() * sizeof(MotionRow)
                           + chunk->pool.capacity() * sizeof(quint32));
    return total;
}
