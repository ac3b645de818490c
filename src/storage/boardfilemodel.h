#pragma once

#include "boardfilelist.h"

#include "ui/captionedmodel.h"

// The board's files as the file grid shows them: the name (escaped where it holds
// control characters) and the size in bytes.
class BoardFileModel final : public CaptionedModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BoardFileModel)

public:
    enum Column
    {
        colfilename = 0,
        colfilesize = 1,
    };

    explicit BoardFileModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    const QList<BoardFile> &files() const { return m_files; }
    int count() const { return int(m_files.size()); }
    // The file of a row, as the board named it; empty for no row.
    BoardFile file(int row) const;
    void setFiles(QList<BoardFile> files);
    void clear();

private:
    QList<BoardFile> m_files;
};
