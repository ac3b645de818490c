#include "commandlistmodel.h"

#include "editor/commandlines.h"

CommandListModel::CommandListModel(QObject *parent)
    : CaptionedModel(QStringLiteral("NO."), QStringLiteral("Data"), parent)
{
}

int CommandListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant CommandListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return index.column() == ColumnIdent ? CommandLines::rowNumber(index.row()) : m_lines.at(index.row());
    case Qt::TextAlignmentRole:
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QString CommandListModel::line(int row) const
{
    return row >= 0 && row < count() ? m_lines.at(row) : QString();
}

void CommandListModel::appendLine(const QString &line)
{
    insertLine(count(), line);
}

void CommandListModel::insertLine(int row, const QString &line)
{
    row = std::clamp(row, 0, count());
    beginInsertRows({}, row, row);
    m_lines.insert(row, line);
    endInsertRows();
}

void CommandListModel::setLine(int row, const QString &line)
{
    if (row < 0 || row >= count())
        return;
    m_lines[row] = line;
    emit dataChanged(index(row, ColumnCmd), index(row, ColumnCmd));
}

void CommandListModel::removeLine(int row)
{
    if (row < 0 || row >= count())
        return;
    beginRemoveRows({}, row, row);
    m_lines.removeAt(row);
    endRemoveRows();
}

int CommandListModel::InsertLine(int selectedRow, const QString &line)
{
    const int row = selectedRow >= 0 && selectedRow < count() ? selectedRow + 1 : count();
    insertLine(row, line);
    return row;
}

int CommandListModel::deleteRow(int row)
{
    if (row < 0 || row >= count())
        return -1;
    removeLine(row);
    return count() == 0 ? -1 : std::min(row, count() - 1);
}

void CommandListModel::clear()
{
    setLines({});
}

void CommandListModel::setLines(QStringList lines)
{
    beginResetModel();
    m_lines = std::move(lines);
    endResetModel();
}
