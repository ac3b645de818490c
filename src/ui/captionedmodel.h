#pragma once

#include <QAbstractTableModel>
#include <QStringList>

// A grid model whose header captions the language pass sets: two columns, and any
// that a subclass adds after them.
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

protected:
    // Columns after the first two; the caller announces them (beginInsertColumns).
    void appendColumn(const QString &header);

private:
    QStringList m_headers;
};
