// The command list's undo history: every kind of change of the rows, steps of several
// changes, the unsaved mark, and the limits that keep a long history small.
#include "editor/actiondocument.h"
#include "editor/commandlistmodel.h"
#include "ui/texttable.h"

#include <QSignalSpy>
#include <QTest>

#include <functional>

using Edit = CommandListHistory::Edit;
using Change = std::function<void(CommandListModel &)>;
Q_DECLARE_METATYPE(Change)

class TestListHistory final : public QObject
{
    Q_OBJECT

    static QStringList rows(int n, const QString &prefix = QStringLiteral("L"))
    {
        QStringList out;
        for (int i = 1; i <= n; ++i)
            out << prefix + QString::number(i);
        return out;
    }

    // A model whose history is on, with rows that were there before any step.
    static void fill(CommandListModel &m, const QStringList &lines)
    {
        m.setLines(lines);
        m.history().setEnabled(true);
    }

private slots:
    void undoAndRedoEveryChange_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<int>("steps");

        const auto row = [](const char *name, Change c, QStringList after, int steps = 1) {
            QTest::newRow(name) << c << after << steps;
        };
        row("append", [](CommandListModel &m) { m.appendLine(QStringLiteral("X"), Edit::Add); },
            {"L1", "L2", "L3", "L4", "X"});
        row("insert after the selected", [](CommandListModel &m) { m.InsertLine(1, QStringLiteral("X")); },
            {"L1", "L2", "X", "L3", "L4"});
        row("set a line", [](CommandListModel &m) { m.setLine(2, QStringLiteral("X"), Edit::Change); },
            {"L1", "L2", "X", "L4"});
        row("delete the first", [](CommandListModel &m) { m.deleteRow(0); }, {"L2", "L3", "L4"});
        row("clear", [](CommandListModel &m) { m.clear(); }, {});
        row("one line differs in a new list",
            [](CommandListModel &m) {
                m.setLines({"L1", "X", "L3", "L4"}, Edit::TextEditor);
            },
            {"L1", "X", "L3", "L4"});
        row("scattered rows rewritten where they stand",
            [](CommandListModel &m) {
                m.setLines({"X", "L2", "L3", "Y"}, Edit::ConvertToRelative);
            },
            {"X", "L2", "L3", "Y"});
        row("rows dropped and added in the middle",
            [](CommandListModel &m) {
                m.setLines({"L1", "X", "Y", "Z", "L4"}, Edit::TextEditor);
            },
            {"L1", "X", "Y", "Z", "L4"});
        row("another list", [](CommandListModel &m) { m.setLines({"A", "B"}, Edit::Open); }, {"A", "B"});
        // Nothing changed, nothing to undo.
        row(
            "the same list again", [](CommandListModel &m) { m.setLines(rows(4), Edit::LoadToList); },
            rows(4), 0);
        row(
            "a line set to itself",
            [](CommandListModel &m) { m.setLine(0, QStringLiteral("L1"), Edit::Replace); }, rows(4), 0);
    }
    void undoAndRedoEveryChange()
    {
        QFETCH(Change, change);
        QFETCH(QStringList, after);
        QFETCH(int, steps);
        CommandListModel m;
        fill(m, rows(4));

        // Views follow by the model's signals: whatever is undone must show.
        QSignalSpy resets(&m, &QAbstractItemModel::modelReset);
        QSignalSpy inserted(&m, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&m, &QAbstractItemModel::rowsRemoved);
        QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
        const auto signalled = [&] {
            return resets.count() + inserted.count() + removed.count() + changed.count();
        };
        change(m);
        QCOMPARE(m.lines(), after);
        QCOMPARE(m.history().steps(), steps);
        if (steps == 0)
            return;
        int before = signalled();
        m.history().undo();
        QCOMPARE(m.lines(), rows(4));
        QVERIFY(signalled() > before);
        before = signalled();
        m.history().redo();
        QCOMPARE(m.lines(), after);
        QVERIFY(signalled() > before);
        m.history().undo();
        QCOMPARE(m.lines(), rows(4));
    }

    // An open is one step, named as such: its rows and the file the list came from.
    void openIsOneStepWithItsFile()
    {
        CommandListModel m;
        fill(m, {});
        ActionDocument doc(QStringLiteral("K"));
        doc.trackEdits(&m);
        m.appendLine(QStringLiteral("draft"), Edit::Add);
        QVERIFY(doc.isModified());
        {
            const CommandListHistory::Group step(m.history(), Edit::Open);
            m.setLines({"A", "B"}, Edit::Open);
            doc.opened(QStringLiteral("/w/a.kvx"));
        }
        QCOMPARE(m.history().steps(), 2);
        QCOMPARE(m.history().undoEdit(), Edit::Open);
        QVERIFY(!doc.isModified());

        m.history().undo();
        QCOMPARE(m.lines(), QStringList{"draft"});
        QCOMPARE(doc.FFileName(), QString());
        QVERIFY(doc.isModified()); // the draft was never saved
        QCOMPARE(doc.caption(), QStringLiteral("*K"));
        QCOMPARE(m.history().redoEdit(), Edit::Open);

        m.history().redo();
        QCOMPARE(m.lines(), (QStringList{"A", "B"}));
        QCOMPARE(doc.FFileName(), QStringLiteral("/w/a.kvx"));
        QVERIFY(!doc.isModified());

        // Close: emptied, no file; undo brings both back, unmarked.
        {
            const CommandListHistory::Group step(m.history(), Edit::Close);
            m.clear(Edit::Close);
            doc.closed();
        }
        QCOMPARE(m.history().undoEdit(), Edit::Close);
        m.history().undo();
        QCOMPARE(m.lines(), (QStringList{"A", "B"}));
        QCOMPARE(doc.caption(), QStringLiteral("/w/a.kvx - K"));
    }

    // The mark is set while the rows differ from the file's; undoing or redoing back to
    // the saved rows clears it.
    void unsavedMarkFollowsTheHistory()
    {
        CommandListModel m;
        fill(m, {});
        ActionDocument doc(QStringLiteral("K"));
        doc.trackEdits(&m);
        {
            const CommandListHistory::Group step(m.history(), Edit::Open);
            m.setLines({"A", "B"}, Edit::Open);
            doc.opened(QStringLiteral("/w/a.kvx"));
        }
        m.setLine(0, QStringLiteral("A2"), Edit::Change);
        QVERIFY(doc.isModified());
        m.history().undo();
        QVERIFY(!doc.isModified());
        m.history().redo();
        QVERIFY(doc.isModified());

        doc.saved(QStringLiteral("/w/a.kvx")); // the file holds A2, B now
        QVERIFY(!doc.isModified());
        m.history().undo();
        QVERIFY(doc.isModified());
        m.history().undo(); // before the open: the empty, untitled list
        QCOMPARE(doc.FFileName(), QString());
        QVERIFY(!doc.isModified());
        // Opening again gives the rows as they were read, which are no longer the file's.
        m.history().redo();
        QCOMPARE(m.lines(), (QStringList{"A", "B"}));
        QVERIFY(doc.isModified());
        m.history().redo();
        QVERIFY(!doc.isModified());
    }

    void keepsAtMostAHundredSteps()
    {
        CommandListModel m;
        fill(m, {});
        for (int i = 0; i < 150; ++i)
            m.appendLine(QString::number(i), Edit::Add);
        QCOMPARE(m.history().steps(), CommandListHistory::kStepLimit);
        while (m.history().canUndo())
            m.history().undo();
        QCOMPARE(m.count(), 50);
        QCOMPARE(m.line(49), QStringLiteral("49"));
    }

    // Whole lists replaced: beyond the budget the oldest steps go, and the ones kept
    // still undo to exactly the lists they replaced.
    void dropsTheOldestStepsBeyondTheBudget()
    {
        // Made anew each time, so that no row's text is shared with the test.
        const auto list = [](int i) {
            return i == 0 ? rows(1000, QStringLiteral("start "))
                          : rows(1000, QStringLiteral("list %1 row ").arg(i));
        };
        CommandListModel m;
        fill(m, list(0));
        m.history().setByteBudget(300'000);
        for (int i = 1; i <= 6; ++i) {
            m.setLines(list(i), Edit::Open);
            QVERIFY(m.history().bytes() <= 300'000 || m.history().steps() == 1);
        }
        const int kept = m.history().steps();
        QVERIFY2(kept >= 2 && kept < 6, QByteArray::number(kept));
        for (int i = 1; i <= kept; ++i) {
            m.history().undo();
            QCOMPARE(m.lines(), list(6 - i));
        }
        QVERIFY(!m.history().canUndo());
        while (m.history().canRedo())
            m.history().redo();
        QCOMPARE(m.lines(), list(6));
    }

    // Every edit's name and the entries' texts have their rows in all three languages.
    void textsExist()
    {
        for (const char *caption : {"Tmain.MenuUndo.Text", "Tmain.MenuRedo.Text"}) {
            const QString row = TextTable::builtIn().raw(TextTable::kOther, QString::fromLatin1(caption));
            for (const char *language : {"zh-CN", "zh-TW", "English"})
                QVERIFY2(!TextTable::PickLangText(row, QString::fromLatin1(language)).isEmpty(), caption);
        }
        QStringList keys{"Tmain.UndoEdit", "Tmain.RedoEdit", "Tmain.UndoWhilePlaying"};
        for (int e = int(Edit::Other); e <= int(Edit::ConvertToRelative); ++e)
            keys << CommandListHistory::editKey(Edit(e));
        QCOMPARE(QSet<QString>(keys.begin(), keys.end()).size(), keys.size());
        for (const QString &key : std::as_const(keys)) {
            for (const char *language : {"zh-CN", "zh-TW", "English"}) {
                const QString text = TextTable::builtIn().LangString(key, QString::fromLatin1(language));
                QVERIFY2(!text.isEmpty() && text != key,
                         qPrintable(key + u' ' + QLatin1StringView(language)));
                QCOMPARE(text.contains(QStringLiteral("%1")), key.endsWith(QStringLiteral("Edit")));
            }
        }
    }

    // A shown-only list (the board file's content) keeps nothing.
    void offUntilTurnedOn()
    {
        CommandListModel m;
        m.setLines(rows(3));
        m.appendLine(QStringLiteral("X"));
        QCOMPARE(m.history().steps(), 0);
    }
};

QTEST_GUILESS_MAIN(TestListHistory)
#include "tst_listhistory.moc"
