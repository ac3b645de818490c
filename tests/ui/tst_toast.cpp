#include "ui/messagelayer.h"
#include "ui/msgtaost.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

class TestToast final : public QObject
{
    Q_OBJECT

private slots:
    void secondToastTakesOverTextAndCountdown()
    {
        QElapsedTimer sinceSecond; // outlive the window: the toast reports its end into them
        qint64 shownFor = -1;
        QMainWindow window;
        window.resize(800, 600);
        auto *layer = new MessageLayer(&window);
        window.show();
        QVERIFY(!layer->isVisible());

        TMsgTaost *first = TMsgTaost::ShowTaost(layer, QStringLiteral("first"), 1);
        QVERIFY(layer->isVisible());
        // A pace, not a wait: the second call comes while the first second runs, so a
        // countdown that is not started again would end it early.
        QTest::qWait(300);
        QVERIFY2(layer->currentToast() == first, "the pace outlasted the first toast");
        sinceSecond.start();
        TMsgTaost *second = TMsgTaost::ShowTaost(layer, QStringLiteral("second"), 1);
        QCOMPARE(second, first); // one toast at a time
        QCOMPARE(second->Msg(), QStringLiteral("second"));
        connect(second, &QObject::destroyed, this, [&] { shownFor = sinceSecond.elapsed(); });
        QTRY_VERIFY_WITH_TIMEOUT(!layer->currentToast(), 5000);
        QTRY_VERIFY(shownFor >= 0);
        // A whole second from the second call; the timer may fire up to 5 % early.
        QVERIFY2(shownFor >= 950, qPrintable(QString::number(shownFor)));
        QTRY_VERIFY(!layer->isVisible());
    }

    void clickClosesTheToastAndNothingElse()
    {
        QMainWindow window;
        window.resize(800, 600);
        auto *button = new QPushButton(QStringLiteral("below"), &window);
        button->setGeometry(10, 10, 100, 30);
        QSignalSpy clicked(button, &QPushButton::clicked);
        auto *layer = new MessageLayer(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        TMsgTaost *toast = TMsgTaost::ShowTaost(layer, QStringLiteral("hello"), 60);
        QTest::mouseClick(toast, Qt::LeftButton, {}, QPoint(50, 20));
        QTRY_VERIFY(!layer->currentToast());
        QCOMPARE(clicked.count(), 0);
        // With the toast gone the window below takes clicks again.
        QTRY_VERIFY(!layer->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(clicked.count(), 1);
    }

    void boxFollowsTheTextAndTheWindowSize()
    {
        QMainWindow window;
        window.resize(800, 600);
        auto *layer = new MessageLayer(&window);
        window.show();
        TMsgTaost *toast = TMsgTaost::ShowTaost(layer, QStringLiteral("Please Connect online first!"), 2);
        QFont f;
        f.setPixelSize(13);
        const int textWidth = QFontMetrics(f).horizontalAdvance(toast->Msg());
        QCOMPARE(toast->messageRect().width(), textWidth + 10);
        window.resize(500, 400);
        QTRY_COMPARE(toast->size(), window.size());
        const QRect box = toast->messageRect();
        QCOMPARE(box.bottom() + 1, 400 - 50);
        QVERIFY(qAbs(box.center().x() - 250) <= 1);
        toast->setMsg(QString());
        QCOMPARE(toast->messageRect().width(), 10);
    }
};

QTEST_MAIN(TestToast)
#include "tst_toast.moc"
