// The command list's text editor, on the real main window.
#include "e2e/windowprobe.h"

#include "editor/commandlistmodel.h"
#include "editor/memotext.h"
#include "editor/tsvformmemodata.h"
#include "ui/closecross.h"
#include "ui/listgrid.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>

// The tests open the editor as a user would, change the text in its memo and close it with the
// cross, then look at the list, its numbers and the selected row. Closing is the moment the text
// becomes the list, so checks on the list come after closeByCross().
class TestMemoData final : public QObject
{
    Q_OBJECT

    static QPointer<TsvFormMemoData> openByMenu(const WindowProbe &probe)
    {
        // The result is null when the request was refused. A QPointer is used because the editor
        // is destroyed some time after closing, and the pointer then turns null by itself.
        probe.child<QAction>("Menuedit")->trigger();
        return TsvFormMemoData::MemoDataFrame();
    }

    // The frame is dereferenced, so callers first make sure that it opened.
    static void closeByCross(TsvFormMemoData *frame)
    {
        QTest::mouseClick(frame->closeCross(), Qt::LeftButton);
    }

    // Reads the numbers as the model hands them to the grid, so padding is checked as text.
    static QStringList numbers(const CommandListModel *list)
    {
        QStringList out;
        for (int row = 0; row < list->count(); ++row)
            out << list->data(list->index(row, CommandListModel::ColumnIdent)).toString();
        return out;
    }

private slots:
    void init()
    {
        // Lets the editor of the previous test or data row finish going away, since the static
        // pointer is shared by them all.
        QTRY_VERIFY(!TsvFormMemoData::MemoDataFrame());
    }

    void closingUnchangedRebuildsTheSameList()
    {
        WindowProbe probe;
        Tmain *w = probe.open();
        const QStringList lines{QStringLiteral("#1P1500T1000"), QStringLiteral("#MP3=0001"),
                                QStringLiteral("  #Delay=5")};
        // The third line starts with blanks, so trimming during the rebuild would show.
        w->editor().commandList()->setLines(lines);
        w->editor().commandGrid()->selectRow(0);
        QVERIFY(probe.child<QAction>("Menuedit")->isEnabled());

        QPointer<TsvFormMemoData> frame = openByMenu(probe);
        QVERIFY(frame && frame->isVisible());
        QCOMPARE(frame->memo()->toPlainText(), lines.join(u'\n'));
        QCOMPARE(w->focusWidget(), frame->memo());
        // A second request keeps the open editor and its text.
        frame->memo()->appendPlainText(QStringLiteral("#2P900T10"));
        w->editor().GridCmdDblClick();
        QCOMPARE(TsvFormMemoData::MemoDataFrame(), frame.data());
        QVERIFY(frame->memo()->toPlainText().endsWith(QLatin1StringView("#2P900T10")));
        // It edits a copy until it closes.
        QCOMPARE(w->editor().commandList()->lines(), lines);

        // Takes out the line appended above, which would otherwise end up in the list on closing.
        frame->memo()->setPlainText(lines.join(u'\n'));
        closeByCross(frame);
        closeByCross(frame); // while it goes: nothing more
        QCOMPARE(w->editor().commandList()->lines(), lines);
        QCOMPARE(numbers(w->editor().commandList()), (QStringList{"01", "02", "03"}));
        // The rebuild selects the last row, here 2 of 0 to 2, although row 0 was selected before.
        QCOMPARE(w->editor().commandGrid()->selectedRow(), 2);
        QTRY_VERIFY(!frame);
    }

    void textBecomesTheList_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("rows");
        // A line goes when it holds nothing but blanks, tabs, carriage returns or control
        // characters such as \x01. Of the six lines here, only the two commands stay.
        QTest::newRow("blank lines and lines of blanks go")
            << "#1P1500T100\n\n   \n\t\r\n#2P1600T200\n \x01 \n"
            << QStringList{"#1P1500T100", "#2P1600T200"};
        QTest::newRow("leading and trailing blanks stay")
            << "  #1P1500T100\n#Delay=5  " << QStringList{"  #1P1500T100", "#Delay=5  "};
        QTest::newRow("pasted Windows line ends") << "a\r\nb\r\nc" << QStringList{"a", "b", "c"};
        QTest::newRow("emptied") << "" << QStringList{};
        QTest::newRow("only blanks") << "  \n\n \t" << QStringList{};
    }
    void textBecomesTheList()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, rows);
        // Checked on the raw string too, because QPlainTextEdit turns Windows line ends into plain
        // ones before the editor's text is read.
        QCOMPARE(MemoText::toLines(text), rows);

        WindowProbe probe;
        Tmain *w = probe.open();
        // These rows match none of the expected lists, so a list that was never rebuilt fails.
        w->editor().commandList()->setLines({QStringLiteral("#9P900T9"), QStringLiteral("#9P901T9")});
        QPointer<TsvFormMemoData> frame = openByMenu(probe);
        QVERIFY(frame);
        frame->memo()->setPlainText(text);
        closeByCross(frame);
        QCOMPARE(w->editor().commandList()->lines(), rows);
        // An emptied list gives 0 - 1 = -1, which means no row is selected.
        QCOMPARE(w->editor().commandGrid()->selectedRow(), int(rows.size()) - 1);
    }

    void notOpenedWhileTheListIsDownloaded()
    {
        WindowProbe probe;
        Tmain *w = probe.open();
        w->editor().commandList()->setLines({QStringLiteral("#1P1500T100")});
        w->editor().commandList()->setReadOnly(true);
        // The read-only list stands for a running download: no editor may appear, and a message
        // says why.
        QVERIFY(!openByMenu(probe));
        QCOMPARE(probe.toast(), w->LangString(QStringLiteral("Tmain.ListBusy")));
    }

    void pastedLinesAreNumbered()
    {
        WindowProbe probe;
        Tmain *w = probe.open();
        QStringList pasted;
        // 120 lines take the numbers past 99, where two digits no longer suffice.
        for (int i = 0; i < 120; ++i)
            pasted << QStringLiteral("#1P%1T20").arg(1000 + i);
        // A double click on the grid opens it as the menu does.
        QTest::mouseDClick(w->editor().commandGrid()->viewport(), Qt::LeftButton, {}, QPoint(30, 30));
        QPointer<TsvFormMemoData> frame = TsvFormMemoData::MemoDataFrame();
        QVERIFY(frame);
        // The closing line end leaves an empty last line in the editor, which must not become row
        // 121.
        QGuiApplication::clipboard()->setText(pasted.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
        frame->memo()->paste();
        closeByCross(frame);
        QCOMPARE(w->editor().commandList()->lines(), pasted);
        const QStringList n = numbers(w->editor().commandList());
        QCOMPARE(n.first(), QStringLiteral("01"));
        // Numbers are padded to at least two digits and grow when needed: index 98 shows "99",
        // index 119 shows "120".
        QCOMPARE(n.at(98), QStringLiteral("99"));
        QCOMPARE(n.last(), QStringLiteral("120"));
        QCOMPARE(w->editor().commandGrid()->selectedRow(), 119);
    }

    void panelFollowsTheWindow()
    {
        WindowProbe probe;
        Tmain *w = probe.open();
        // Computed from the window's actual size at each call, as the window may not take the size
        // asked for. At 1200 x 800 the panel is 1150 x 650.
        const auto expected = [w] { return QSize(w->width() - 50, w->height() - 150); };
        w->resize(1200, 800);
        QPointer<TsvFormMemoData> frame = openByMenu(probe);
        QVERIFY(frame);
        // Layout may follow the resize only after events are handled, so the size is awaited.
        QTRY_COMPARE(frame->dialogs()->size(), expected());
        const QSize large = frame->dialogs()->size();
        w->resize(700, 500); // the window keeps its own minimum size
        QTRY_VERIFY(w->width() < 1200 && w->height() < 800);
        QTRY_COMPARE(frame->dialogs()->size(), expected());
        QCOMPARE(frame->dialogs()->geometry().center(), frame->rect().center());
        // The memo must shrink with the panel and not run over its lower edge.
        QVERIFY(frame->memo()->geometry().bottom() < frame->dialogs()->height());
        w->resize(1200, 800);
        // Growing back must give the first size again, with no drift from the smaller one.
        QTRY_COMPARE(frame->dialogs()->size(), large);
        closeByCross(frame);
    }
};

QTEST_MAIN(TestMemoData)
#include "tst_memodata.moc"
