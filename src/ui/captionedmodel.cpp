/*
 * Keeps the captions in one list whose length is also the column count, so the two cannot
 * disagree. Rows and cell data are left to subclasses.
 */
#include "captionedmodel.h"

CaptionedModel::CaptionedModel(QString first, QString second, QObject *parent)
    : QAbstractTableModel(parent)
    , m_headers{std::move(first), std::move(second)}
{
}

int CaptionedModel::columnCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells of a table have no children.
    return parent.isValid() ? 0 : int(m_headers.size());
}

QVariant CaptionedModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_headers.size())
        return {};
    if (role == Qt::DisplayRole)
        return m_headers.at(section);
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

void CaptionedModel::setHeader(int column, const QString &text)
{
    // An unchanged caption returns here too, so views are not told to redraw for nothing.
    if (column < 0 || column >= m_headers.size() || m_headers.at(column) == text)
        return;
    m_headers[column] = text;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

QString CaptionedModel::header(int column) const
{
    return m_headers.value(column);
}

void CaptionedModel::appendColumn(const QString &header)
{
    // columnCount grows at once, so this belongs between beginInsertColumns and endInsertColumns.
    m_headers.append(header);
}
