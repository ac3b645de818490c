#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUndoStack>

#include <functional>
#include <memory>

// One reversible piece of an edit. It is recorded after it has been applied.
class ListChange
{
public:
    virtual ~ListChange() = default;
    virtual void undo() = 0;
    virtual void redo() = 0;
    // What keeping it costs in memory, roughly, in bytes.
    virtual qsizetype bytes() const = 0;
};

// The undo history of the command list. Every change of the list is recorded here as
// it happens, and all changes made between beginEdit and endEdit (an opened file: its
// rows and its file name) become one step. Steps keep only what changed, and the
// history holds at most kStepLimit steps and, beyond the latest step, at most
// byteBudget() bytes, so a long list with a long history stays small.
class CommandListHistory final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CommandListHistory)

public:
    // What the user did, as the Undo and Redo entries name it.
    enum class Edit
    {
        Other,
        Add,
        Insert,
        Change,
        Replace,
        Delete,
        Clear,
        SoundLine,
        DelayLine,
        TextEditor,
        LoadToList,
        Import,
        Open,
        Close,
        ConvertToRelative,
        // Shaped on the timeline or in the list's time column. A marker's move is
        // named with its channel and row.
        MoveMarker,
        ChangeTime,
        Smooth,
        MirrorRows,
    };

    static constexpr int kStepLimit = 100;
    static constexpr qsizetype kDefaultByteBudget = qsizetype(40) << 20;

    // The text-table key of an edit's name ("Tmain.Edit.Add"); a name with places
    // ("%1") is filled from the step's arguments.
    static QString editKey(Edit edit);

    explicit CommandListHistory(QObject *parent = nullptr);
    ~CommandListHistory() override;

    // Off at first: a list that is only shown (the board file's content) keeps no
    // history; the command list turns it on.
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }

    // Changes recorded until the matching endEdit form one step named edit; nested
    // pairs belong to the outermost one. A pair without changes leaves no step.
    void beginEdit(Edit edit, QStringList args = {});
    void endEdit();
    // Takes an applied change: part of the open step, or a step of its own. Changes
    // made by undo or redo themselves are not recorded.
    void record(std::unique_ptr<ListChange> change, Edit edit, QStringList args = {});

    bool canUndo() const { return m_stack.canUndo(); }
    bool canRedo() const { return m_stack.canRedo(); }
    // The edit the next undo or redo reverses or repeats; Edit::Other when none.
    Edit undoEdit() const;
    Edit redoEdit() const;
    // What fills the places of their names.
    QStringList undoArgs() const;
    QStringList redoArgs() const;
    void undo();
    void redo();
    bool isApplying() const { return m_applying; }

    int steps() const { return m_stack.count(); }
    // What the kept steps cost.
    qsizetype bytes() const;
    qsizetype byteBudget() const { return m_byteBudget; }
    void setByteBudget(qsizetype bytes);

    // Visits every change the history keeps, undone ones included (the document
    // brings the file content its steps remember up to date after a save).
    void forEachChange(const std::function<void(ListChange &)> &visit) const;

    // Scoped beginEdit / endEdit.
    class Group
    {
    public:
        Group(CommandListHistory &history, Edit edit, QStringList args = {}) : m_history(history)
        {
            m_history.beginEdit(edit, std::move(args));
        }
        ~Group() { m_history.endEdit(); }
        Group(const Group &) = delete;
        Group &operator=(const Group &) = delete;

    private:
        CommandListHistory &m_history;
    };

signals:
    // canUndo, canRedo or the edits they name changed.
    void changed();

private:
    class Step;
    void push(Step *step);
    // Drops the oldest steps while the kept ones cost more than the budget.
    void trim();
    const Step *step(int index) const;

    QUndoStack m_stack;
    std::unique_ptr<Step> m_pending; // the step being gathered between beginEdit and endEdit
    int m_depth = 0;
    Edit m_groupEdit = Edit::Other;
    QStringList m_groupArgs;
    bool m_applying = false;
    bool m_enabled = false;
    qsizetype m_byteBudget = kDefaultByteBudget;
};
