#include "boardfilemodel.h"

#include "boardfilenames.h"

BoardFileModel::BoardFileModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

int BoardFileModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

int BoardFileModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant BoardFileModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= count() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    const BoardFile &file = m_files.at(index.row());
    return index.column() == colfilename ? BoardFileNames::display(file.name) : QString::number(file.size);
}

QVariant BoardFileModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section > 1)
        return {};
    return m_headers[section];
}

void BoardFileModel::setHeader(int column, const QString &text)
{
    if (column < 0 || column > 1)
        return;
    m_headers[column] = text;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

QString BoardFileModel::header(int column) const
{
    return column >= 0 && column <= 1 ? m_headers[column] : QString();
}

BoardFile BoardFileModel::file(int row) const
{
    return row >= 0 && row < count() ? m_files.at(row) : BoardFile{};
}

void BoardFileModel::setFiles(QList<BoardFile> files)
{
    beginResetModel();
    m_files = std::move(files);
    endResetModel();
}

void BoardFileModel::clear()
{
    setFiles({});
}
