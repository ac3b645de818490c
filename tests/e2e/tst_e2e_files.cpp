// The command list as a document in the real window: the file named on the command
// line, a file dropped on the list, the file dialogs and the question before an edited
// list is dropped.
#include "windowprobe.h"

#include "editor/actiondocument.h"
#include "editor/commandlistmodel.h"
#include "editor/listfiles.h"
#include "panel/servopanel.h"
#include "panel/tfservo.h"
#include "ui/listgrid.h"
#include "ui/tmsgframe.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QUrl>

namespace {

const QString kFixture = QStringLiteral(EDITOR_TEST_DATA "/walk.kvx");
// The fixture's first row opened complete: its references are P - D of its panel.
const QString kCompleteRow = QStringLiteral("#1P1500#2P1465#3P1820T1000");

QStringList linesOf(Tmain *w)
{
    return w->editor().commandList()->lines();
}

// The message box on screen, once it is fully there.
TMsgFrame *waitForBox()
{
    if (!QTest::qWaitFor([] { return TMsgFrame::CurrentMsgFrame() && !TMsgFrame::CurrentMsgFrame()->isClosing(); }))
        return nullptr;
    return TMsgFrame::CurrentMsgFrame();
}

void answer(TMsgDlgBtn button)
{
    TMsgFrame *box = waitForBox();
    QVERIFY(box);
    box->button(button)->click();
    QTRY_VERIFY(!TMsgFrame::CurrentMsgFrame());
}

template <typename Dialog = QFileDialog> Dialog *waitForDialog(Tmain *w, const char *name)
{
    // One that was answered may linger hidden until its deletion runs.
    Dialog *d = nullptr;
    const bool shown = QTest::qWaitFor([&] {
        for (Dialog *candidate : w->findChildren<Dialog *>(QString::fromLatin1(name)))
            if (candidate->isVisible())
                d = candidate;
        return d != nullptr;
    });
    return shown ? d : nullptr;
}

bool drop(Tmain *w, const QList<QUrl> &urls)
{
    QWidget *viewport = w->editor().commandGrid()->viewport();
    QMimeData mime;
    mime.setUrls(urls);
    const QPoint at = viewport->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent dropped(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &dropped);
    return dropped.isAccepted();
}

void trigger(Tmain *w, FeatureHost::MenuEntry entry)
{
    QAction *a = w->menuEntry(entry);
    QVERIFY(a && a->isEnabled());
    a->trigger();
}

} // namespace

class TestE2eFiles final : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // A box left by a failed case must not swallow the next case's question.
        QTRY_VERIFY(!TMsgFrame::CurrentMsgFrame());
    }

    void commandLineFileOpensComplete()
    {
        WindowProbe probe;
        Tmain *w = probe.open({kFixture});
        QCOMPARE(linesOf(w).value(0), kCompleteRow);
        QCOMPARE(linesOf(w).size(), 4);
        QCOMPARE(w->windowTitle(), QFileInfo(kFixture).absoluteFilePath() + " - KORVAND V" KORVAND_VERSION);
        // The panel shows the saved reference pose and visibility.
        ServoPanel *panel = w->panel().panel();
        QCOMPARE(panel->servo(3)->GetServoDQ(), 1800);
        QVERIFY(!panel->channelShown(3));
        QVERIFY(!TMsgFrame::CurrentMsgFrame());
    }

    void commandLineFileThatCannotBeReadIsReportedOnceUp()
    {
        WindowProbe probe;
        const QString missing = probe.dir.filePath(QStringLiteral("gone.kvx"));
        Tmain *w = probe.open({missing});
        TMsgFrame *box = waitForBox();
        QVERIFY(box);
        QVERIFY(box->Msg().contains(missing));
        QVERIFY(linesOf(w).isEmpty());
        QCOMPARE(w->windowTitle(), QStringLiteral("KORVAND V" KORVAND_VERSION));
        answer(TMsgDlgBtn::mbOK);
    }

    void droppedFileOpensRelativeToThePanel()
    {
        WindowProbe probe;
        Tmain *w = probe.open();
        w->panel().panel()->servo(1)->SetServoCK(1400);
        // Only local files are taken.
        QVERIFY(!drop(w, {QUrl(QStringLiteral("https://example.com/walk.kvx"))}));
        QVERIFY(drop(w, {QUrl::fromLocalFile(kFixture)}));
        QTRY_COMPARE(linesOf(w).value(0), QStringLiteral("#1P1400#2P1465#3P1520T1000"));
        QCOMPARE(w->editor().files().FFileName(), QFileInfo(kFixture).absoluteFilePath());

        // A command file dropped next becomes what Save writes: the action file opened
        // before keeps its rows.
        const QString txt = probe.dir.filePath(QStringLiteral("steps.txt"));
        {
            QFile f(txt);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("#1P1600T500\r\n");
        }
        QVERIFY(drop(w, {QUrl::fromLocalFile(txt)}));
        QTRY_COMPARE(linesOf(w), QStringList{QStringLiteral("#1P1600T500")});
        QCOMPARE(w->editor().files().FFileName(), QFileInfo(txt).absoluteFilePath());
    }

    void saveAsThroughTheDialogThenReloadRelative()
    {
        WindowProbe probe;
        Tmain *w = probe.open();
        auto *list = w->editor().commandList();
        list->setLines({QStringLiteral("#1P1520#2P1480T1000"), QStringLiteral("#Delay=5")});
        QVERIFY(w->windowTitle().startsWith(u'*'));

        // The command-file filter gives a name without extension ".txt".
        trigger(w, FeatureHost::MenuEntry::SaveAs);
        QFileDialog *dialog = waitForDialog(w, "SaveDialogXml");
        QVERIFY(dialog);
        // What the filter box does when the user picks the command file.
        const QString txtFilter = dialog->nameFilters().at(1);
        dialog->selectNameFilter(txtFilter);
        emit dialog->filterSelected(txtFilter);
        dialog->selectFile(probe.dir.filePath(QStringLiteral("walk")));
        static_cast<QDialog *>(dialog)->accept(); // as its Save button does
        QFile txt(probe.dir.filePath(QStringLiteral("walk.txt")));
        QTRY_VERIFY(txt.exists());
        QVERIFY(txt.open(QIODevice::ReadOnly));
        QCOMPARE(txt.readAll(), QByteArray("#1P1520#2P1480T1000\r\n#Delay=5\r\n"));
        QCOMPARE(w->windowTitle(), txt.fileName() + " - KORVAND V" KORVAND_VERSION);

        // Save As an action file, then the same list on a robot whose channel 1 sits
        // 100 lower. The dialog offers the current command file in its own kind.
        trigger(w, FeatureHost::MenuEntry::SaveAs);
        dialog = waitForDialog(w, "SaveDialogXml");
        QVERIFY(dialog);
        QCOMPARE(dialog->selectedNameFilter(), txtFilter);
        const QString kvxFilter = dialog->nameFilters().at(0);
        dialog->selectNameFilter(kvxFilter);
        emit dialog->filterSelected(kvxFilter);
        dialog->selectFile(probe.dir.filePath(QStringLiteral("walk")));
        static_cast<QDialog *>(dialog)->accept(); // as its Save button does
        QTRY_VERIFY(QFile::exists(probe.dir.filePath(QStringLiteral("walk.kvx"))));
        w->panel().panel()->servo(1)->SetServoCK(1400);
        w->panel().panel()->panelMenu()->findChild<QAction *>(QStringLiteral("MenuItem11"))->trigger();
        QTRY_COMPARE(linesOf(w).value(0), QStringLiteral("#1P1420#2P1480T1000"));
        QVERIFY(!TMsgFrame::CurrentMsgFrame()); // nothing was edited: nothing to ask
    }

    void editedListAsksBeforeClose()
    {
        WindowProbe probe;
        const QString file = probe.dir.filePath(QStringLiteral("pose.kvx"));
        QVERIFY(QFile::copy(kFixture, file));
        Tmain *w = probe.open({file});
        auto *list = w->editor().commandList();
        list->appendLine(QStringLiteral("#1P1600T500"));
        const QStringList edited = list->lines();
        QCOMPARE(w->windowTitle(), u'*' + file + " - KORVAND V" KORVAND_VERSION);

        // Cancel keeps everything.
        trigger(w, FeatureHost::MenuEntry::Close);
        TMsgFrame *box = waitForBox();
        QVERIFY(box);
        QVERIFY(box->Msg().contains(file));
        QCOMPARE(box->button(TMsgDlgBtn::mbNo)->text(), QStringLiteral("Discard"));
        answer(TMsgDlgBtn::mbCancel);
        QCOMPARE(list->lines(), edited);
        QVERIFY(w->windowTitle().startsWith(u'*'));

        // Save writes the file, then the list goes.
        trigger(w, FeatureHost::MenuEntry::Close);
        answer(TMsgDlgBtn::mbYes);
        QTRY_VERIFY(list->lines().isEmpty());
        QCOMPARE(w->windowTitle(), QStringLiteral("KORVAND V" KORVAND_VERSION));
        QVERIFY(w->editor().files().OpenConfig(file, true));
        QCOMPARE(list->lines().last(), QStringLiteral("#1P1600T500"));

        // Discard drops the edit; a saved list closes without a question.
        list->appendLine(QStringLiteral("#Delay=9"));
        trigger(w, FeatureHost::MenuEntry::Close);
        answer(TMsgDlgBtn::mbNo);
        QTRY_VERIFY(list->lines().isEmpty());
        QVERIFY(w->editor().files().OpenConfig(file, true));
        QCOMPARE(list->lines().last(), QStringLiteral("#1P1600T500"));
        trigger(w, FeatureHost::MenuEntry::Close);
        QVERIFY(list->lines().isEmpty());
        QVERIFY(!TMsgFrame::CurrentMsgFrame());
    }

    void closeBoxAsksButATerminationSignalDoesNot()
    {
        WindowProbe probe;
        Tmain *w = probe.open();
        QSignalSpy closed(w, &Tmain::closed);
        w->editor().commandList()->appendLine(QStringLiteral("#1P1600T500"));

        w->close();
        answer(TMsgDlgBtn::mbCancel);
        QVERIFY(w->isVisible());
        QCOMPARE(closed.count(), 0);

        // A second click while the question is up asks once.
        w->close();
        w->close();
        QVERIFY(waitForBox());
        answer(TMsgDlgBtn::mbNo);
        QTRY_COMPARE(closed.count(), 1);
        QVERIFY(!TMsgFrame::CurrentMsgFrame());

        Tmain *again = probe.open();
        QSignalSpy closedAgain(again, &Tmain::closed);
        again->editor().commandList()->appendLine(QStringLiteral("#1P1600T500"));
        again->closeWithoutAsking();
        QCOMPARE(closedAgain.count(), 1);
        QVERIFY(!TMsgFrame::CurrentMsgFrame());
    }

    void saveThatFailsKeepsTheListAndTheAction()
    {
        WindowProbe probe;
        Tmain *w = probe.open();
        auto *list = w->editor().commandList();
        list->appendLine(QStringLiteral("#1P1600T500"));
        // A folder where the file would go: the write fails and the list stays.
        const QString target = probe.dir.filePath(QStringLiteral("taken.kvx"));
        QVERIFY(QDir().mkpath(target));
        QVERIFY(!w->editor().files().SaveConfig(target));
        answer(TMsgDlgBtn::mbOK);
        QVERIFY(w->windowTitle().startsWith(u'*'));
        QVERIFY(w->editor().files().FFileName().isEmpty());

        // Closing: Save asks for a name; cancelling that dialog cancels the close.
        trigger(w, FeatureHost::MenuEntry::Close);
        answer(TMsgDlgBtn::mbYes);
        QFileDialog *dialog = waitForDialog(w, "SaveDialogXml");
        QVERIFY(dialog);
        dialog->reject();
        QTRY_VERIFY(!w->findChild<QFileDialog *>(QStringLiteral("SaveDialogXml")));
        QCOMPARE(list->count(), 1);
    }
};

QTEST_MAIN(TestE2eFiles)
#include "tst_e2e_files.moc"
