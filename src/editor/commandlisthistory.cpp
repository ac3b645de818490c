/*
 * Keeps undo steps on a QUndoStack, where a step is a list of changes that were already applied
 * when they arrived. A lone change becomes a step at once; between beginEdit and endEdit the
 * changes gather in m_pending until the outermost endEdit pushes them together. After a push, trim
 * rebuilds the stack from its newest steps if their cost passes the byte budget. undo and redo
 * raise m_applying around the stack's call, so that changes reported from inside them are not
 * recorded again.
 */
#include "commandlisthistory.h"

#include <tuple>
#include <vector>

// A step of the stack. Its changes are shared, so that the stack can be rebuilt from
// its newest steps without copying or applying anything.
class CommandListHistory::Step final : public QUndoCommand
{
public:
    using Changes = std::vector<std::unique_ptr<ListChange>>;

    // With changes passed in, the step shares them with their other holder and adds up their cost
    // anew, which is how trim carries steps over. Without them it starts with an empty list of its
    // own, filled by add.
    explicit Step(Edit edit, QStringList args = {}, std::shared_ptr<Changes> changes = std::make_shared<Changes>())
        : m_edit(edit), m_args(std::move(args)), m_changes(std::move(changes))
    {
        setText(editKey(edit));
        for (const auto &change : *m_changes)
            m_bytes += change->bytes();
    }

    Edit edit() const { return m_edit; }
    const QStringList &args() const { return m_args; }
    const std::shared_ptr<Changes> &changes() const { return m_changes; }
    qsizetype bytes() const { return m_bytes; }

    void add(std::unique_ptr<ListChange> change)
    {
        // The cost is read before the move, since change is null afterwards.
        m_bytes += change->bytes();
        m_changes->push_back(std::move(change));
    }

    void undo() override
    {
        // Later changes were made on top of earlier ones and may hold row numbers that count on
        // them, so they are taken back last to first.
        for (auto it = m_changes->rbegin(); it != m_changes->rend(); ++it)
            (*it)->undo();
    }

    void redo() override
    {
        // QUndoStack::push runs redo, but the changes were applied when they were made.
        if (m_pushing) {
            // Cleared on the first call, so that a redo after a real undo does apply the changes.
            m_pushing = false;
            return;
        }
        for (const auto &change : *m_changes)
            change->redo();
    }

private:
    Edit m_edit;
    QStringList m_args;
    std::shared_ptr<Changes> m_changes;
    // Starts at the size of the object itself; the text of the arguments is not counted.
    qsizetype m_bytes = sizeof(Step);
    bool m_pushing = true;
};

QString CommandListHistory::editKey(Edit edit)
{
    const char *name = "Other";
    switch (edit) {
    case Edit::Other:
        break;
    case Edit::Add:
        name = "Add";
        break;
    case Edit::Insert:
        name = "Insert";
        break;
    case Edit::Change:
        name = "Change";
        break;
    case Edit::Replace:
        name = "Replace";
        break;
    case Edit::Delete:
        name = "Delete";
        break;
    case Edit::Clear:
        name = "Clear";
        break;
    case Edit::SoundLine:
        name = "SoundLine";
        break;
    case Edit::DelayLine:
        name = "DelayLine";
        break;
    case Edit::TextEditor:
        name = "TextEditor";
        break;
    case Edit::LoadToList:
        name = "LoadToList";
        break;
    case Edit::Import:
        name = "Import";
        break;
    case Edit::Open:
        name = "Open";
        break;
    case Edit::Close:
        name = "Close";
        break;
    case Edit::ConvertToRelative:
        name = "ConvertToRelative";
        break;
    case Edit::MoveMarker:
        name = "MoveMarker";
        break;
    case Edit::ChangeTime:
        name = "ChangeTime";
        break;
    case Edit::Smooth:
        name = "Smooth";
        break;
    case Edit::MirrorRows:
        name = "MirrorRows";
        break;
    }
    // Edit::Smooth gives "Tmain.Edit.Smooth"; a value without a case above would fall back to
    // "Tmain.Edit.Other".
    return QStringLiteral("Tmain.Edit.") + QLatin1StringView(name);
}

CommandListHistory::CommandListHistory(QObject *parent) : QObject(parent)
{
    // QUndoStack takes a limit only while it is empty, so this must come before the first push.
    m_stack.setUndoLimit(kStepLimit);
    connect(&m_stack, &QUndoStack::indexChanged, this, &CommandListHistory::changed);
    connect(&m_stack, &QUndoStack::canUndoChanged, this, &CommandListHistory::changed);
    connect(&m_stack, &QUndoStack::canRedoChanged, this, &CommandListHistory::changed);
}

// Defined here, where Step is a complete type, because destroying m_pending needs it.
CommandListHistory::~CommandListHistory() = default;

void CommandListHistory::beginEdit(Edit edit, QStringList args)
{
    if (m_depth++ == 0) {
        m_groupEdit = edit;
        m_groupArgs = std::move(args);
    }
}

void CommandListHistory::endEdit()
{
    if (m_depth == 0)
        return;
    // m_pending is made by the first recorded change, so a null one means that nothing happened.
    // release hands the step to the stack, which owns it from then on.
    if (--m_depth == 0 && m_pending)
        push(m_pending.release());
}

void CommandListHistory::record(std::unique_ptr<ListChange> change, Edit edit, QStringList args)
{
    if (m_applying || !m_enabled || !change)
        return;
    if (m_depth == 0) {
        auto *single = new Step(edit, std::move(args));
        single->add(std::move(change));
        push(single);
        return;
    }
    // The group's name and arguments win over those passed in with the change.
    if (!m_pending)
        m_pending = std::make_unique<Step>(m_groupEdit, m_groupArgs);
    m_pending->add(std::move(change));
}

const CommandListHistory::Step *CommandListHistory::step(int index) const
{
    // Only push and trim put commands on the stack, and both put Steps there, so the cast holds.
    return static_cast<const Step *>(m_stack.command(index));
}

CommandListHistory::Edit CommandListHistory::undoEdit() const
{
    // The stack's index counts the applied steps: with 5 steps and index 3, undo would reverse
    // step 2 and redo would repeat step 3. canUndo rules out index 0, which would ask for step -1.
    return canUndo() ? step(m_stack.index() - 1)->edit() : Edit::Other;
}

CommandListHistory::Edit CommandListHistory::redoEdit() const
{
    return canRedo() ? step(m_stack.index())->edit() : Edit::Other;
}

QStringList CommandListHistory::undoArgs() const
{
    return canUndo() ? step(m_stack.index() - 1)->args() : QStringList();
}

QStringList CommandListHistory::redoArgs() const
{
    return canRedo() ? step(m_stack.index())->args() : QStringList();
}

void CommandListHistory::undo()
{
    // An edit half recorded is not a place to step back from.
    if (m_depth > 0 || !canUndo())
        return;
    m_applying = true;
    m_stack.undo();
    m_applying = false;
}

void CommandListHistory::redo()
{
    if (m_depth > 0 || !canRedo())
        return;
    m_applying = true;
    m_stack.redo();
    m_applying = false;
}

qsizetype CommandListHistory::bytes() const
{
    qsizetype total = 0;
    for (int i = 0; i < m_stack.count(); ++i)
        total += step(i)->bytes();
    return total;
}

void CommandListHistory::setByteBudget(qsizetype bytes)
{
    // Nothing is dropped here; the new budget counts from the trim after the next push.
    m_byteBudget = bytes;
}

void CommandListHistory::forEachChange(const std::function<void(ListChange &)> &visit) const
{
    for (int i = 0; i < m_stack.count(); ++i)
        for (const auto &change : *step(i)->changes())
            visit(*change);
}

void CommandListHistory::push(Step *step)
{
    // The stack deletes undone steps before it adds this one, so the new step ends up both newest
    // and applied.
    m_stack.push(step);
    trim();
}

void CommandListHistory::trim()
{
    const int count = m_stack.count();
    int keep = 0;
    qsizetype total = 0;
    for (int i = count - 1; i >= 0; --i) {
        total += step(i)->bytes();
        // The test on keep lets the newest step stay whatever it costs. With a budget of 100 and
        // steps costing 60, 30 and 50, newest last, the totals run 50, 80, 140, so two steps stay.
        if (keep > 0 && total > m_byteBudget)
            break;
        ++keep;
    }
    if (keep == count)
        return;
    // QUndoStack drops its oldest steps only by their number. Right after a push
    // nothing is undone, so the stack is rebuilt from the newest steps as they are.
    std::vector<std::tuple<Edit, QStringList, std::shared_ptr<Step::Changes>>> kept;
    kept.reserve(size_t(keep));
    for (int i = count - keep; i < count; ++i)
        kept.emplace_back(step(i)->edit(), step(i)->args(), step(i)->changes());
    // clear deletes the Step objects, but the changes live on through the shared pointers in kept.
    m_stack.clear();
    // Pushed oldest first to restore the order. Each new Step skips the redo that push runs, so
    // the list itself is not touched.
    for (auto &[edit, args, changes] : kept)
        m_stack.push(new Step(edit, std::move(args), std::move(changes)));
}
