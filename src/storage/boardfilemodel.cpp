/*
 * Presents a list of board files as a flat table, one row per file. The whole list is swapped
 * inside a model reset, and clear() takes the same path with an empty list.
 */
#include "boardfilemodel.h"

#include "boardfilenames.h"

BoardFileModel::BoardFileModel(QObject *parent)
    : CaptionedModel(QString(), QString(), parent)
{
}

int BoardFileModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant BoardFileModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= count() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    const BoardFile &file = m_files.at(index.row());
    // The tooltip gets the same text as the cell. Every column but the name gives the size.
    return index.column() == colfilename ? BoardFileNames::display(file.name) : QString::number(file.size);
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
