// The command list's rows and selection rules.
#include "editor/commandlistmodel.h"

#include <QTest>

class TestCommandList final : public QObject
{
    Q_OBJECT

    static QStringList rows(int n)
    {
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
        QTest::newRow("after the selected third of five")
            << 5 << 2 << 3 << QStringList{"L1", "L2", "L3", "X", "L4", "L5"};
        QTest::newRow("empty list") << 0 << -1 << 0 << QStringList{"X"};
        QTest::newRow("nothing selected appends") << 3 << -1 << 3 << QStringList{"L1", "L2", "L3", "X"};
        QTest::newRow("after the last") << 2 << 1 << 2 << QStringList{"L1", "L2", "X"};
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
        QTest::newRow("last of three") << 3 << 2 << 1 << QStringList{"L1", "L2"};
        QTest::newRow("first of three") << 3 << 0 << 0 << QStringList{"L2", "L3"};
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
        QCOMPARE(m.data(m.index(99, 0)).toString(), QStringLiteral("100"));
        QCOMPARE(m.data(m.index(120, 1)).toString(), QStringLiteral("L120"));
        QVERIFY(!m.data(m.index(121, 1)).isValid());
    }
};

QTEST_APPLESS_MAIN(TestCommandList)
#include "tst_commandlist.moc"
