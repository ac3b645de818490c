#pragma once

#include "editor/commandlisthistory.h"

#include <QObject>
#include <QString>
#include <QStringList>

class CommandListModel;

// The command list as a document: the current file FFileName, whether the list differs
// from what that file holds (unsaved edits), and the window caption both make. Opening
// and closing are part of the list's undo history: undoing an open brings back the
// file name, and the mark, of the list before it.
class ActionDocument final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ActionDocument)

public:
    explicit ActionDocument(QString maincaption, QObject *parent = nullptr);

    const QString &FFileName() const { return m_state.fileName; }
    bool isModified() const { return m_modified; }
    const QString &maincaption() const { return m_maincaption; }
    // The file's full path and maincaption, "*" in front while there are unsaved edits.
    QString caption() const;

    // The list is edited while its rows differ from the rows last opened or saved, so
    // that undoing back to them clears the mark. Loaders replace the rows first and
    // call opened(), saved() or closed() after.
    void trackEdits(CommandListModel *model);

    // The list now holds fileName's content (an action file opened, a ".txt" imported);
    // a relative name, such as one from the command line, is kept as a full path.
    void opened(const QString &fileName);
    // The list now holds rows converted from a file, which that file does not hold:
    // no file, and every row counts as unsaved.
    void untitled();
    // The list was written to fileName (kept as a full path).
    void saved(const QString &fileName);
    // Close: no file, and the emptied list has nothing to lose.
    void closed();

signals:
    void captionChanged(const QString &caption);

private:
    friend class DocumentChange;
    struct State
    {
        QString fileName;
        QStringList savedLines; // what the file holds, as far as this program knows
    };

    // Moves to state, recorded as part of edit so that undo can move back.
    void change(State state, CommandListHistory::Edit edit);
    void restore(const State &state);
    void refresh();

    QString m_maincaption;
    CommandListModel *m_list = nullptr;
    State m_state;
    bool m_modified = false;
    QString m_caption; // the caption last announced
};
