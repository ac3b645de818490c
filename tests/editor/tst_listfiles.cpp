// The command list's files in the real window: what Save does after a relative import,
// where the file dialogs start, what they offer and in which language, and the caption
// around the debug monitor.
#include "e2e/windowprobe.h"

#include "editor/actiondocument.h"
#include "editor/commandlistmodel.h"
#include "editor/listfiles.h"
#include "link/tdebugform.h"
#include "ui/listgrid.h"
#include "ui/tmsgframe.h"

#include <QDir>
#include <QFileDialog>
#include <QTest>

namespace {

QStringList linesOf(Tmain *w)
{
    return w->editor().commandList()->lines();
}

// The dialog of that name once it shows; one answered before may linger hidden.
QFileDialog *shownDialog(Tmain *w, const char *name)
{
    QFileDialog *found = nullptr;
    const bool shown = QTest::qWaitFor([&] {
        for (QFileDialog *d : w->findChildren<QFileDialog *>(QString::fromLatin1(name)))
            if (d->isVisible())
                found = d;
        return found != nullptr;
    });
    return shown ? found : nullptr;
}

// Picks path in the dialog as the user would and presses its Open or Save button.
void choose(QFileDialog *dialog, const QString &path)
{
    QVERIFY(dialog);
    dialog->selectFile(path);
    static_cast<QDialog *>(dialog)->accept(); // as its Open or Save button does
}

bool write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void trigger(Tmain *w, FeatureHost::MenuEntry entry)
{
    QAction *a = w->menuEntry(entry);
    QVERIFY(a && a->isEnabled());
    a->trigger();
}

} // namespace

class TestListFiles final : public QObject
{
    Q_OBJECT

private slots:
    void init() { QTRY_VERIFY(!TMsgFrame::CurrentMsgFrame()); }

    // The relative import turns "#1P+100" into "#1P1600": the list is then no longer
    // what the file holds, and Save must ask for a name rather than replace the file.
    void relativeImportIsNeverSavedOverItsFile()
    {
        WindowProbe probe;
        Tmain *w = probe.open();
        const QString relative = probe.dir.filePath(QStringLiteral("steps.txt"));
        QVERIFY(write(relative, "#1P+100T1000\r\n"));

        probe.child<QAction>("Menuinputtxtxd")->trigger();
        choose(shownDialog(w, "OpenDialogtxt"), relative);
        QTRY_COMPARE(linesOf(w), QStringList{QStringLiteral("#1P1600T1000")});
        QVERIFY(w->editor().files().FFileName().isEmpty());
        QCOMPARE(w->windowTitle(), u'*' + w->editor().files().document().maincaption());

        trigger(w, FeatureHost::MenuEntry::Save);
        QFileDialog *dialog = shownDialog(w, "SaveDialogXml");
        QVERIFY(dialog);
        dialog->reject();
        QCOMPARE(contents(relative), QByteArray("#1P+100T1000\r\n"));

        // Closing asks, as for any unsaved list.
        trigger(w, FeatureHost::MenuEntry::Close);
        QTRY_VERIFY(TMsgFrame::CurrentMsgFrame() && !TMsgFrame::CurrentMsgFrame()->isClosing());
        TMsgFrame::CurrentMsgFrame()->button(TMsgDlgBtn::mbCancel)->click();
        QTRY_VERIFY(!TMsgFrame::CurrentMsgFrame());
        QCOMPARE(linesOf(w).size(), 1);
    }

    void dialogTextsFollowTheLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("saveFilters");
        QTest::addColumn<QString>("openFilter");
        QTest::addColumn<QString>("saveTitle");
        QTest::newRow("zh-CN") << "zh-CN" << QStringList{"配置文件 (*.kvx)", "原命令文件 (*.txt)"}
                               << "配置文件和原始文件 (*.kvx *.txt)" << "另存为";
        QTest::newRow("zh-TW") << "zh-TW" << QStringList{"配置檔案 (*.kvx)", "原指令檔案 (*.txt)"}
                               << "配置檔案和原始檔案 (*.kvx *.txt)" << "另存新檔";
        QTest::newRow("English") << "English" << QStringList{"Action files (*.kvx)", "Command files (*.txt)"}
                                 << "Action and command files (*.kvx *.txt)" << "Save As";
    }

    // The window is switched to the language after it started in another one.
    void dialogTextsFollowTheLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, saveFilters);
        WindowProbe probe(language == QLatin1String("English") ? "[Config]\nLang=zh-CN\n"
                                                               : "[Config]\nLang=English\n");
        Tmain *w = probe.open();
        if (language == QLatin1String("zh-CN"))
            w->MenuChineseCNClick();
        else if (language == QLatin1String("zh-TW"))
            w->MenuChineseTWClick();
        else
            w->MenuEnglishClick();

        trigger(w, FeatureHost::MenuEntry::SaveAs);
        QFileDialog *dialog = shownDialog(w, "SaveDialogXml");
        QVERIFY(dialog);
        QCOMPARE(dialog->nameFilters(), saveFilters);
        QTEST(dialog->windowTitle(), "saveTitle");
        dialog->reject();

        trigger(w, FeatureHost::MenuEntry::Open);
        dialog = shownDialog(w, "OpenDialogXml");
        QVERIFY(dialog);
        QTEST(dialog->nameFilters().value(0), "openFilter");
        dialog->reject();

        probe.child<QAction>("Menuinputtxtwz")->trigger();
        dialog = shownDialog(w, "OpenDialogtxt");
        QVERIFY(dialog);
        QCOMPARE(dialog->nameFilters(), QStringList{saveFilters.at(1)});
        QCOMPARE(dialog->windowTitle(), probe.child<QAction>("Menuinputtxtwz")->text());
        dialog->reject();
    }

    // Every file dialog starts in the folder used last, across runs; Save As offers
    // the current file with the filter of its kind, or an action file for a new list.
    void dialogsStartWhereTheUserWasLast()
    {
        WindowProbe probe;
        const QString moves = QDir(probe.dir.path()).absoluteFilePath(QStringLiteral("moves"));
        QVERIFY(QDir().mkpath(moves));
        const QString steps = moves + QStringLiteral("/steps.txt");
        QVERIFY(write(steps, "#1P1500T100\r\n"));
        Tmain *w = probe.open();

        trigger(w, FeatureHost::MenuEntry::Open);
        choose(shownDialog(w, "OpenDialogXml"), steps);
        QTRY_COMPARE(linesOf(w), QStringList{QStringLiteral("#1P1500T100")});
        QCOMPARE(probe.config(QStringLiteral("LastFolder")), moves);

        trigger(w, FeatureHost::MenuEntry::SaveAs);
        QFileDialog *dialog = shownDialog(w, "SaveDialogXml");
        QVERIFY(dialog);
        QCOMPARE(dialog->selectedFiles().value(0), steps);
        QCOMPARE(dialog->selectedNameFilter(), dialog->nameFilters().at(1));
        QCOMPARE(dialog->defaultSuffix(), QStringLiteral("txt"));
        dialog->reject();

        // The next run, with nothing open: the kept folder, and an action file.
        w = probe.open();
        probe.child<QAction>("Menuinputtxtxd")->trigger();
        dialog = shownDialog(w, "OpenDialogtxt");
        QVERIFY(dialog);
        QCOMPARE(dialog->directory().absolutePath(), moves);
        dialog->reject();
        w->editor().commandList()->setLines({QStringLiteral("#Delay=1")});
        trigger(w, FeatureHost::MenuEntry::SaveAs);
        dialog = shownDialog(w, "SaveDialogXml");
        QVERIFY(dialog);
        QCOMPARE(dialog->directory().absolutePath(), moves);
        QCOMPARE(dialog->selectedNameFilter(), dialog->nameFilters().at(0));
        QCOMPARE(dialog->defaultSuffix(), QStringLiteral("kvx"));
        dialog->reject();
    }

    // In debug mode a clicked row names itself in the caption; when the monitor closes
    // the caption names the file again, with its unsaved mark.
    void debugCaptionGoesWithTheMonitor()
    {
        WindowProbe probe;
        Tmain *w = probe.open();
        w->editor().commandList()->setLines({QStringLiteral("#Delay=1"), QStringLiteral("#Delay=2")});
        const QString caption = w->windowTitle();
        QVERIFY(caption.startsWith(u'*'));

        w->linkFeature().StatusBarDblClick();
        QVERIFY(w->Debugmode());
        w->editor().commandGrid()->selectRow(1);
        w->editor().GridCmdClick();
        QTRY_COMPARE(w->windowTitle(), QStringLiteral("2"));

        w->linkFeature().debugForm()->close();
        QVERIFY(!w->Debugmode());
        QCOMPARE(w->windowTitle(), caption);
    }
};

QTEST_MAIN(TestListFiles)
#include "tst_listfiles.moc"
