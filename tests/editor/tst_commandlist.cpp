// The command list's rows and selection rules.
#include "editor/commandlistmodel.h"

#include <QColor>
#include <QRandomGenerator>
#include <QTest>

// Drives CommandListModel through inserts, deletes, whole-list replacements and undo, and compares
// what it then holds with lists written out in the test or marks worked out afresh. Insert and
// delete are table-driven: Qt Test runs each method once for every row its _data partner adds.
// Rows are zero-based throughout, while the numbers shown in the ident column start at one. The
// last test mixes edits with partial reads, so that a mark or note kept from before an edit shows
// up as a wrong colour.
class TestCommandList final : public QObject
{
    Q_OBJECT

    static QStringList rows(int n)
    {
        // Texts count from one, so rows(3) gives L1, L2, L3 and the text at row r is L(r+1).
        // rows(0) gives an empty list.
        QStringList out;
        for (int i = 1; i <= n; ++i)
            out << QStringLiteral("L%1").arg(i);
        return out;
    }

private slots:
    void insertLine_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("selected");
        // InsertLine must return the row where the new line ended up: with row 2 of five selected,
        // X lands at row 3, between L3 and L4.
        QTest::addColumn<int>("newRow");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("after the selected third of five")
            << 5 << 2 << 3 << QStringList{"L1", "L2", "L3", "X", "L4", "L5"};
        QTest::newRow("empty list") << 0 << -1 << 0 << QStringList{"X"};
        QTest::newRow("nothing selected appends") << 3 << -1 << 3 << QStringList{"L1", "L2", "L3", "X"};
        QTest::newRow("after the last") << 2 << 1 << 2 << QStringList{"L1", "L2", "X"};
        // Row 7 does not exist in a list of two, so it counts as no selection: X goes to the end,
        // at row 2.
        QTest::newRow("stale selection appends") << 2 << 7 << 2 << QStringList{"L1", "L2", "X"};
    }
    void insertLine()
    {
        QFETCH(int, count);
        QFETCH(int, selected);
        QFETCH(int, newRow);
        QFETCH(QStringList, after);
        CommandListModel m;
        m.setLines(rows(count));
        QCOMPARE(m.InsertLine(selected, QStringLiteral("X")), newRow);
        QCOMPARE(m.lines(), after);
        // Idents come from the position, not the text, so the rows below the new one must move up
        // by one. The number is padded to two digits: row 0 shows 01.
        for (int r = 0; r < m.count(); ++r)
            QCOMPARE(m.data(m.index(r, CommandListModel::ColumnIdent)).toString(),
                     QStringLiteral("%1").arg(r + 1, 2, 10, QLatin1Char('0')));
    }

    void deleteRow_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("row");
        // What deleteRow returns, the row to select next. Deleting row 2 of three gives 1, the new
        // last row; deleting row 0 gives 0, where L2 now stands; an emptied list gives -1.
        QTest::addColumn<int>("select");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("last of three") << 3 << 2 << 1 << QStringList{"L1", "L2"};
        QTest::newRow("first of three") << 3 << 0 << 0 << QStringList{"L2", "L3"};
        QTest::newRow("only row") << 1 << 0 << -1 << QStringList{};
        // Row -1 must leave the list as it is and give -1 back.
        QTest::newRow("no selection") << 2 << -1 << -1 << QStringList{"L1", "L2"};
    }
    void deleteRow()
    {
        QFETCH(int, count);
        QFETCH(int, row);
        QFETCH(int, select);
        QFETCH(QStringList, after);
        CommandListModel m;
        m.setLines(rows(count));
        QCOMPARE(m.deleteRow(row), select);
        QCOMPARE(m.lines(), after);
    }

    void numbersFollowPositions()
    {
        CommandListModel m;
        // Enough rows to pass 99: two digits are a minimum width, so row 99 shows 100 in full.
        // With the added line there are 121 rows, the last at index 120, where L120 has moved from
        // 119.
        m.setLines(rows(120));
        m.insertLine(0, QStringLiteral("top"));
        QCOMPARE(m.data(m.index(0, 0)).toString(), QStringLiteral("01"));
        QCOMPARE(m.data(m.index(99, 0)).toString(), QStringLiteral("100"));
        QCOMPARE(m.data(m.index(120, 1)).toString(), QStringLiteral("L120"));
        QVERIFY(!m.data(m.index(121, 1)).isValid());
    }

    // The marks and notes the list keeps per row always equal the ones read afresh, over
    // random edits of every kind; a mark reads the row before it, so an edit also
    // changes the mark of the row after it.
    void keptMarksFollowEdits()
    {
        // Marked: a row that repeats the row before it. Noted: a row ending in 7.
        const auto mark = [](const QString &line, const QString &previous) {
            return line == previous ? QStringLiteral("same") : QString();
        };
        const auto note = [](const QString &line) { return line.endsWith(u'7') ? QStringLiteral("seven") : QString(); };
        // The mark wins over the note: an R7 below another R7 gets the mark's colour, not the
        // note's. Row 0 is compared with an empty string, so it is never marked. A row with
        // neither expects an invalid QColor, which is also what an empty QVariant converts to.
        const auto expected = [&](const QStringList &lines, int row) {
            if (!mark(lines[row], row > 0 ? lines[row - 1] : QString()).isEmpty())
                return QColor(0xFF, 0xE3, 0xE3);
            return note(lines[row]).isEmpty() ? QColor() : QColor(0xFF, 0xF1, 0xC8);
        };
        // A fixed seed repeats the same edits on each run, so a failure can be reproduced.
        QRandomGenerator random(7);
        // Only R5 to R8 can come up, so neighbours often repeat and R7 often brings a note.
        const auto line = [&] { return QStringLiteral("R%1").arg(random.bounded(4) + 5); };
        CommandListModel m;
        QStringList start;
        for (int i = 0; i < 60; ++i)
            start << line();
        m.setLines(start);
        m.setRowMark(mark);
        m.setRowNote(note);
        // Turned on after the first setLines, so undo cannot take the 60 starting rows away.
        m.history().setEnabled(true);
        for (int step = 0; step < 300; ++step) {
            const int row = m.count() ? random.bounded(m.count()) : 0;
            switch (random.bounded(5)) {
            case 0:
                m.insertLine(random.bounded(m.count() + 1), line());
                break;
            case 1:
                m.setLine(row, line());
                break;
            case 2:
                m.removeLine(row);
                break;
            case 3: { // scattered rows rewritten in place
                QStringList next = m.lines();
                // One to three rewrites. They may hit the same row twice or draw the text already
                // there, so setLines can also get a list with fewer changes or none.
                for (int i = random.bounded(1, 4); i > 0 && !next.isEmpty(); --i)
                    next[random.bounded(int(next.size()))] = line();
                m.setLines(next);
                break;
            }
            default:
                m.history().undo();
                break;
            }
            // Reading some rows first leaves others unread until later.
            for (int i = 0; i < 5 && m.count() > 0; ++i) {
                const int r = random.bounded(m.count());
                // With R5, R5 the second row is marked; once the first becomes R6 that mark must
                // be gone, though the second row itself was not touched.
                QCOMPARE(m.data(m.index(r, CommandListModel::ColumnCmd), Qt::BackgroundRole).value<QColor>(),
                         expected(m.lines(), r));
            }
        }
        for (int r = 0; r < m.count(); ++r) {
            QCOMPARE(m.data(m.index(r, CommandListModel::ColumnCmd), Qt::BackgroundRole).value<QColor>(),
                     expected(m.lines(), r));
            // Mark and note are also asked for directly, since the colour alone cannot show a
            // wrong note on a row whose mark hides it.
            QCOMPARE(m.marked(r), !mark(m.lines()[r], r > 0 ? m.lines()[r - 1] : QString()).isEmpty());
            QCOMPARE(m.rowNote(r), note(m.lines()[r]));
        }
    }
};

// No application object is made: the tests call the model directly and wait for no events.
QTEST_APPLESS_MAIN(TestCommandList)
#include "tst_commandlist.moc"
