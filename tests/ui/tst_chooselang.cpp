/*
 * Checks the language chooser in a real 800 by 600 window: each button hands its language to the
 * callback once, while clicks elsewhere, Escape and Return leave the box standing. The callback
 * runs inside the click, but the frame is destroyed later, so the tests hold it in a QPointer and
 * wait for it with the QTRY macros. Each run builds its own window yet shares the one current
 * chooser, and so starts only after the previous chooser has gone.
 */
#include "ui/messagelayer.h"
#include "ui/tsvformchooselang.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

class TestChooselang final : public QObject
{
    Q_OBJECT

    struct Window
    {
        Window()
        {
            main.resize(800, 600);
            below = new QPushButton(QStringLiteral("below"), &main);
            below->setGeometry(10, 10, 100, 30);
            layer = new MessageLayer(&main);
            main.show();
        }
        QMainWindow main;
        QPushButton *below = nullptr;
        MessageLayer *layer = nullptr;
    };

private slots:
    void init()
    {
        // Runs before each data row as well, since a chooser that is still current makes the next
        // ShowChooselangFrame return null.
        QTRY_VERIFY(!TsvFormChooselang::CurrentChooselang());
    }

    void eachButtonDeliversItsLanguage_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("language");
        QTest::newRow("Simplified") << "BtnChinese" << QStringLiteral("简体中文") << "zh-CN";
        QTest::newRow("Traditional") << "BtnChineseTW" << QStringLiteral("繁体中文") << "zh-TW";
        QTest::newRow("English") << "BtnEnglish" << "English" << "English";
    }

    void eachButtonDeliversItsLanguage()
    {
        QFETCH(QString, button);
        QFETCH(QString, caption);
        QFETCH(QString, language);
        Window w;
        QStringList chosen;
        QPointer<TsvFormChooselang> chooser =
            ShowChooselangFrame(w.layer, [&](const QString &lang) { chosen << lang; });
        QVERIFY(chooser);
        QCOMPARE(TsvFormChooselang::CurrentChooselang(), chooser.data());
        QCOMPARE(chooser->size(), w.main.size());
        QCOMPARE(chooser->dialogs()->size(), QSize(385, 418));
        QCOMPARE(chooser->dialogs()->pos(), QPoint((800 - 385) / 2, (600 - 418) / 2));
        QVERIFY(!chooser->closeStrip()->isVisible());
        QCOMPARE(chooser->title()->text(), QStringLiteral("请选择语言（Choose Language）"));
        // The refused call gets a marked callback: if it ever took part, "second:" would turn up
        // in the exact list compared below.
        QCOMPARE(ShowChooselangFrame(w.layer, [&](const QString &lang) { chosen << QStringLiteral("second:") + lang; }),
                 nullptr);

        auto *b = chooser->findChild<QPushButton *>(button);
        QVERIFY(b);
        QCOMPARE(b->text(), caption);
        QTest::mouseClick(b, Qt::LeftButton);
        QTest::mouseClick(b, Qt::LeftButton); // while it goes: no second choice
        QCOMPARE(chosen, QStringList{language});
        QVERIFY(chooser);
        QTRY_VERIFY(!chooser);
        QCOMPARE(TsvFormChooselang::CurrentChooselang(), nullptr);
        QTRY_VERIFY(!w.layer->isVisible());
    }

    void onlyAChoiceDismissesIt()
    {
        Window w;
        QVERIFY(QTest::qWaitForWindowExposed(&w.main));
        QSignalSpy belowClicked(w.below, &QPushButton::clicked);
        QStringList chosen;
        QPointer<TsvFormChooselang> chooser =
            ShowChooselangFrame(w.layer, [&](const QString &lang) { chosen << lang; });
        // Clicks go to the native window, so Qt finds the widget under the point as it does for
        // real input; sent straight to a widget, they would skip whatever covers it.
        QWindow *win = w.main.windowHandle();
        // The box spans 207 to 591 across and 91 to 508 down, so all three points miss it, and the
        // first lies on the button beneath.
        for (const QPoint p : {QPoint(20, 20), QPoint(790, 590), QPoint(400, 10)})
            QTest::mouseClick(win, Qt::LeftButton, {}, p);
        QTest::mouseDClick(win, Qt::LeftButton, {}, QPoint(20, 20));
        // Inside the box but beside its buttons.
        QTest::mouseClick(win, Qt::LeftButton, {}, chooser->dialogs()->geometry().bottomLeft() + QPoint(20, -20));
        QTest::keyClick(chooser, Qt::Key_Escape);
        QTest::keyClick(chooser, Qt::Key_Return);
        // A close starts at once (isClosing); what it posts runs here.
        QCoreApplication::processEvents();
        QVERIFY(chooser);
        QVERIFY(!chooser->isClosing());
        QCOMPARE(belowClicked.count(), 0);
        QVERIFY(chosen.isEmpty());

        QTest::mouseClick(win, Qt::LeftButton, {}, chooser->englishButton()->mapTo(&w.main, QPoint(10, 10)));
        QCOMPARE(chosen, QStringList{QStringLiteral("English")});
        QTRY_VERIFY(!chooser);
        QTRY_VERIFY(!w.layer->isVisible());
        // The same point now reaches the button, which shows that the earlier count of 0 came from
        // the chooser and not from a bad position.
        QTest::mouseClick(win, Qt::LeftButton, {}, QPoint(20, 20));
        QCOMPARE(belowClicked.count(), 1);
    }
};

QTEST_MAIN(TestChooselang)
#include "tst_chooselang.moc"
