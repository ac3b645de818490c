// The two replies that move the panel: the board's stored references and the
// positions read back from bus servos.
#include "link/corebranches.h"
#include "link/receivedispatcher.h"
#include "panel/panelbranches.h"

#include <QTest>

class TestPanelBranches final : public QObject
{
    Q_OBJECT

private slots:
    void referencesWaitForTheLineEnd()
    {
        ReceiveDispatcher d;
        QStringList applied;
        d.addBranch(std::make_unique<ReferenceReadBranch>([](const QString &) {},
                                                          [&](const QString &rest) { applied << rest; }));
        d.addBranch(std::make_unique<LineEndBranch>());
        d.tick(QStringLiteral("#CK#1P1500#2P17"));
        QVERIFY(applied.isEmpty());
        QCOMPARE(d.state().usbrxdata, QStringLiteral("#CK#1P1500#2P17"));
        d.tick(QStringLiteral("00T1000\r\n"));
        QCOMPARE(applied, QStringList{QStringLiteral("#1P1500#2P1700T1000\r\n")});
        QVERIFY(d.state().usbrxdata.isEmpty());
    }

    // A read-back of many servos arrives in pieces on a serial link; wherever it is
    // cut, the whole reply is applied once, never a cut last group.
    void positionsWaitForTheLineEndWherever_data()
    {
        QTest::addColumn<int>("cut");
        const QString reply = reply32();
        for (int cut = 1; cut < reply.size(); ++cut)
            QTest::addRow("cut at %d", cut) << cut;
    }
    void positionsWaitForTheLineEndWherever()
    {
        QFETCH(int, cut);
        const QString reply = reply32();
        ReceiveDispatcher d;
        QStringList applied;
        d.addBranch(std::make_unique<PositionsReadBranch>([&](const QString &text) { applied << text; }));
        d.addBranch(std::make_unique<LineEndBranch>());
        d.tick(reply.left(cut));
        d.tick(reply.mid(cut));
        QCOMPARE(applied, QStringList{reply});
        QVERIFY(d.state().usbrxdata.isEmpty());
    }

private:
    static QString reply32()
    {
        QString s = QStringLiteral("PWMR");
        for (int n = 1; n <= 32; ++n)
            s += QStringLiteral("#%1P%2").arg(n).arg(1000 + n * 10);
        return s + QStringLiteral("\r\n");
    }
};

QTEST_APPLESS_MAIN(TestPanelBranches)
#include "tst_panelbranches.moc"
