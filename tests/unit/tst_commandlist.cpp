// The command list's rows and selection rules, the digit key filter, and the two
// replies that move the panel.
#include "editor/commandlistmodel.h"
#include "link/corebranches.h"
#include "link/panelbranches.h"
#include "link/receivedispatcher.h"
#include "ui/digitkeyfilter.h"

#include <QTest>

// The model tests start from the numbered lines that rows() makes and compare the whole list after
// one change. The dispatcher tests feed text in pieces through tick() and record, inside the
// callbacks, what was delivered and whether sending was held back at that moment.
class TestCommandList final : public QObject
{
    Q_OBJECT

    static QStringList rows(int n)
    {
        // rows(3) gives L1, L2, L3; rows(0) skips the loop and gives an empty list.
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
        QTest::addColumn<int>("newRow");
        QTest::addColumn<QStringList>("after");
        // The new line goes below the selected one and its row is returned: selected row 2 of five
        // puts X at row 3 and moves L4 and L5 down.
        QTest::newRow("after the selected third of five")
            << 5 << 2 << 3 << QStringList{"L1", "L2", "L3", "X", "L4", "L5"};
        QTest::newRow("empty list") << 0 << -1 << 0 << QStringList{"X"};
        QTest::newRow("nothing selected appends") << 3 << -1 << 3 << QStringList{"L1", "L2", "L3", "X"};
        QTest::newRow("after the last") << 2 << 1 << 2 << QStringList{"L1", "L2", "X"};
        // A row past the end is treated like no selection: 7 in a list of two appends X at row 2.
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
        // The number column is the row plus one, padded to two digits, so row 0 shows 01. All rows
        // are checked because an insertion renumbers those below it.
        for (int r = 0; r < m.count(); ++r)
            QCOMPARE(m.data(m.index(r, CommandListModel::ColumnIdent)).toString(),
                     QStringLiteral("%1").arg(r + 1, 2, 10, QLatin1Char('0')));
    }

    void deleteRow_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("select");
        QTest::addColumn<QStringList>("after");
        // The result is the row to select next. Deleting row 2 of three leaves rows 0 and 1, so
        // the selection moves up to 1; deleting row 0 keeps it at 0, on the line that moved up.
        QTest::newRow("last of three") << 3 << 2 << 1 << QStringList{"L1", "L2"};
        QTest::newRow("first of three") << 3 << 0 << 0 << QStringList{"L2", "L3"};
        // -1 means nothing to select, either because the list became empty or because no row was
        // given, in which case the lines stay as they were.
        QTest::newRow("only row") << 1 << 0 << -1 << QStringList{};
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
        m.setLines(rows(120));
        m.insertLine(0, QStringLiteral("top"));
        QCOMPARE(m.data(m.index(0, 0)).toString(), QStringLiteral("01"));
        // Two digits are a minimum width, not a limit: row 99 shows 100 in full.
        QCOMPARE(m.data(m.index(99, 0)).toString(), QStringLiteral("100"));
        // The added line makes 121 rows, 0 to 120, which pushes L120 from row 119 to row 120. Row
        // 121 is the first past the end and yields an invalid value.
        QCOMPARE(m.data(m.index(120, 1)).toString(), QStringLiteral("L120"));
        QVERIFY(!m.data(m.index(121, 1)).isValid());
    }

    // The same rows stand in tests/ui/tst_digitkeys.cpp, so a change to the filter's rule has to
    // be made in both tables.
    void digitKeys_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("passes");
        QTest::newRow("digit") << QStringLiteral("7") << true;
        QTest::newRow("arabic-indic digit") << QStringLiteral("\u0663") << true;
        QTest::newRow("roman numeral") << QStringLiteral("\u216B") << true;
        QTest::newRow("vulgar fraction") << QStringLiteral("\u00BD") << true;
        QTest::newRow("backspace") << QStringLiteral("\b") << true;
        QTest::newRow("paste shortcut") << QStringLiteral("\x16") << true;
        QTest::newRow("no character (arrow)") << QString() << true;
        QTest::newRow("letter") << QStringLiteral("a") << false;
        QTest::newRow("minus") << QStringLiteral("-") << false;
        QTest::newRow("blank") << QStringLiteral(" ") << false;
        QTest::newRow("fullwidth letter") << QStringLiteral("\uFF21") << false;
    }
    void digitKeys()
    {
        QFETCH(QString, text);
        QFETCH(bool, passes);
        QCOMPARE(DigitKeyFilter::passes(text), passes);
    }

    void referencesWaitForTheLineEndAndHoldSendingBack()
    {
        // The callbacks refer to applied, quiet and this dispatcher. The two lists are destroyed
        // before it, so the callbacks may run during tick() but not while the dispatcher is being
        // destroyed.
        ReceiveDispatcher d;
        QStringList applied;
        QList<bool> quiet;
        d.addBranch(std::make_unique<ReferenceReadBranch>([](const QString &) {},
                                                          [&](const QString &rest) {
                                                              applied << rest;
                                                              quiet << d.state().donotsend;
                                                          }));
        d.addBranch(std::make_unique<LineEndBranch>());
        // The reply is cut in the middle of a number: 17 here and 00 in the next piece form 1700.
        // Acting before the line end would apply a wrong position, so the text stays in usbrxdata.
        d.tick(QStringLiteral("#CK#1P1500#2P17"));
        QVERIFY(applied.isEmpty());
        QCOMPARE(d.state().usbrxdata, QStringLiteral("#CK#1P1500#2P17"));
        d.tick(QStringLiteral("00T1000\r\n"));
        // The callback gets the joined text after #CK, with its line end still attached.
        QCOMPARE(applied, QStringList{QStringLiteral("#1P1500#2P1700T1000\r\n")});
        QCOMPARE(quiet, QList<bool>{true});
        // The flag was true inside the callback and is cleared by the time tick() returns, as the
        // buffer is emptied.
        QVERIFY(!d.state().donotsend);
        QVERIFY(d.state().usbrxdata.isEmpty());
    }

    void positionsFireOnTheMarker()
    {
        ReceiveDispatcher d;
        QStringList applied;
        QList<bool> quiet;
        d.addBranch(std::make_unique<PositionsReadBranch>([&](const QString &text) {
            applied << text;
            quiet << d.state().donotsend;
        }));
        d.addBranch(std::make_unique<LineEndBranch>());
        // PWMR triggers the callback without a line end, and the whole buffer is passed on,
        // including the x before the marker.
        d.tick(QStringLiteral("xPWMR#1P1234"));
        QCOMPARE(applied, QStringList{QStringLiteral("xPWMR#1P1234")});
        QCOMPARE(quiet, QList<bool>{true});
        QVERIFY(!d.state().donotsend);
        // The line end that follows is thrown away, not read as another reply.
        d.tick(QStringLiteral("#2P1000\r\n"));
        // Still one entry: the second piece did not reach the callback, though it looks like a
        // position.
        QCOMPARE(applied.size(), 1);
        QVERIFY(d.state().usbrxdata.isEmpty());
    }
};

QTEST_MAIN(TestCommandList)
#include "tst_commandlist.moc"
