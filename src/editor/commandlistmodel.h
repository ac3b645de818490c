#pragma once

#include "editor/commandlisthistory.h"
#include "ui/captionedmodel.h"

#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

// The command list: one line per row. The row number shown in the first column is
// derived from the row's position whenever it is asked for, so inserting or deleting
// near the top of a long list never renumbers anything. Every change of the rows is
// recorded in the list's undo history under the name of the edit that made it.
class CommandListModel final : public CaptionedModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CommandListModel)

public:
    using Edit = CommandListHistory::Edit;

    enum Column
    {
        ColumnIdent = 0,
        ColumnCmd = 1,
        // Shown by the command list only (showTimeColumns): the row's own time, which
        // can be edited in place, and when host playback starts the row.
        ColumnTime = 2,
        ColumnStart = 3,
    };

    explicit CommandListModel(QObject *parent = nullptr);
    ~CommandListModel() override;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // A whole number of milliseconds in the time column replaces the row's time part
    // and nothing else, as one step named ChangeTime.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // The time columns, captioned time and start.
    void showTimeColumns(const QString &time, const QString &start);
    bool hasTimeColumns() const { return columnCount() > ColumnStart; }
    // Where the start column reads each row's start, in milliseconds from the first row.
    void setStartTimes(std::function<std::optional<qint64>(int row)> startOf) { m_startOf = std::move(startOf); }

    // The line with its time part (the text after its first "T") set to ms; a line
    // without one gets "T" and ms at its end. Its groups stay as they are.
    static QString withRowTime(const QString &line, qint64 ms);
    // The row's own time as a line gives it: a whole number after its first "T".
    static std::optional<qint64> rowTime(const QString &line);

    int count() const { return int(m_lines.size()); }
    const QStringList &lines() const { return m_lines; }
    QString line(int row) const;

    CommandListHistory &history() const { return *m_history; }

    void appendLine(const QString &line, Edit edit = Edit::Other);
    // Inserts before row (row == count() appends).
    void insertLine(int row, const QString &line, Edit edit = Edit::Other);
    void setLine(int row, const QString &line, Edit edit = Edit::Other);
    void removeLine(int row, Edit edit = Edit::Other);
    void clear(Edit edit = Edit::Clear);
    // Inserts line after selectedRow, or appends it when no row (-1) is selected;
    // returns the new row, which becomes the selected one.
    int InsertLine(int selectedRow, const QString &line, Edit edit = Edit::Insert);
    // Deletes row; returns the row to select after it (the same place, or the new last
    // row), -1 when the list is empty or row was no row.
    int deleteRow(int row);
    // Replaces every row at once (loaders and the text editor). Only the rows that
    // differ are changed and kept for undo; an identical list changes nothing.
    void setLines(QStringList lines, Edit edit = Edit::Other);

    // The same rows with the same text, quickly when they share it.
    static bool sameLines(const QStringList &a, const QStringList &b);

    // The first row that the latest change, undo or redo touched, or -1.
    int lastChangedRow() const { return m_lastChangedRow; }

    // Rows for which mark gives a text are marked: a tinted background, and the text as
    // the tip. The row before it (empty for the first) is handed in too.
    void setRowMark(std::function<QString(const QString &line, const QString &previous)> mark);
    // The test behind the marks changed: every row is looked at again.
    void refreshMarks();
    bool marked(int row) const { return !markTip(row).isEmpty(); }
    QString markTip(int row) const;
    // A second, milder mark: a note on a row (empty: none), tinted apart from the gate's
    // mark and added to its tip; rows the link's rate cannot carry in their own time.
    void setRowNote(std::function<QString(const QString &line)> note);
    QString rowNote(int row) const;

    // While the list is being sent to the board its rows must not change under the
    // transfer; the editing commands test this and refuse.
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }

signals:
    // A transfer took the list, or gave it back.
    void readOnlyChanged(bool readOnly);

private:
    class Splice;
    class Rewrite;
    // Replaces count rows from row with lines and records it.
    void change(int row, int count, QStringList lines, Edit edit);
    // The same without recording; gives the rows it took out.
    QStringList replaceRows(int row, int count, QStringList lines);
    // Gives each of rows (ascending) its text from texts, in one change of the view.
    void rewriteRows(const QList<int> &rows, const QStringList &texts);
    // What the mark and the note of a row are known to be (kMarkKnown and the others);
    // a row's mark reads the row before it too, so a change forgets the row after.
    quint8 markState(int row) const;
    void forgetMarks(int first, int last);
    static constexpr quint8 kMarkKnown = 1;
    static constexpr quint8 kHasMark = 2;
    static constexpr quint8 kHasNote = 4;

    QStringList m_lines;
    CommandListHistory *m_history = nullptr;
    int m_lastChangedRow = -1;
    bool m_readOnly = false;
    std::function<QString(const QString &, const QString &)> m_mark;
    std::function<std::optional<qint64>(int)> m_startOf;
    std::function<QString(const QString &)> m_note;
    // Per row, kept beside m_lines: the list paints every visible cell's background and
    // the timeline reads every row's, while the gate's test behind a mark costs tens of
    // microseconds a row. Only rows that have a mark or a note ask for their text again.
    mutable std::vector<quint8> m_markStates;
};
