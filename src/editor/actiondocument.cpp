#include "actiondocument.h"

#include "editor/actionfilenames.h"

#include <QAbstractItemModel>
#include <QFileInfo>

ActionDocument::ActionDocument(QString maincaption, QObject *parent)
    : QObject(parent), m_maincaption(std::move(maincaption))
{
}

QString ActionDocument::caption() const
{
    return ActionFileNames::caption(m_fileName, m_maincaption, m_modified);
}

void ActionDocument::trackEdits(QAbstractItemModel *model)
{
    const auto edited = [this] { setModified(true); };
    connect(model, &QAbstractItemModel::dataChanged, this, edited);
    connect(model, &QAbstractItemModel::rowsInserted, this, edited);
    connect(model, &QAbstractItemModel::rowsRemoved, this, edited);
    connect(model, &QAbstractItemModel::rowsMoved, this, edited);
    connect(model, &QAbstractItemModel::modelReset, this, edited);
}

namespace {

// The caption names the file by its full path, however it was given.
QString fullPath(const QString &fileName)
{
    return fileName.isEmpty() ? fileName : QFileInfo(fileName).absoluteFilePath();
}

} // namespace

void ActionDocument::opened(const QString &fileName)
{
    update(fullPath(fileName), false);
}

void ActionDocument::saved(const QString &fileName)
{
    update(fullPath(fileName), false);
}

void ActionDocument::closed()
{
    update(QString(), false);
}

void ActionDocument::setModified(bool modified)
{
    update(m_fileName, modified);
}

void ActionDocument::update(const QString &fileName, bool modified)
{
    if (fileName == m_fileName && modified == m_modified)
        return;
    m_fileName = fileName;
    m_modified = modified;
    emit captionChanged(caption());
}
