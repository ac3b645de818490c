#pragma once

#include "app/tmain.h"
#include "storage/boardfilemodel.h"
#include "storage/storagefeature.h"
#include "ui/listgrid.h"
#include "ui/tmsgframe.h"

#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTest>

// What the e2e tests of the board's files and the message boxes share: the names the
// file grid shows, choosing a file as a user does, and the in-window box on screen.

inline QStringList names(const BoardFileModel *model)
{
    QStringList out;
    for (const BoardFile &f : model->files())
        out << f.name;
    return out;
}

// Highlights the board file name in the File tab's grid; false when it is not listed.
inline bool selectFile(Tmain *w, const QString &name)
{
    const int row = int(names(w->storage().boardFiles()).indexOf(name));
    if (row < 0)
        return false;
    w->findChild<ListGrid *>(QStringLiteral("GridFile"))->selectRow(row);
    return true;
}

// The text of the message box on screen, or nothing.
inline QString message()
{
    TMsgFrame *frame = TMsgFrame::CurrentMsgFrame();
    return frame && frame->isVisible() ? frame->Msg() : QString();
}

// Answers the box on screen (typing first into an input box) and waits until it is gone,
// so the next one can open.
inline bool answer(TMsgDlgBtn button, const QString &typed = {})
{
    TMsgFrame *frame = TMsgFrame::CurrentMsgFrame();
    if (!frame)
        return false;
    if (!typed.isNull())
        frame->input()->setText(typed);
    QTest::mouseClick(frame->button(button), Qt::LeftButton);
    return QTest::qWaitFor([] { return TMsgFrame::CurrentMsgFrame() == nullptr; }, 5000);
}
