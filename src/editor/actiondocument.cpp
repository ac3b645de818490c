#include "actiondocument.h"

#include "editor/actionfilenames.h"
#include "editor/commandlistmodel.h"

#include <QFileInfo>

// An open or a close in the undo history: the document before and after it.
class DocumentChange final : public ListChange
{
public:
    DocumentChange(ActionDocument &document, ActionDocument::State before, ActionDocument::State after)
        : m_document(document), m_before(std::move(before)), m_after(std::move(after))
    {
    }

    void undo() override { m_document.restore(m_before); }
    void redo() override { m_document.restore(m_after); }
    qsizetype bytes() const override
    {
        // The saved rows share their text with the list or with the steps that hold it.
        return qsizetype(sizeof(*this)) +
               (m_before.savedLines.size() + m_after.savedLines.size()) * qsizetype(sizeof(QString));
    }

    // fileName now holds lines: a state of that file met again must compare with them.
    void fileSaved(const QString &fileName, const QStringList &lines)
    {
        for (ActionDocument::State *state : {&m_before, &m_after})
            if (state->fileName == fileName)
                state->savedLines = lines;
    }

private:
    ActionDocument &m_document;
    ActionDocument::State m_before;
    ActionDocument::State m_after;
};

ActionDocument::ActionDocument(QString maincaption, QObject *parent)
    : QObject(parent), m_maincaption(std::move(maincaption))
{
    m_caption = caption();
}

QString ActionDocument::caption() const
{
    return ActionFileNames::caption(m_state.fileName, m_maincaption, m_modified);
}

void ActionDocument::trackEdits(CommandListModel *model)
{
    m_list = model;
    m_state.savedLines = model->lines();
    const auto edited = [this] { refresh(); };
    connect(model, &QAbstractItemModel::dataChanged, this, edited);
    connect(model, &QAbstractItemModel::rowsInserted, this, edited);
    connect(model, &QAbstractItemModel::rowsRemoved, this, edited);
    connect(model, &QAbstractItemModel::rowsMoved, this, edited);
    connect(model, &QAbstractItemModel::modelReset, this, edited);
    connect(model, &QObject::destroyed, this, [this] { m_list = nullptr; });
    refresh();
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
    change({fullPath(fileName), m_list ? m_list->lines() : QStringList()}, CommandListHistory::Edit::Open);
}

void ActionDocument::untitled()
{
    change({}, CommandListHistory::Edit::Import);
}

void ActionDocument::saved(const QString &fileName)
{
    // Not a change of the list: the history only learns what the file holds now.
    State state{fullPath(fileName), m_list ? m_list->lines() : QStringList()};
    if (m_list) {
        m_list->history().forEachChange([&state](ListChange &c) {
            if (auto *document = dynamic_cast<DocumentChange *>(&c))
                document->fileSaved(state.fileName, state.savedLines);
        });
    }
    restore(state);
}

void ActionDocument::closed()
{
    change({}, CommandListHistory::Edit::Close);
}

void ActionDocument::change(State state, CommandListHistory::Edit edit)
{
    if (m_list)
        m_list->history().record(std::make_unique<DocumentChange>(*this, m_state, state),
                                 edit);
    restore(state);
}

void ActionDocument::restore(const State &state)
{
    m_state = state;
    refresh();
}

void ActionDocument::refresh()
{
    m_modified = m_list && !CommandListModel::sameLines(m_list->lines(), m_state.savedLines);
    // Compared with what was announced, not with the state just replaced: a new name
    // alone (Save As of an unedited list) changes the caption too.
    if (const QString now = caption(); now != m_caption) {
        m_caption = now;
        emit captionChanged(now);
    }
}
