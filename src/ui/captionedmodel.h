#pragma once

#include <QAbstractTableModel>

// A two-column grid model whose header captions the language pass sets.
class CaptionedModel : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CaptionedModel)

public:
    explicit CaptionedModel(QString first, QString second, QObject *parent = nullptr);

    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void setHeader(int column, const QString &text);
    // Empty for a column that is not there.
    QString header(int column) const;

private:
    QString m_headers[2];
};
