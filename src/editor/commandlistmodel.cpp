/*
 * Holds the list's rows as strings and shows them as a table with a derived row number and, when
 * asked for, two time columns. Edits go through change, which swaps rows with replaceRows and
 * records a Splice, or, for scattered rows in setLines, through rewriteRows and a Rewrite. Undo
 * and redo call replaceRows and rewriteRows directly, so they record nothing themselves. Both
 * functions also look after m_markStates, a cache with one entry per row, from which data takes
 * the tint and learns which rows have a tip.
 */
#include "commandlistmodel.h"

#include "editor/hostplayback.h"
#include "panel/commandlines.h"

#include <QColor>

#include <algorithm>

namespace {

// Rows that share their text are the same row; others are compared by their text.
bool sameLine(const QString &a, const QString &b)
{
    // Equal data pointers settle shared texts without reading their characters, which keeps the
    // comparison of two long, mostly shared lists cheap.
    return (a.constData() == b.constData() && a.size() == b.size()) || a == b;
}

// What keeping texts that left the list costs: their characters, whoever else still
// holds them (so that a long history is never counted smaller than it is).
qsizetype textBytes(const QStringList &texts)
{
    qsizetype bytes = texts.size() * qsizetype(sizeof(QString));
    // Capacity is counted rather than size, because that is what the string has allocated.
    for (const QString &text : texts)
        bytes += text.capacity() * qsizetype(sizeof(QChar)) + 32;
    return bytes;
}

} // namespace

// Rows replaced in one place: the rows taken out and the rows put in.
class CommandListModel::Splice final : public ListChange
{
public:
    // The cost is worked out once, from the members, because the arguments have been moved from by
    // then; m_bytes must therefore stay declared after them. Inserted texts count only as QString
    // objects, since the list shares their characters when the change is recorded.
    Splice(CommandListModel &model, int row, QStringList removed, QStringList inserted)
        : m_model(model), m_row(row), m_removed(std::move(removed)), m_inserted(std::move(inserted)),
          m_bytes(qsizetype(sizeof(*this)) + textBytes(m_removed) +
                  m_inserted.size() * qsizetype(sizeof(QString)))
    {
    }

    // With 1 row removed and 3 inserted at row 5, undo takes 3 rows out from row 5 and puts the 1
    // back, and redo does the opposite. m_row is a plain number, so this is right only while the
    // steps run in the stack's order.
    void undo() override { m_model.replaceRows(m_row, int(m_inserted.size()), m_removed); }
    void redo() override { m_model.replaceRows(m_row, int(m_removed.size()), m_inserted); }
    qsizetype bytes() const override { return m_bytes; }

private:
    CommandListModel &m_model;
    int m_row;
    QStringList m_removed;
    QStringList m_inserted;
    qsizetype m_bytes;
};

// Rows given new text where they stand, scattered over the list (the text editor, the
// relative conversion): only those rows are kept.
class CommandListModel::Rewrite final : public ListChange
{
public:
    // The three lists run in parallel: entry i of before and after belongs to the row in entry i
    // of rows.
    Rewrite(CommandListModel &model, QList<int> rows, QStringList before, QStringList after)
        : m_model(model), m_rows(std::move(rows)), m_before(std::move(before)), m_after(std::move(after)),
          m_bytes(qsizetype(sizeof(*this)) + m_rows.size() * qsizetype(sizeof(int)) + textBytes(m_before) +
                  m_after.size() * qsizetype(sizeof(QString)))
    {
    }

    // No row is added or taken out, so the same row numbers serve both ways.
    void undo() override { m_model.rewriteRows(m_rows, m_before); }
    void redo() override { m_model.rewriteRows(m_rows, m_after); }
    qsizetype bytes() const override { return m_bytes; }

private:
    CommandListModel &m_model;
    QList<int> m_rows;
    QStringList m_before;
    QStringList m_after;
    qsizetype m_bytes;
};

CommandListModel::CommandListModel(QObject *parent)
    : CaptionedModel(QStringLiteral("NO."), QStringLiteral("Data"), parent),
      m_history(new CommandListHistory(this))
{
}

CommandListModel::~CommandListModel()
{
    // The steps point into this model; they go before it does.
    delete m_history;
    m_history = nullptr;
}

int CommandListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant CommandListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    const int column = index.column();
    // Only the text roles end here. For the tint, the tip and the alignment the time columns go on
    // to the switch below, like the rest of the row.
    if (column >= ColumnTime && (role == Qt::DisplayRole || role == Qt::EditRole)) {
        if (column == ColumnTime) {
            const std::optional<qint64> time = rowTime(m_lines.at(index.row()));
            return time ? QString::number(*time) : QString();
        }
        // Without a source, or without a start for this row, the cell stays empty. A start of 1500
        // ms shows as "1.500".
        const std::optional<qint64> start = m_startOf ? m_startOf(index.row()) : std::nullopt;
        return start ? QString::number(double(*start) / 1000.0, 'f', 3) : QString();
    }
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return column == ColumnIdent ? CommandLines::rowNumber(index.row()) : m_lines.at(index.row());
    case Qt::TextAlignmentRole:
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::BackgroundRole: {
        // A row with both is tinted for its mark; the tip below still gives both texts, the mark's
        // first.
        const quint8 state = markState(index.row());
        if (state & kHasMark)
            return QColor(0xFF, 0xE3, 0xE3);
        return state & kHasNote ? QVariant(QColor(0xFF, 0xF1, 0xC8)) : QVariant();
    }
    case Qt::ToolTipRole: {
        QStringList tips;
        if (const QString tip = markTip(index.row()); !tip.isEmpty())
            tips << tip;
        if (const QString note = rowNote(index.row()); !note.isEmpty())
            tips << note;
        return tips.isEmpty() ? QVariant() : QVariant(tips.join(u'\n'));
    }
    default:
        return {};
    }
}

Qt::ItemFlags CommandListModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = CaptionedModel::flags(index);
    // Only a servo line has a time part to change; its groups stay as they are.
    if (index.isValid() && index.column() == ColumnTime && !m_readOnly && index.row() < count()
        && Protocol::isServoLine(m_lines.at(index.row())))
        f |= Qt::ItemIsEditable;
    return f;
}

bool CommandListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Asking flags keeps the tests for the column, the read-only state and the servo line in one
    // place.
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const QString text = value.toString().trimmed();
    // The entry is read the way a row's own time is read, so what that reader does not take as a
    // time is refused.
    const std::optional<qint64> ms = rowTime(QStringLiteral("T") + text);
    // The test for an empty text must come before front, which needs a character to return.
    if (text.isEmpty() || !ms || text.front() == u'+')
        return false;
    setLine(index.row(), withRowTime(m_lines.at(index.row()), *ms), Edit::ChangeTime);
    return true;
}

void CommandListModel::showTimeColumns(const QString &time, const QString &start)
{
    if (hasTimeColumns())
        return;
    // The announced range, columns 2 to 3, has to match the two appendColumn calls.
    beginInsertColumns({}, ColumnTime, ColumnStart);
    appendColumn(time);
    appendColumn(start);
    endInsertColumns();
}

QString CommandListModel::withRowTime(const QString &line, qint64 ms)
{
    // "#0P1500T100" with 250 keeps everything up to and including the "T" and becomes
    // "#0P1500T250"; "#0P1500" has no mark and gets both, with the same result.
    const qsizetype t = line.indexOf(Protocol::kTimeMark);
    return (t < 0 ? line + Protocol::kTimeMark : line.left(t + 1)) + QString::number(ms);
}

std::optional<qint64> CommandListModel::rowTime(const QString &line)
{
    // This is the reader of host playback, so the column shows a time as playback takes it.
    return HostPlayback::timingOf(line, 0).time;
}

void CommandListModel::setRowMark(std::function<QString(const QString &, const QString &)> mark)
{
    m_mark = std::move(mark);
    refreshMarks();
}

void CommandListModel::refreshMarks()
{
    // Zero lacks kMarkKnown, so each row is tested again only when it is next asked for.
    m_markStates.assign(m_lines.size(), 0);
    if (count() > 0)
        emit dataChanged(index(0, 0), index(count() - 1, columnCount() - 1),
                         {Qt::BackgroundRole, Qt::ToolTipRole});
}

void CommandListModel::setRowNote(std::function<QString(const QString &)> note)
{
    m_note = std::move(note);
    refreshMarks();
}

QString CommandListModel::rowNote(int row) const
{
    // A row known to have no note is answered from the cache. Otherwise m_note runs again, because
    // the cache keeps flags and not texts.
    if (!m_note || row < 0 || row >= count() || (markState(row) & (kMarkKnown | kHasNote)) == kMarkKnown)
        return {};
    return m_note(m_lines.at(row));
}

QString CommandListModel::markTip(int row) const
{
    if (!m_mark || row < 0 || row >= count() || (markState(row) & (kMarkKnown | kHasMark)) == kMarkKnown)
        return {};
    return m_mark(m_lines.at(row), row > 0 ? m_lines.at(row - 1) : QString());
}

quint8 CommandListModel::markState(int row) const
{
    // A cache of another length cannot be matched to the rows, so it is thrown away whole.
    if (m_markStates.size() != std::size_t(m_lines.size()))
        m_markStates.assign(m_lines.size(), 0);
    quint8 &state = m_markStates[std::size_t(row)];
    if (!(state & kMarkKnown)) {
        const QString &line = m_lines.at(row);
        // A plain row ends up as 1, one with a mark and a note as 1 + 2 + 4 = 7.
        state = kMarkKnown;
        if (m_mark && !m_mark(line, row > 0 ? m_lines.at(row - 1) : QString()).isEmpty())
            state |= kHasMark;
        if (m_note && !m_note(line).isEmpty())
            state |= kHasNote;
    }
    return state;
}

void CommandListModel::forgetMarks(int first, int last)
{
    // Callers pass the row after their change without asking whether it exists; the range is cut
    // to the cache here.
    last = std::min(last, int(m_markStates.size()) - 1);
    for (int row = std::max(0, first); row <= last; ++row)
        m_markStates[std::size_t(row)] = 0;
}

bool CommandListModel::sameLines(const QStringList &a, const QStringList &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (!sameLine(a.at(i), b.at(i)))
            return false;
    return true;
}

QString CommandListModel::line(int row) const
{
    return row >= 0 && row < count() ? m_lines.at(row) : QString();
}

void CommandListModel::appendLine(const QString &line, Edit edit)
{
    insertLine(count(), line, edit);
}

void CommandListModel::insertLine(int row, const QString &line, Edit edit)
{
    change(std::clamp(row, 0, count()), 0, {line}, edit);
}

void CommandListModel::setLine(int row, const QString &line, Edit edit)
{
    // A text that is already there leaves no step in the history.
    if (row < 0 || row >= count() || sameLine(m_lines.at(row), line))
        return;
    change(row, 1, {line}, edit);
}

void CommandListModel::removeLine(int row, Edit edit)
{
    if (row < 0 || row >= count())
        return;
    change(row, 1, {}, edit);
}

int CommandListModel::InsertLine(int selectedRow, const QString &line, Edit edit)
{
    // A selection that is no row of the list, such as -1, appends.
    const int row = selectedRow >= 0 && selectedRow < count() ? selectedRow + 1 : count();
    insertLine(row, line, edit);
    return row;
}

int CommandListModel::deleteRow(int row)
{
    if (row < 0 || row >= count())
        return -1;
    removeLine(row, Edit::Delete);
    // With 5 rows, deleting row 1 gives 1, where the next line has moved up, and deleting row 4
    // gives 3.
    return count() == 0 ? -1 : std::min(row, count() - 1);
}

void CommandListModel::clear(Edit edit)
{
    setLines({}, edit);
}

void CommandListModel::setLines(QStringList lines, Edit edit)
{
    const qsizetype old = m_lines.size();
    const qsizetype size = lines.size();
    qsizetype head = 0;
    while (head < old && head < size && sameLine(m_lines.at(head), lines.at(head)))
        ++head;
    qsizetype tail = 0;
    // The bounds keep the tail from claiming rows the head already has. Going from A A to A A A,
    // the head takes both old rows, the tail stays 0 and one row is inserted at row 2.
    while (tail < old - head && tail < size - head &&
           sameLine(m_lines.at(old - 1 - tail), lines.at(size - 1 - tail)))
        ++tail;
    if (head == old && head == size)
        return;
    const qsizetype span = old - head - tail;
    // From A B C D to A X C Y the head is 1 and the tail 0, so both spans are 3, but only rows 1
    // and 3 are rewritten and kept.
    if (span == size - head - tail) {
        // As many rows as before between the unchanged ends: only the rows that differ
        // change, where they stand.
        QList<int> rows;
        QStringList after;
        for (qsizetype row = head; row < old - tail; ++row) {
            if (!sameLine(m_lines.at(row), lines.at(row))) {
                rows << int(row);
                after << lines.at(row);
            }
        }
        QStringList before;
        // The old texts have to be fetched before rewriteRows overwrites them.
        before.reserve(rows.size());
        for (int row : std::as_const(rows))
            before << m_lines.at(row);
        rewriteRows(rows, after);
        if (m_history->isEnabled())
            m_history->record(
                std::make_unique<Rewrite>(*this, std::move(rows), std::move(before), std::move(after)), edit);
        return;
    }
    // With nothing in common at either end the list is handed over whole, which spares the copy
    // made by mid and lets replaceRows use a reset when the length differs.
    if (head == 0 && tail == 0)
        change(0, int(old), std::move(lines), edit);
    else
        change(int(head), int(span), lines.mid(head, size - head - tail), edit);
}

void CommandListModel::change(int row, int count, QStringList lines, Edit edit)
{
    if (count == 0 && lines.isEmpty())
        return;
    if (!m_history->isEnabled()) {
        replaceRows(row, count, std::move(lines));
        return;
    }
    // This copy shares its texts with the rows going in, so keeping it costs little. The change is
    // recorded after replaceRows has returned, so slots run by the model's signals still see the
    // history without it.
    QStringList inserted = lines;
    QStringList removed = replaceRows(row, count, std::move(lines));
    m_history->record(std::make_unique<Splice>(*this, row, std::move(removed), std::move(inserted)), edit);
}

QStringList CommandListModel::replaceRows(int row, int count, QStringList lines)
{
    const int size = int(lines.size());
    QStringList removed;
    m_lastChangedRow = row;
    // Filling an empty list and deleting its only row come here too, since both concern the whole
    // list.
    if (row == 0 && count == this->count() && count != size) {
        // The whole list: one reset instead of a removal and an insertion of every row.
        beginResetModel();
        removed = std::exchange(m_lines, std::move(lines));
        m_markStates.assign(m_lines.size(), 0);
        endResetModel();
    } else if (count == size) {
        removed = m_lines.mid(row, count);
        for (int i = 0; i < size; ++i)
            m_lines[row + i] = lines.at(i);
        // Goes one row past the change, because that row's mark was worked out from the old text
        // of the row before it.
        forgetMarks(row, row + size);
        // The time columns read the line too.
        emit dataChanged(index(row, ColumnCmd), index(row + size - 1, columnCount() - 1));
    } else {
        removed = m_lines.mid(row, count);
        if (count > 0) {
            beginRemoveRows({}, row, row + count - 1);
            m_lines.remove(row, count);
            // The cache is cut along with the rows, so the rows further down keep their known
            // marks and need no new test.
            if (m_markStates.size() >= std::size_t(row + count))
                m_markStates.erase(m_markStates.begin() + row, m_markStates.begin() + row + count);
            // The row that moved up to this place now has another row before it.
            forgetMarks(row, row);
            endRemoveRows();
        }
        if (size > 0) {
            beginInsertRows({}, row, row + size - 1);
            // Making room in one call moves the rows below once, however many lines come in.
            m_lines.insert(row, size, QString());
            for (int i = 0; i < size; ++i)
                m_lines[row + i] = lines.at(i);
            if (m_markStates.size() >= std::size_t(row))
                m_markStates.insert(m_markStates.begin() + row, std::size_t(size), 0);
            // With 3 lines inserted at row 5, row 8 is forgotten: it used to follow row 4 and now
            // follows row 7.
            forgetMarks(row + size, row + size);
            endInsertRows();
        }
    }
    // Taking rows off the end leaves the number past it: deleting row 9 of 10 gives 8, and
    // emptying the list gives -1.
    if (m_lastChangedRow >= this->count())
        m_lastChangedRow = this->count() - 1;
    return removed;
}

void CommandListModel::rewriteRows(const QList<int> &rows, const QStringList &texts)
{
    if (rows.isEmpty())
        return;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        m_lines[rows.at(i)] = texts.at(i);
        // Includes the next row, whose mark reads this one.
        forgetMarks(rows.at(i), rows.at(i) + 1);
    }
    m_lastChangedRow = rows.front();
    // One signal covers the first to the last row given, with the untouched rows between them,
    // instead of one signal per row. That is why the rows must be ascending.
    emit dataChanged(index(rows.front(), ColumnCmd), index(rows.back(), columnCount() - 1));
}

void CommandListModel::setReadOnly(bool readOnly)
{
    if (readOnly == m_readOnly)
        return;
    // Within this class only flags reads this, for the time cells; callers of the methods that
    // change rows have to ask isReadOnly themselves.
    m_readOnly = readOnly;
    emit readOnlyChanged(readOnly);
}
