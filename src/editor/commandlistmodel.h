#pragma once

#include "ui/captionedmodel.h"

#include <QStringList>

// The command list: one line per row. The row number shown in the first column is
// derived from the row's position whenever it is asked for, so inserting or deleting
// near the top of a long list never renumbers anything.
class CommandListModel final : public CaptionedModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CommandListModel)

public:
    enum Column
    {
        ColumnIdent = 0,
        ColumnCmd = 1,
    };

    explicit CommandListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    int count() const { return int(m_lines.size()); }
    const QStringList &lines() const { return m_lines; }
    QString line(int row) const;

    void appendLine(const QString &line);
    // Inserts before row (row == count() appends).
    void insertLine(int row, const QString &line);
    void setLine(int row, const QString &line);
    void removeLine(int row);
    void clear();
    // Inserts line after selectedRow, or appends it when no row (-1) is selected;
    // returns the new row, which becomes the selected one.
    int InsertLine(int selectedRow, const QString &line);
    // Deletes row; returns the row to select after it (the same place, or the new last
    // row), -1 when the list is empty or row was no row.
    int deleteRow(int row);
    // Replaces every row at once (loaders and the text editor).
    void setLines(QStringList lines);

    // While the list is being sent to the board its rows must not change under the
    // transfer; the editing commands test this and refuse.
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool isReadOnly() const { return m_readOnly; }

private:
    QStringList m_lines;
    bool m_readOnly = false;
};
