// Undo and redo on the real main window: every edit of the command list, the entries
// that name it, the unsaved mark in the caption, the keys, and the refusals.
#include "e2e/windowprobe.h"

#include "editor/actiondocument.h"
#include "editor/commandlisthistory.h"
#include "editor/commandlistmodel.h"
#include "editor/engineplayback.h"
#include "editor/listfiles.h"
#include "editor/tsvformmemodata.h"
#include "panel/servopanel.h"
#include "panel/tfservo.h"
#include "timeline/mirrorpairs.h"
#include "timeline/timelinefeature.h"
#include "ui/listgrid.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

// Every test builds its own WindowProbe and takes a window from openStart(), so no list, file or
// history carries over. The data-driven test sends one Kind per row through edit() and checks
// list, file name and mark after the edit, after undo and after redo. The other two tests use
// plain row deletions as their edits, because a changed row count is easy to follow.
class TestListUndo final : public QObject
{
    Q_OBJECT

    // Each edit the history names, made through its real handler.
    using Kind = CommandListHistory::Edit;

    // The second row carries a time part, which the time column edit needs, and the first two rows
    // use the numbers 1 and 2 that the mirror setting names.
    const QStringList kStart{QStringLiteral("#1P1500T1000"), QStringLiteral("#2P1600T500"),
                             QStringLiteral("#MP3=0001")};
    // Differs from kStart in text and length, so opening or importing it is a visible change.
    const QStringList kOther{QStringLiteral("#3P1700T300")};

    // The name is read as Latin-1, so keep file names here plain ASCII.
    static QString path(const WindowProbe &probe, const char *name)
    {
        return probe.dir.filePath(QString::fromLatin1(name));
    }

    // The window with kStart saved to start.kvx and the second row selected: a list
    // without unsaved edits. other.kvx and other.txt hold kOther.
    Tmain *openStart(WindowProbe &probe)
    {
        Tmain *w = probe.open();
        ListFiles &files = w->editor().files();
        CommandListModel *list = w->editor().commandList();
        // The order matters: kOther is written first and kStart last, so the document ends up
        // named start.kvx with the list matching that file. Saving them the other way round would
        // leave a wrong name for undo to return to.
        list->setLines(kOther);
        if (!files.SaveConfig(path(probe, "other.kvx")) || !files.SaveConfig(path(probe, "other.txt")))
            return nullptr;
        list->setLines(kStart);
        if (!files.SaveConfig(path(probe, "start.kvx")))
            return nullptr;
        // Handlers that work on the selection get the middle row, which has a neighbour on both
        // sides.
        w->editor().commandGrid()->selectRow(1);
        return w;
    }

    // Makes exactly one edit of the given kind and expects the state openStart() leaves. A kind
    // that does nothing here would fail the caller's check that the list has changed, so the three
    // empty cases have no data row.
    static void edit(Tmain *w, const WindowProbe &probe, Kind kind)
    {
        EditorFeature &e = w->editor();
        switch (kind) {
        case Kind::Add:
            w->panel().panel()->servo(1)->SetServoDQ(1234);
            e.btnaddcmdClick();
            break;
        case Kind::Insert:
            e.btncmdInsertClick();
            break;
        case Kind::Change:
            e.btnchangcmdClick();
            break;
        case Kind::Replace:
            // The clipboard belongs to the whole desktop, so it is filled right before the handler
            // that needs it.
            QGuiApplication::clipboard()->setText(QStringLiteral("#9P900T9"));
            e.ItemReplaceClick();
            break;
        case Kind::Delete:
            e.ItemDeleteClick();
            break;
        case Kind::Clear:
            e.itemclearClick();
            break;
        case Kind::SoundLine:
            e.btnmp3stopaddClick();
            break;
        case Kind::DelayLine:
            e.Button2Click();
            break;
        case Kind::TextEditor:
            // The editor has to be shown first, since MemoDataFrame() gives null while none is
            // open. It works on a copy of the list, so the new text counts as an edit only once
            // btExitClick() closes it.
            e.ShowMemoDataFrame();
            TsvFormMemoData::MemoDataFrame()->memo()->setPlainText(QStringLiteral("#1P1500T1000\n#4P800T10"));
            TsvFormMemoData::MemoDataFrame()->btExitClick();
            break;
        case Kind::LoadToList:
            w->storage().readData()->setLines({QStringLiteral("#5P1000T100"), QString()});
            w->storage().btnopenwithcmdClick();
            break;
        case Kind::Import:
            e.files().Opentxt(path(probe, "other.txt"), true);
            break;
        case Kind::Open:
            e.files().OpenConfig(path(probe, "other.kvx"), true);
            break;
        case Kind::Close:
            e.files().CloseConfig();
            break;
        case Kind::ConvertToRelative:
            e.files().MenuChangetoxdClick();
            break;
        case Kind::ChangeTime:
            // Goes through the model's setData(). Row 1 starts with T500, so 750 is a real change;
            // writing 500 would leave the list equal to kStart and fail the test.
            e.commandList()->setData(e.commandList()->index(1, CommandListModel::ColumnTime), QStringLiteral("750"));
            break;
        case Kind::MirrorRows:
            // The pair must be in the settings before the click, as the mirroring depends on it.
            w->settings().setValue(MirrorPairs::kKey, QStringLiteral("1-2:swap"));
            w->timeline().mirrorRowsClick();
            break;
        case Kind::MoveMarker: // dragged on the timeline: tst_timeline_window
        case Kind::Smooth:
        case Kind::Other:
            break;
        }
    }

private slots:
    // The editor pointer is static and outlives a single test, and a closed editor goes away only
    // later through the event loop. Waiting here keeps one row's editor from being taken for the
    // next one's.
    void init() { QTRY_VERIFY(!TsvFormMemoData::MemoDataFrame()); }

    // The kind travels as an int and is cast back in the test. The name is the exact text expected
    // after "Undo " and "Redo ". Import, open and close change the file name and leave the list
    // unmarked; the other rows keep start.kvx and set the mark.
    void everyEditUndoesAndRedoes_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("fileAfter"); // in the probe's folder; empty: none
        QTest::addColumn<bool>("markedAfter");
        QTest::newRow("Add") << int(Kind::Add) << "Add"
                             << "start.kvx" << true;
        QTest::newRow("Insert") << int(Kind::Insert) << "Insert"
                                << "start.kvx" << true;
        QTest::newRow("Change") << int(Kind::Change) << "Change"
                                << "start.kvx" << true;
        QTest::newRow("Replace") << int(Kind::Replace) << "Replace"
                                 << "start.kvx" << true;
        QTest::newRow("Delete") << int(Kind::Delete) << "Delete"
                                << "start.kvx" << true;
        QTest::newRow("Clear") << int(Kind::Clear) << "Clear"
                               << "start.kvx" << true;
        QTest::newRow("sound stop line") << int(Kind::SoundLine) << "Sound line"
                                         << "start.kvx" << true;
        QTest::newRow("delay line") << int(Kind::DelayLine) << "Delay line"
                                    << "start.kvx" << true;
        QTest::newRow("text editor") << int(Kind::TextEditor) << "Text editor"
                                     << "start.kvx" << true;
        QTest::newRow("Load to Command list") << int(Kind::LoadToList) << "Load to Command list"
                                              << "start.kvx" << true;
        QTest::newRow("import .txt") << int(Kind::Import) << "Import .txt file"
                                     << "other.txt" << false;
        QTest::newRow("open") << int(Kind::Open) << "Open file"
                              << "other.kvx" << false;
        QTest::newRow("close") << int(Kind::Close) << "Close file"
                               << "" << false;
        QTest::newRow("convert to relative") << int(Kind::ConvertToRelative) << "Convert to relative commands"
                                             << "start.kvx" << true;
        QTest::newRow("time column") << int(Kind::ChangeTime) << "Change time"
                                     << "start.kvx" << true;
        QTest::newRow("mirror rows") << int(Kind::MirrorRows) << "Mirror rows"
                                     << "start.kvx" << true;
    }
    void everyEditUndoesAndRedoes()
    {
        QFETCH(int, kind);
        QFETCH(QString, name);
        QFETCH(QString, fileAfter);
        QFETCH(bool, markedAfter);
        WindowProbe probe;
        Tmain *w = openStart(probe);
        QVERIFY(w);
        CommandListModel *list = w->editor().commandList();
        const ActionDocument &doc = w->editor().files().document();
        QAction *undo = w->editor().undoAction();
        QAction *redo = w->editor().redoAction();
        const QString start = path(probe, "start.kvx");
        QVERIFY(!doc.isModified());
        // Counted after the setup, so whatever openStart() recorded does not matter. The edit must
        // then add exactly one step, even when it replaces the whole list, as Clear or Open does.
        const int steps = list->history().steps();

        edit(w, probe, Kind(kind));
        const QStringList after = list->lines();
        QVERIFY(after != kStart);
        QCOMPARE(list->history().steps(), steps + 1);
        QCOMPARE(undo->text(), QStringLiteral("Undo ") + name);
        QVERIFY(undo->isEnabled());
        // An empty name needs its own branch, because path() would turn it into the folder's path
        // instead of no file.
        QCOMPARE(doc.FFileName(), fileAfter.isEmpty() ? QString() : path(probe, qPrintable(fileAfter)));
        QCOMPARE(doc.isModified(), markedAfter);

        // Undo has to bring back the file name and the clean state along with the rows. After
        // opening other.kvx, for example, the document must be start.kvx again, and the exact
        // caption shows that no leading star is left.
        undo->trigger();
        QCOMPARE(list->lines(), kStart);
        QCOMPARE(doc.FFileName(), start);
        QVERIFY(!doc.isModified());
        QCOMPARE(w->windowTitle(), start + QStringLiteral(" - ") + doc.maincaption());
        QCOMPARE(redo->text(), QStringLiteral("Redo ") + name);

        // Redo restores the mark that belongs to the edited state: set again after Add, still
        // clear after Open. With nothing further to redo, the action is disabled and its text
        // loses the edit's name.
        redo->trigger();
        QCOMPARE(list->lines(), after);
        QCOMPARE(doc.isModified(), markedAfter);
        QCOMPARE(w->windowTitle().startsWith(u'*'), markedAfter);
        QVERIFY(!redo->isEnabled());
        QCOMPARE(redo->text(), QStringLiteral("Redo"));
    }

    // Ctrl+Z, Ctrl+Shift+Z and Ctrl+Y anywhere in the window; the time box keeps
    // Ctrl+Z for its own text.
    void keys()
    {
        WindowProbe probe;
        Tmain *w = openStart(probe);
        QVERIFY(w);
        // Qt matches window shortcuts only in the active window, so without this wait the key
        // presses could go unnoticed.
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        CommandListModel *list = w->editor().commandList();
        // Two deletions take the list from 3 rows to 1. The keys below then walk it through 2 and
        // 3 on undo, and back through 2 and 1 on redo.
        w->editor().ItemDeleteClick();
        w->editor().ItemDeleteClick();
        QCOMPARE(list->count(), 1);

        w->editor().commandGrid()->setFocus();
        QTest::keyClick(w->editor().commandGrid(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(list->count(), 2);
        // The selection comes back with the rows.
        QCOMPARE(w->editor().commandGrid()->selectedRow(), 1);
        QTest::keyClick(w->editor().commandGrid(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(list->lines(), kStart);
        QTest::keyClick(w->editor().commandGrid(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(list->count(), 2);
        QTest::keyClick(w->editor().commandGrid(), Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(list->count(), 1);

        QLineEdit *time = w->editor().timeBox();
        time->setFocus();
        // Typing first gives the box something of its own to undo. If the window took Ctrl+Z
        // instead, the list would grow back to 2 rows.
        QTest::keyClicks(time, QStringLiteral("5"));
        QTest::keyClick(time, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(list->count(), 1);
    }

    // While the list is downloaded or played, undo and redo say why and change nothing.
    void refusedWhileTheListIsInUse()
    {
        WindowProbe probe;
        Tmain *w = openStart(probe);
        QVERIFY(w);
        CommandListModel *list = w->editor().commandList();
        // Gives undo one step to refuse; with an empty history there would be nothing to block.
        w->editor().ItemDeleteClick();
        const QStringList edited = list->lines();

        list->setReadOnly(true);
        // QAction ignores trigger() while disabled, so the action must stay enabled during the
        // refusal for the message to appear.
        w->editor().undoAction()->trigger();
        QCOMPARE(list->lines(), edited);
        QCOMPARE(probe.toast(), w->LangString(QStringLiteral("Tmain.ListBusy")));
        list->setReadOnly(false);

        // Playback refuses with a message of its own, apart from the one for a read-only list.
        w->editor().playback()->start(false);
        QVERIFY(w->editor().playback()->isActive());
        w->editor().undoAction()->trigger();
        QCOMPARE(list->lines(), edited);
        QCOMPARE(probe.toast(), w->LangString(QStringLiteral("Tmain.UndoWhilePlaying")));
        w->editor().playback()->stop();

        // The refused attempts must not use up the step: this single undo still restores the
        // deleted row.
        w->editor().undoAction()->trigger();
        QCOMPARE(list->lines(), kStart);
    }
};

// Widgets need a QApplication, which this macro creates. The moc output is included below because
// the Q_OBJECT class lives in a .cpp file.
QTEST_MAIN(TestListUndo)
#include "tst_listundo.moc"
