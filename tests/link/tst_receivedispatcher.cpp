/*
 * Checks how received text is gathered and handed to branches. Each tick() appends a chunk to
 * usbrxdata and runs the branches in the order of their DispatchStep; they share that text through
 * ReceiveState, so what one branch clears is gone for those after it. The first test watches this
 * order with probe branches, the others use the line-end, identity and file-read branches
 * together. Across them the text must survive being split at awkward places, yet not grow without
 * bound.
 */
#include "link/corebranches.h"
#include "link/receivedispatcher.h"

#include <QTest>

namespace {

// Records the order in which branches run and what they saw.
struct Trace
{
    QStringList calls;
};

// A branch that logs its name and the text it was given, and on request empties the text when its
// own name occurs in it. It keeps a reference to the Trace, which therefore has to outlive the
// dispatcher owning the probe.
class ProbeBranch final : public ReplyBranch
{
public:
    ProbeBranch(DispatchStep step, QString name, Trace &trace, bool consumes = false)
        : m_step(step), m_name(std::move(name)), m_trace(trace), m_consumes(consumes)
    {
    }
    DispatchStep step() const override { return m_step; }
    Flow run(ReceiveState &s) override
    {
        // Logged before the text may be cleared, so the entry shows what the branch received, not
        // what it left behind.
        m_trace.calls << m_name + u':' + s.usbrxdata;
        if (m_consumes && s.usbrxdata.contains(m_name))
            s.usbrxdata.clear();
        // Flow goes on even after consuming, which is why later probes still appear in the trace,
        // with empty text.
        return Flow::Continue;
    }

private:
    DispatchStep m_step;
    QString m_name;
    Trace &m_trace;
    bool m_consumes;
};

} // namespace

class TestReceiveDispatcher final : public QObject
{
    Q_OBJECT

    ReceiveDispatcher *makeCore(QList<BoardIdentity> &identities)
    {
        // The parent keeps the dispatcher alive beyond the calling test function, while the
        // identity callback refers to that function's list. Tick it only as long as the list
        // exists.
        auto *d = new ReceiveDispatcher(this);
        d->addBranch(std::make_unique<LineEndBranch>());
        d->addBranch(
            std::make_unique<IdentityBranch>([&identities](const BoardIdentity &id) { identities << id; }));
        d->addBranch(std::make_unique<FileReadGateBranch>());
        return d;
    }

private slots:
    void branchesRunInStepOrderWhateverTheyWereAddedIn()
    {
        Trace trace;
        ReceiveDispatcher d;
        d.addBranch(std::make_unique<ProbeBranch>(DispatchStep::LineEnd, QStringLiteral("end"), trace));
        // Both consuming probes would find their name in the ticked text, so the trace shows which
        // of them ran first.
        d.addBranch(std::make_unique<ProbeBranch>(DispatchStep::Ps2Key, QStringLiteral("Key="), trace, true));
        d.addBranch(std::make_unique<ProbeBranch>(DispatchStep::Ps2Stored, QStringLiteral("PS2+OK"), trace, true));
        d.addBranch(std::make_unique<ProbeBranch>(DispatchStep::BatchDownload, QStringLiteral("batch"), trace));
        QVERIFY(d.hasBranch(DispatchStep::Ps2Key));
        QVERIFY(!d.hasBranch(DispatchStep::Identity));

        // The earlier branch empties the text, so the later one sees nothing.
        d.tick(QStringLiteral("PS2+OK\r\nKey=13D\r\n"));
        QCOMPARE(trace.calls, QStringList({"batch:PS2+OK\r\nKey=13D\r\n", "PS2+OK:PS2+OK\r\nKey=13D\r\n", "Key=:",
                                           "end:"}));
    }

    // The receive text after each chunk, and how often the identity reply was applied.
    void chunkedInput_data()
    {
        QTest::addColumn<QStringList>("chunks");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<int>("identities");
        QTest::newRow("unknown line dropped at its line end")
            << QStringList{"Hello", " board", "\r\n"} << QStringList{"Hello", "Hello board", ""} << 0;
        // A CR alone does not end a line; the text stays until the LF has come.
        QTest::newRow("CR and LF in separate chunks")
            << QStringList{"OK\r", "\n"} << QStringList{"OK\r", ""} << 0;
        QTest::newRow("text without line end waits")
            << QStringList{"abc", ""} << QStringList{"abc", "abc"} << 0;
        // After the second read the text already holds +OK+ and the start of a version. Applying
        // it then would report V11, so the reply has to wait for its line end.
        QTest::newRow("identity split over three reads")
            << QStringList{"#Veri+UA", "RT+OK+V11", "70316\r\n"} << QStringList{"#Veri+UA", "#Veri+UART+OK+V11", ""}
            << 1;
        QTest::newRow("identity after a dropped line")
            << QStringList{"noise\r\n#Veri+PWM32+OK+V1170316\r\n"} << QStringList{""} << 1;
        // Dropping stops at the last line end; the unfinished reply behind it is kept and
        // completed by the next read.
        QTest::newRow("a reply begun after a dropped line waits for its end")
            << QStringList{"x\r\n#Veri+UA", "RT+OK+V1170316\r\n"} << QStringList{"#Veri+UA", ""} << 1;
        QTest::newRow("only whole lines are dropped")
            << QStringList{"x\r\ny\r\nPWM", "R"} << QStringList{"PWM", "PWMR"} << 0;
        // The explicit length keeps the leading NUL from ending the string. The garbage has no
        // line end, so the reply arrives on the same line and must still be found.
        QTest::newRow("NUL bytes and garbage")
            << QStringList{QString::fromLatin1("\0\x01\xff", 3), QStringLiteral("#Veri+UART+OK+V1170316\r\n")}
            << QStringList{QString::fromLatin1("\0\x01\xff", 3), ""} << 1;
        QTest::newRow("empty ticks") << QStringList{"", ""} << QStringList{"", ""} << 0;
    }
    void chunkedInput()
    {
        QFETCH(QStringList, chunks);
        QFETCH(QStringList, after);
        QFETCH(int, identities);
        QList<BoardIdentity> seen;
        ReceiveDispatcher *d = makeCore(seen);
        for (int i = 0; i < chunks.size(); ++i) {
            d->tick(chunks.at(i));
            QCOMPARE(d->state().usbrxdata, after.at(i));
        }
        QCOMPARE(seen.size(), identities);
        // constLast() needs a non-empty list, so rows without a reply skip this check.
        if (identities > 0)
            QVERIFY(seen.constLast().firmwareversion.startsWith(u'V'));
    }

    void identityReplyCarriesTheWholeLine()
    {
        QList<BoardIdentity> seen;
        ReceiveDispatcher *d = makeCore(seen);
        // The model markers come in the first read and the version in the second. Parsing only the
        // newest chunk would lose the former.
        d->tick(QStringLiteral("#Veri+UART2216"));
        d->tick(QStringLiteral("+OK+V1170316\r\n"));
        QCOMPARE(seen.size(), 1);
        QVERIFY(seen[0].isuartboard);
        QVERIFY(seen[0].has2216);
        QCOMPARE(seen[0].firmwareversion, QStringLiteral("V1170316"));
    }

    // Junk in front of the reply, in the same read, gives it no model and no version.
    void identityReplyIgnoresWhatCameBeforeIt()
    {
        QList<BoardIdentity> seen;
        ReceiveDispatcher *d = makeCore(seen);
        // Parsed from the start of the text, this would give a UART board with 2216 and the
        // version "junk#Ver". Parsing has to begin at #Veri.
        d->tick(QStringLiteral("UART2216+OK+junk#Veri+PWM32+OK+V1170316\r\n"));
        QCOMPARE(seen.size(), 1);
        QVERIFY(!seen[0].isuartboard);
        QVERIFY(!seen[0].has2216);
        QCOMPARE(seen[0].firmwareversion, QStringLiteral("V1170316"));
    }

    void lastCharacterIsOnlyTheVeryLast()
    {
        QList<BoardIdentity> seen;
        ReceiveDispatcher *d = makeCore(seen);
        d->tick(QStringLiteral("A"));
        QVERIFY(d->state().lastCharIs(u'A'));
        // The text is now "Ax": it still contains A, but no longer ends with it.
        d->tick(QStringLiteral("x"));
        QVERIFY(!d->state().lastCharIs(u'A'));
        d->tick(QStringLiteral("\r\n"));
        d->tick(QString());
        QVERIFY(!d->state().hasLastChar);
    }

    void fileReadKeepsEverythingUntilItEnds()
    {
        QList<BoardIdentity> seen;
        ReceiveDispatcher *d = makeCore(seen);
        // While this flag is set, neither the line-end nor the identity branch may touch the text,
        // although both would find work in it.
        d->state().Freadbtn = true;
        d->tick(QStringLiteral("#1P1500T100\r\n#Veri+UART+OK+V1170316\r\n"));
        QCOMPARE(seen.size(), 0);
        QCOMPARE(d->state().usbrxdata, QStringLiteral("#1P1500T100\r\n#Veri+UART+OK+V1170316\r\n"));
        d->state().Freadbtn = false;
        // Clearing the flag does nothing by itself; an empty tick is enough to process the text
        // that was held back.
        d->tick(QString());
        QCOMPARE(seen.size(), 1);
        QVERIFY(d->state().usbrxdata.isEmpty());
    }

    void floodWithoutLineEndKeepsOnlyItsTail()
    {
        QList<BoardIdentity> seen;
        ReceiveDispatcher *d = makeCore(seen);
        // Five quarters of the limit arrive without a line end, so the text has to be trimmed on
        // the way.
        const QString junk(ReceiveDispatcher::kFloodLimit / 4, u'x');
        for (int i = 0; i < 5; ++i)
            d->tick(junk);
        QVERIFY(d->state().usbrxdata.size() <= ReceiveDispatcher::kFloodLimit);
        // The reply lands on the same line as the remaining junk. It must be recognised all the
        // same, and its line end then clears everything.
        d->tick(QStringLiteral("#Veri+UART+OK+V1170316\r\n"));
        QCOMPARE(seen.size(), 1);
        QVERIFY(d->state().usbrxdata.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestReceiveDispatcher)
#include "tst_receivedispatcher.moc"
