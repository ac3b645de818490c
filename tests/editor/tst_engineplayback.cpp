// Host playback with its clock on a thread of its own, as the window runs it on the
// link's thread: edits while it plays, stops, a lost link and the end of the program.
#include "editor/engineplayback.h"

#include <QMutex>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <memory>

namespace {

// The link as the playback thread sees it: what went out, recorded under a lock.
struct Link
{
    mutable QMutex mutex;
    QStringList sent;
    bool open = true;
    int delivered = 0; // rows the window was told about

    PlaybackWire wire()
    {
        return {[this] {
                    QMutexLocker lock(&mutex);
                    return open;
                },
                [this](const QString &line) {
                    QMutexLocker lock(&mutex);
                    sent << line;
                    return line;
                }};
    }
    QStringList rows() const
    {
        QMutexLocker lock(&mutex);
        return sent;
    }
    void setOpen(bool on)
    {
        QMutexLocker lock(&mutex);
        open = on;
    }
};

struct Fixture
{
    QThread thread;
    Link link;
    QStringList lines;
    QList<int> played;
    QList<HostPlayback::End> ends;
    std::unique_ptr<EnginePlayback> playback;

    Fixture()
    {
        thread.start();
        EnginePlayback::Window window;
        window.lines = [this] { return lines; };
        window.rowPlayed = [this](int row, const QString &) { played << row; };
        window.ended = [this](HostPlayback::End end) { ends << end; };
        playback = std::make_unique<EnginePlayback>(std::move(window), link.wire(), &thread);
    }
    ~Fixture()
    {
        playback.reset();
        thread.quit();
        thread.wait();
    }
};

} // namespace

class TestEnginePlayback final : public QObject
{
    Q_OBJECT

private slots:
    void playsEveryRowOnItsThreadAndReportsBack()
    {
        Fixture f;
        f.lines = {"#1P1000T10", "#1P1100T10", "#1P1200T10"};
        f.playback->start(false);
        QVERIFY(f.playback->isActive());
        QTRY_COMPARE(f.ends, QList<HostPlayback::End>{HostPlayback::End::Finished});
        QCOMPARE(f.link.rows(), f.lines);
        QCOMPARE(f.played, (QList<int>{0, 1, 2}));
        QVERIFY(!f.playback->isActive());
    }

    // Edits reach the playing copy: a row changed, added and deleted while a cycle plays.
    void editsWhilePlayingAreFollowed()
    {
        Fixture f;
        f.lines = {"#1P1000T20", "#1P1100T20"};
        f.playback->start(true);
        QTRY_VERIFY(f.link.rows().size() >= 2);
        f.lines = {"#1P2000T20", "#1P2100T20", "#1P2200T20"};
        f.playback->listChanged();
        QTRY_VERIFY(f.link.rows().contains(QStringLiteral("#1P2200T20")));
        f.lines.removeFirst();
        f.playback->listChanged();
        const qsizetype before = f.link.rows().size();
        QTRY_VERIFY(f.link.rows().size() >= before + 3);
        QVERIFY(!f.link.rows().mid(before + 1).contains(QStringLiteral("#1P2000T20")));

        // A cycle that finds the list emptied ends by itself.
        f.lines.clear();
        f.playback->listChanged();
        QTRY_COMPARE(f.ends, QList<HostPlayback::End>{HostPlayback::End::ListEmpty});
    }

    // Stop during a long wait: nothing more goes out, and no news of the old run.
    void stopDuringALongWaitSendsNothingMore()
    {
        Fixture f;
        f.lines = {"#1P1000T60000", "#1P1100T10"};
        f.playback->start(false);
        QTRY_COMPARE(f.link.rows().size(), 1);
        f.playback->stop();
        QVERIFY(!f.playback->isArmed());
        // A fresh run plays at once and is the only one heard of.
        f.lines = {"#2P1500T10"};
        f.playback->start(false);
        QTRY_COMPARE(f.ends, QList<HostPlayback::End>{HostPlayback::End::Finished});
        QCOMPARE(f.link.rows(), (QStringList{"#1P1000T60000", "#2P1500T10"}));
    }

    void aLinkLostMidListEndsIt()
    {
        Fixture f;
        f.lines = {"#1P1000T400", "#1P1100T30", "#1P1200T30"};
        f.playback->start(false);
        QTRY_COMPARE(f.link.rows().size(), 1);
        f.link.setOpen(false); // within the first row's 400 ms
        QTRY_COMPARE(f.ends, QList<HostPlayback::End>{HostPlayback::End::LinkLost});
        QVERIFY(f.link.rows().size() < 3);
    }

    // The window closes while a cycle plays: the playback and its thread end, and no row
    // leaves afterwards.
    void closingWhilePlayingLeavesNothingBehind()
    {
        auto f = std::make_unique<Fixture>();
        f->lines = {"#1P1000T5", "#1P1100T5"};
        f->playback->start(true);
        QTRY_VERIFY(f->link.rows().size() >= 3);
        QPointer<QThread> thread(&f->thread);
        f->playback.reset();
        const qsizetype after = f->link.rows().size();
        f->thread.quit();
        QVERIFY(f->thread.wait(5000));
        QCOMPARE(f->link.rows().size(), after);
        f.reset();
        QVERIFY(thread.isNull());
    }
};

QTEST_GUILESS_MAIN(TestEnginePlayback)
#include "tst_engineplayback.moc"
