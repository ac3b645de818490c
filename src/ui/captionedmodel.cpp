#include "captionedmodel.h"

CaptionedModel::CaptionedModel(QString first, QString second, QObject *parent)
    : QAbstractTableModel(parent)
    , m_headers{std::move(first), std::move(second)}
{
}

int CaptionedModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant CaptionedModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section > 1)
        return {};
    if (role == Qt::DisplayRole)
        return m_headers[section];
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

void CaptionedModel::setHeader(int column, const QString &text)
{
    if (column < 0 || column > 1 || m_headers[column] == text)
        return;
    m_headers[column] = text;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

QString CaptionedModel::header(int column) const
{
    return column < 0 || column > 1 ? QString() : m_headers[column];
}
