// The emergency stop's keys reach the stop wherever the focus is, once per press, and no
// shortcut or text box can take them first; every other key goes on as before.
#include "panel/stopkeys.h"

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

class TestStopKeys final : public QObject
{
    Q_OBJECT

private slots:
    void stopKeysFromAnywhere_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("inDialog");
        QTest::newRow("F12 in a text box") << int(Qt::Key_F12) << int(Qt::NoModifier) << false;
        QTest::newRow("Pause in a text box") << int(Qt::Key_Pause) << int(Qt::NoModifier) << false;
        QTest::newRow("Shift+F12") << int(Qt::Key_F12) << int(Qt::ShiftModifier) << false;
        QTest::newRow("F12 in a modal dialog") << int(Qt::Key_F12) << int(Qt::NoModifier) << true;
        QTest::newRow("Pause in a modal dialog") << int(Qt::Key_Pause) << int(Qt::NoModifier) << true;
    }
    void stopKeysFromAnywhere()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, inDialog);
        QWidget window;
        auto *text = new QLineEdit(&window);
        // A shortcut on the same key would otherwise take it away from the focus.
        auto *shortcut = new QAction(&window);
        shortcut->setShortcuts({QKeySequence(Qt::Key_F12), QKeySequence(Qt::Key_Pause),
                                QKeySequence(Qt::SHIFT | Qt::Key_F12)});
        window.addAction(shortcut);
        QSignalSpy stolen(shortcut, &QAction::triggered);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QDialog dialog(&window);
        auto *dialogText = new QLineEdit(&dialog);
        new QVBoxLayout(&dialog);
        dialog.layout()->addWidget(dialogText);
        QLineEdit *focus = text;
        if (inDialog) {
            dialog.open();
            QVERIFY(QTest::qWaitForWindowActive(&dialog));
            focus = dialogText;
        }
        focus->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), focus);

        StopKeys keys;
        QSignalSpy pressed(&keys, &StopKeys::pressed);
        QTest::keyClick(focus, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(pressed.size(), 1);
        QVERIFY(stolen.isEmpty());
        // Held down: the repeats stop nothing more.
        QTest::keyPress(focus, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QTest::simulateEvent(focus, true, key, Qt::KeyboardModifiers(modifiers), QString(), true);
        QTest::keyRelease(focus, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(pressed.size(), 2);
        // Other keys are the text box's, as before.
        QTest::keyClicks(focus, QStringLiteral("12"));
        QCOMPARE(focus->text(), QStringLiteral("12"));
        QCOMPARE(pressed.size(), 2);
        QVERIFY(dialog.isVisible() == inDialog); // the dialog is the user's to close
    }
};

QTEST_MAIN(TestStopKeys)
#include "tst_stopkeys.moc"
