#pragma once

#include "ui/dialogframe.h"

#include <QPointer>

#include <functional>

class QPlainTextEdit;

// The command list as plain text, one row per line. It edits a copy: the list is
// replaced once, when the close cross takes the text over, and never while it is open.
class TsvFormMemoData final : public DialogFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TsvFormMemoData)
    friend class DialogFrame;

public:
    // Receives the edited rows, blank lines already dropped.
    using ClosedProc = std::function<void(const QStringList &lines)>;

    static TsvFormMemoData *MemoDataFrame() { return current<TsvFormMemoData>(); }

    // Takes the text over, then closes; the only way out of the dialog.
    void btExitClick() override;

    QPlainTextEdit *memo() const { return cmdmemo; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void dialogsResized() override;

private:
    TsvFormMemoData(MessageLayer *layer, const QStringList &lines, ClosedProc closed);
    void FrameResize();

    QPlainTextEdit *cmdmemo = nullptr;
    QPointer<QWidget> m_window; // the panel follows this window's size
    ClosedProc m_closed;
};

// Opens the editor on the list's lines unless it is open already; returns it, or null.
TsvFormMemoData *ShowMemoDataFrame(MessageLayer *layer, const QStringList &lines, TsvFormMemoData::ClosedProc closed);
