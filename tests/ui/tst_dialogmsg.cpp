/*
 * Opens message and input boxes with fxMessageDlg and fxInputBox and checks which answer comes
 * back, by mouse or key, and how the box is laid out. Both calls return at once; a later click or
 * key runs the callback, marks the frame as closing and leaves it alive until a timer removes it.
 * The tests reach the frame through TMsgFrame::CurrentMsgFrame(), which stays set until then, and
 * a box asked for in the meantime is dropped without a callback. So a test must wait for the old
 * box to go before the next can open.
 */
#include "ui/closecross.h"
#include "support/layerwindow.h"
#include "ui/messagelayer.h"
#include "ui/tmsgframe.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QSignalSpy>
#include <QAction>
#include <QTest>

using Answers = QList<TMsgDlgBtn>;
Q_DECLARE_METATYPE(TMsgDlgBtn)

class TestDialogMsg final : public QObject
{
    Q_OBJECT

    using Window = LayerWindow;

    // Gives the captions as they stand on screen: the local list is sorted by x, so a layout that
    // placed the buttons in another order than buttonsInOrder() would still be reported as it
    // looks.
    static QStringList captions(const TMsgFrame *frame)
    {
        QList<QPushButton *> row = frame->buttonsInOrder();
        std::sort(row.begin(), row.end(), [](auto *a, auto *b) { return a->x() < b->x(); });
        QStringList out;
        for (QPushButton *b : row)
            out << b->text();
        return out;
    }

private slots:
    // QTest calls this before each data row too. A box answered at the end of one test may still
    // be waiting for its timer, and opening another then would be dropped.
    void init()
    {
        // Every test starts with no box on screen.
        QTRY_VERIFY(!TMsgFrame::CurrentMsgFrame());
    }

    void buttonsAnswerWithTheirValue_data()
    {
        QTest::addColumn<TMsgDlgButtons>("buttons");
        QTest::addColumn<QStringList>("row");
        QTest::addColumn<TMsgDlgBtn>("click");
        const TMsgDlgButtons yesNo = msgDlgButtons({TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo});
        QTest::newRow("Yes") << yesNo << QStringList{"Yes", "No"} << TMsgDlgBtn::mbYes;
        QTest::newRow("No") << yesNo << QStringList{"Yes", "No"} << TMsgDlgBtn::mbNo;
        QTest::newRow("OK") << msgDlgButtons({TMsgDlgBtn::mbOK}) << QStringList{"OK"} << TMsgDlgBtn::mbOK;
        // Named as Close, Retry, Cancel but expected as Cancel, Retry, Close: the place in the row
        // comes from the button's value and not from the order given here.
        QTest::newRow("Close of three")
            << msgDlgButtons({TMsgDlgBtn::mbClose, TMsgDlgBtn::mbRetry, TMsgDlgBtn::mbCancel})
            << QStringList{"Cancel", "Retry", "Close"} << TMsgDlgBtn::mbClose;
        QTest::newRow("NoToAll")
            << msgDlgButtons({TMsgDlgBtn::mbYesToAll, TMsgDlgBtn::mbNoToAll, TMsgDlgBtn::mbAll})
            << QStringList{"All", "No to All", "Yes to All"} << TMsgDlgBtn::mbNoToAll;
    }

    void buttonsAnswerWithTheirValue()
    {
        QFETCH(TMsgDlgButtons, buttons);
        QFETCH(QStringList, row);
        QFETCH(TMsgDlgBtn, click);
        Window w;
        Answers answers;
        bool returned = false;
        fxMessageDlg(w.layer, QStringLiteral("Delete the file?"), TMsgDlgType::mtInformation, buttons,
                     TMsgDlgBtn::mbOK, [&](TMsgDlgBtn b) { answers << b; });
        returned = true; // the call came back before any answer
        QVERIFY(returned && answers.isEmpty());
        QPointer<TMsgFrame> frame = TMsgFrame::CurrentMsgFrame();
        QVERIFY(frame);
        QCOMPARE(captions(frame), row);
        const int rowCentre = frame->buttonRow()->x() + frame->buttonRow()->width() / 2;
        QVERIFY(qAbs(rowCentre - frame->buttonViewport()->width() / 2) <= 1);
        QVERIFY(!frame->closeStrip()->isVisible());
        QVERIFY(frame->buttonViewport()->isVisible());
        // The object name is "bt" plus the caption without spaces, compared without regard to
        // case: "No to All" must belong to a button named like btNoToAll.
        for (QPushButton *b : frame->buttonsInOrder())
            QCOMPARE(b->objectName().toLower(), QStringLiteral("bt") + QString(b->text()).remove(u' ').toLower());

        QTest::mouseClick(frame->button(click), Qt::LeftButton);
        QCOMPARE(answers, Answers{click});
        QVERIFY(frame); // the timer takes it down, not the click
        QTRY_VERIFY(!frame);
        QCOMPARE(TMsgFrame::CurrentMsgFrame(), nullptr);
        QTRY_VERIFY(!w.layer->isVisible());
    }

    // The three click() calls follow one another with no event loop between them, so the closing
    // frame is still there for each and has to ignore the later two by itself. The last one uses
    // the other button, because blocking only the pressed button would not be enough.
    void aSecondClickIsNoSecondAnswer()
    {
        Window w;
        Answers answers;
        fxMessageDlg(w.layer, QStringLiteral("Format?"), TMsgDlgType::mtInformation,
                     msgDlgButtons({TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}), TMsgDlgBtn::mbOK,
                     [&](TMsgDlgBtn b) { answers << b; });
        TMsgFrame *frame = TMsgFrame::CurrentMsgFrame();
        frame->button(TMsgDlgBtn::mbYes)->click();
        frame->button(TMsgDlgBtn::mbYes)->click();
        frame->button(TMsgDlgBtn::mbNo)->click();
        QCOMPARE(answers, Answers{TMsgDlgBtn::mbYes});
    }

    // An empty button set is the case that shows the cross; boxes with buttons keep it hidden. The
    // cross stands in for a button here and must report mbOK, so the caller still gets an answer.
    void withoutButtonsTheCrossAnswersOK()
    {
        Window w;
        Answers answers;
        fxMessageDlg(w.layer, QStringLiteral("Done"), TMsgDlgType::mtInformation, 0, TMsgDlgBtn::mbOK,
                     [&](TMsgDlgBtn b) { answers << b; });
        QPointer<TMsgFrame> frame = TMsgFrame::CurrentMsgFrame();
        QVERIFY(frame->closeStrip()->isVisible());
        QCOMPARE(frame->closeCross()->width(), 16);
        QVERIFY(!frame->buttonViewport()->isVisible());
        QVERIFY(frame->buttonsInOrder().isEmpty());
        QTest::mouseClick(frame->closeCross(), Qt::LeftButton);
        QCOMPARE(answers, Answers{TMsgDlgBtn::mbOK});
        QTRY_VERIFY(!frame);
    }

    // The answers column decides two things: an empty list means the key must give no answer and
    // must also leave the box open.
    void defaultButtonTakesTheFocusAndTheKeys_data()
    {
        QTest::addColumn<TMsgDlgButtons>("buttons");
        QTest::addColumn<TMsgDlgBtn>("defaultButton");
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<Answers>("answers");
        const TMsgDlgButtons ok = msgDlgButtons({TMsgDlgBtn::mbOK});
        const TMsgDlgButtons yesNo = msgDlgButtons({TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo});
        QTest::newRow("OK, Enter") << ok << TMsgDlgBtn::mbOK << int(Qt::Key_Return) << Qt::KeyboardModifiers()
                                   << Answers{TMsgDlgBtn::mbOK};
        // The keypad key has its own key code and comes with KeypadModifier set, so a check that
        // accepts Enter only without any modifier would miss it.
        QTest::newRow("OK, keypad Enter") << ok << TMsgDlgBtn::mbOK << int(Qt::Key_Enter)
                                          << Qt::KeyboardModifiers(Qt::KeypadModifier) << Answers{TMsgDlgBtn::mbOK};
        QTest::newRow("No, space") << yesNo << TMsgDlgBtn::mbNo << int(Qt::Key_Space) << Qt::KeyboardModifiers()
                                   << Answers{TMsgDlgBtn::mbNo};
        QTest::newRow("OK, Ctrl+Enter") << ok << TMsgDlgBtn::mbOK << int(Qt::Key_Return)
                                        << Qt::KeyboardModifiers(Qt::ControlModifier) << Answers{};
        // Escape gives up: Cancel, Close or No, a lone button, and never an action.
        QTest::newRow("OK, Escape") << ok << TMsgDlgBtn::mbOK << int(Qt::Key_Escape) << Qt::KeyboardModifiers()
                                    << Answers{TMsgDlgBtn::mbOK};
        QTest::newRow("Yes/No, Escape") << yesNo << TMsgDlgBtn::mbYes << int(Qt::Key_Escape)
                                        << Qt::KeyboardModifiers() << Answers{TMsgDlgBtn::mbNo};
        QTest::newRow("Yes/No/Cancel, Escape")
            << msgDlgButtons({TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel}) << TMsgDlgBtn::mbYes
            << int(Qt::Key_Escape) << Qt::KeyboardModifiers() << Answers{TMsgDlgBtn::mbCancel};
        QTest::newRow("Abort/Retry/Ignore, Escape")
            << msgDlgButtons({TMsgDlgBtn::mbAbort, TMsgDlgBtn::mbRetry, TMsgDlgBtn::mbIgnore}) << TMsgDlgBtn::mbRetry
            << int(Qt::Key_Escape) << Qt::KeyboardModifiers() << Answers{};
        QTest::newRow("Yes/No, Shift+Escape") << yesNo << TMsgDlgBtn::mbYes << int(Qt::Key_Escape)
                                              << Qt::KeyboardModifiers(Qt::ShiftModifier) << Answers{};
        // The program's confirmations name OK as default but have no OK button.
        QTest::newRow("Yes/No, default OK, Enter") << yesNo << TMsgDlgBtn::mbOK << int(Qt::Key_Return)
                                                   << Qt::KeyboardModifiers() << Answers{};
    }

    void defaultButtonTakesTheFocusAndTheKeys()
    {
        QFETCH(TMsgDlgButtons, buttons);
        QFETCH(TMsgDlgBtn, defaultButton);
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(Answers, answers);
        Window w;
        QVERIFY(QTest::qWaitForWindowActive(&w.main));
        Answers got;
        fxMessageDlg(w.layer, QStringLiteral("Message"), TMsgDlgType::mtInformation, buttons, defaultButton,
                     [&](TMsgDlgBtn b) { got << b; });
        TMsgFrame *frame = TMsgFrame::CurrentMsgFrame();
        // In the row whose default OK is not among Yes and No, nothing in the loop equals
        // `focused`, so neither button may have the focus, and Enter has nothing to press.
        QPushButton *focused = frame->button(defaultButton);
        for (QPushButton *b : frame->buttonsInOrder())
            QCOMPARE(b->hasFocus(), b == focused);
        // The key goes to whatever widget has the focus, as a real one would. That must be the
        // frame or something inside it, or keys meant for the box would act on the window beneath.
        QWidget *target = QApplication::focusWidget();
        QVERIFY(target);
        QVERIFY(frame->isAncestorOf(target) || target == frame);
        QTest::keyClick(target, Qt::Key(key), modifiers);
        QCOMPARE(got, answers);
        QCOMPARE(frame->isClosing(), !answers.isEmpty());
    }

    void aSecondBoxWhileOneIsShownIsDropped()
    {
        Window w;
        Answers first;
        // Every box after the first reports here, so the final comparison with "third" alone shows
        // that no dropped box called back, neither at once nor later.
        QStringList second;
        fxMessageDlg(w.layer, QStringLiteral("first"), TMsgDlgType::mtInformation,
                     msgDlgButtons({TMsgDlgBtn::mbOK}), TMsgDlgBtn::mbOK, [&](TMsgDlgBtn b) { first << b; });
        QPointer<TMsgFrame> frame = TMsgFrame::CurrentMsgFrame();
        fxMessageDlg(w.layer, QStringLiteral("second"), TMsgDlgType::mtWarning, msgDlgButtons({TMsgDlgBtn::mbOK}),
                     TMsgDlgBtn::mbOK, [&](TMsgDlgBtn) { second << QStringLiteral("msg"); });
        fxInputBox(w.layer, QStringLiteral("input"), QString(),
                   [&](const QString &, TMsgDlgBtn) { second << QStringLiteral("input"); });
        // Three separate signs that the refused calls left the first box alone: the same object,
        // the same text, and no second frame under the layer, hidden or not.
        QCOMPARE(TMsgFrame::CurrentMsgFrame(), frame.data());
        QCOMPARE(frame->Msg(), QStringLiteral("first"));
        QCOMPARE(w.layer->findChildren<TMsgFrame *>().size(), 1);

        // Answered but not yet gone: still dropped.
        frame->button(TMsgDlgBtn::mbOK)->click();
        fxMessageDlg(w.layer, QStringLiteral("second"), TMsgDlgType::mtWarning, 0, TMsgDlgBtn::mbOK,
                     [&](TMsgDlgBtn) { second << QStringLiteral("msg"); });
        QCOMPARE(TMsgFrame::CurrentMsgFrame(), frame.data());
        QTRY_VERIFY(!frame);

        fxMessageDlg(w.layer, QStringLiteral("third"), TMsgDlgType::mtInformation, msgDlgButtons({TMsgDlgBtn::mbOK}),
                     TMsgDlgBtn::mbOK, [&](TMsgDlgBtn) { second << QStringLiteral("third"); });
        QVERIFY(TMsgFrame::CurrentMsgFrame());
        TMsgFrame::CurrentMsgFrame()->button(TMsgDlgBtn::mbOK)->click();
        QCOMPARE(first, Answers{TMsgDlgBtn::mbOK});
        QCOMPARE(second, QStringList{QStringLiteral("third")});
    }

    void ctrlCCopiesExactlyTheMessage_data()
    {
        QTest::addColumn<bool>("inputBox");
        QTest::addColumn<QString>("message");
        // The message holds a line break and a piece that looks like a markup tag. Handled as rich
        // text, either could be lost or changed, so this row shows that the text goes through
        // whole.
        QTest::newRow("message box") << false << QStringLiteral("Download finished\r\nFile: a<b>.kvx");
        QTest::newRow("input box") << true << QStringLiteral("Please enter the file name");
    }

    void ctrlCCopiesExactlyTheMessage()
    {
        QFETCH(bool, inputBox);
        QFETCH(QString, message);
        Window w;
        QVERIFY(QTest::qWaitForWindowActive(&w.main));
        // Known contents go in first, so that a copy that never happened can't pass on text left
        // by an earlier row.
        QApplication::clipboard()->setText(QStringLiteral("before"));
        // Here the focus is in the line edit, which has a copy command of its own. Ctrl+C must
        // still take the message and not the field's "typed".
        if (inputBox)
            fxInputBox(w.layer, message, QStringLiteral("typed"), [](const QString &, TMsgDlgBtn) {});
        else
            fxMessageDlg(w.layer, message, TMsgDlgType::mtInformation, msgDlgButtons({TMsgDlgBtn::mbOK}),
                         TMsgDlgBtn::mbOK);
        TMsgFrame *frame = TMsgFrame::CurrentMsgFrame();
        QCOMPARE(frame->messageText()->textFormat(), Qt::PlainText);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), message);
        QVERIFY(!frame->isClosing());
    }

    void inputBoxAnswersWithTheText_data()
    {
        QTest::addColumn<QString>("defaultText");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<TMsgDlgBtn>("click");
        QTest::addColumn<QString>("value");
        QTest::newRow("times, Yes") << QStringLiteral("1") << QStringLiteral("5") << TMsgDlgBtn::mbYes
                                    << QStringLiteral("15");
        QTest::newRow("command, No") << QString() << QStringLiteral("#1P1500T100") << TMsgDlgBtn::mbNo
                                     << QStringLiteral("#1P1500T100");
        QTest::newRow("empty, Yes") << QString() << QString() << TMsgDlgBtn::mbYes << QString();
    }

    void inputBoxAnswersWithTheText()
    {
        QFETCH(QString, defaultText);
        QFETCH(QString, typed);
        QFETCH(TMsgDlgBtn, click);
        QFETCH(QString, value);
        Window w;
        QList<QPair<QString, TMsgDlgBtn>> answers;
        fxInputBox(w.layer, QStringLiteral("Enter the times"), defaultText,
                   [&](const QString &v, TMsgDlgBtn b) { answers.append({v, b}); });
        QPointer<TMsgFrame> frame = TMsgFrame::CurrentMsgFrame();
        QVERIFY(frame->IsInputDialog);
        QCOMPARE(captions(frame), (QStringList{"Yes", "No"}));
        QVERIFY(frame->input()->isVisible());
        QCOMPARE(frame->input()->text(), defaultText);
        QVERIFY(!frame->closeStrip()->isVisible());
        for (QPushButton *b : frame->buttonsInOrder())
            QVERIFY(!b->hasFocus());
        const QRect area = frame->messageArea()->geometry();
        // The field is 125 by 26, centred across the message area, and its top lies 30 above the
        // area's bottom edge, which leaves 4 pixels free under it.
        QCOMPARE(frame->input()->geometry(), QRect(area.x() + (area.width() - 125) / 2,
                                                   area.y() + area.height() - 30, 125, 26));

        // Moves the cursor behind the default text without selecting it, so typing adds to it: "1"
        // and then "5" give "15", where a selection would have been replaced and given "5".
        frame->input()->end(false);
        QTest::keyClicks(frame->input(), typed);
        QTest::mouseClick(frame->button(click), Qt::LeftButton);
        QCOMPARE(answers.size(), 1);
        QCOMPARE(answers.first().first, value);
        QCOMPARE(answers.first().second, click);
        // The flag drops as soon as the answer is given, while the frame itself still exists, so
        // it can't tell what kind of box is closing.
        QVERIFY(!frame->IsInputDialog);
        frame->button(TMsgDlgBtn::mbYes)->click(); // too late: no second answer
        QCOMPARE(answers.size(), 1);
        QTRY_VERIFY(!frame);
    }

    // The buttons speak the window's language, the input box's Yes and No included.
    void buttonsFollowTheLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("input");
        QTest::addColumn<QStringList>("message");
        // Both Chinese rows expect the same input captions, and their message captions differ in
        // the OK button alone, so only that one tells the two languages apart here.
        QTest::newRow("zh-CN") << "zh-CN" << QStringList{"是", "否"} << QStringList{"确定", "取消"};
        QTest::newRow("zh-TW") << "zh-TW" << QStringList{"是", "否"} << QStringList{"確定", "取消"};
        QTest::newRow("English") << "English" << QStringList{"Yes", "No"} << QStringList{"OK", "Cancel"};
    }
    void buttonsFollowTheLanguage()
    {
        QFETCH(QString, language);
        Window w;
        w.layer->setLanguage(language);
        fxInputBox(w.layer, QStringLiteral("?"), QString(), [](const QString &, TMsgDlgBtn) {});
        QPointer<TMsgFrame> frame = TMsgFrame::CurrentMsgFrame();
        QVERIFY(frame);
        QTEST(captions(frame), "input");
        frame->button(TMsgDlgBtn::mbNo)->click();
        // If the input box were still there, the message box below would be dropped and the next
        // check would read the wrong captions.
        QTRY_VERIFY(!frame);
        fxMessageDlg(w.layer, QStringLiteral("?"), TMsgDlgType::mtWarning,
                     msgDlgButtons({TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel}), TMsgDlgBtn::mbOK);
        frame = TMsgFrame::CurrentMsgFrame();
        QVERIFY(frame);
        QTEST(captions(frame), "message");
        frame->button(TMsgDlgBtn::mbOK)->click();
        QTRY_VERIFY(!frame);
    }

    void inputBoxAnswersEnterAndEscape_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<TMsgDlgBtn>("answer");
        QTest::newRow("Enter") << int(Qt::Key_Return) << TMsgDlgBtn::mbYes;
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << TMsgDlgBtn::mbYes;
        QTest::newRow("Escape") << int(Qt::Key_Escape) << TMsgDlgBtn::mbNo;
    }

    void inputBoxAnswersEnterAndEscape()
    {
        QFETCH(int, key);
        QFETCH(TMsgDlgBtn, answer);
        Window w;
        QVERIFY(QTest::qWaitForWindowActive(&w.main));
        QList<QPair<QString, TMsgDlgBtn>> answers;
        fxInputBox(w.layer, QStringLiteral("Enter the times"), QStringLiteral("3"),
                   [&](const QString &v, TMsgDlgBtn b) { answers.append({v, b}); });
        QPointer<TMsgFrame> frame = TMsgFrame::CurrentMsgFrame();
        QVERIFY(frame->input()->hasFocus());
        // Nothing moves the cursor first: the field must open with the cursor after "3" and
        // nothing selected, or the answer would be "5" or "53" instead of "35".
        QTest::keyClicks(frame->input(), QStringLiteral("5"));
        QTest::keyClick(frame->input(), Qt::Key(key));
        QCOMPARE(answers.size(), 1);
        QCOMPARE(answers.first(), qMakePair(QStringLiteral("35"), answer));
        QTest::keyClick(frame->input(), Qt::Key(key)); // closing: no second answer
        QCOMPARE(answers.size(), 1);
        QTRY_VERIFY(!frame);
    }

    void tabStaysInTheBoxAndShortcutsBeneathAreHeld()
    {
        Window w;
        QVERIFY(QTest::qWaitForWindowActive(&w.main));
        auto *below = new QPushButton(QStringLiteral("below"), &w.main);
        auto *shortcut = new QAction(&w.main);
        shortcut->setShortcut(Qt::CTRL | Qt::Key_O);
        w.main.addAction(shortcut);
        QSignalSpy fired(shortcut, &QAction::triggered);
        fxMessageDlg(w.layer, QStringLiteral("Message"), TMsgDlgType::mtConfirmation,
                     msgDlgButtons({TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel}), TMsgDlgBtn::mbYes);
        QPointer<TMsgFrame> frame = TMsgFrame::CurrentMsgFrame();
        QSet<QWidget *> reached;
        // Six presses go twice round three buttons. Each stop lands in a set, so one step outside
        // the box would add a fourth entry and fail the exact comparison.
        for (int i = 0; i < 6; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            reached.insert(QApplication::focusWidget());
        }
        QCOMPARE(reached, (QSet<QWidget *>{frame->button(TMsgDlgBtn::mbYes), frame->button(TMsgDlgBtn::mbNo),
                                           frame->button(TMsgDlgBtn::mbCancel)}));
        QVERIFY(!below->hasFocus());
        // The shortcut belongs to the window and would fire for a key pressed in any widget of it,
        // so a count of 0 means that the box holds it back.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(fired.count(), 0);
        frame->button(TMsgDlgBtn::mbNo)->click();
        QTRY_VERIFY(!frame);
        QTest::keyClick(&w.main, Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(fired.count(), 1);
    }

    // The width follows 8 × characters + 20, with the count taken before the key press changes the
    // text, and is applied only when it exceeds 125. Growth goes to the right, with the left edge
    // fixed.
    void inputBoxGrowsAsTheUserTypes()
    {
        Window w;
        fxInputBox(w.layer, QStringLiteral("Enter"), QString(), [](const QString &, TMsgDlgBtn) {});
        QLineEdit *edit = TMsgFrame::CurrentMsgFrame()->input();
        const int left = edit->x();
        // Width after each key press, by the characters held before it.
        auto typeOne = [&] { QTest::keyClick(edit, Qt::Key_A); };
        for (int i = 0; i < 13; ++i)
            typeOne();
        QCOMPARE(edit->text().size(), 13);
        typeOne(); // 8 × 13 + 20 = 124: not more than 125
        QCOMPARE(edit->width(), 125);
        typeOne(); // 14 held: 132
        QCOMPARE(edit->width(), 132);
        QCOMPARE(edit->x(), left);
        while (edit->text().size() < 23)
            typeOne();
        typeOne(); // 23 held: 204, and no more growing
        QCOMPARE(edit->width(), 204);
        // 24 are held now, which would make 212; the width must stay at 204. The Backspace after
        // it, with 25 held, is the same case.
        typeOne();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QCOMPARE(edit->width(), 204);
        QCOMPARE(edit->x(), left);

        TMsgFrame::CurrentMsgFrame()->button(TMsgDlgBtn::mbNo)->click();
        QTRY_VERIFY(!TMsgFrame::CurrentMsgFrame());
        fxInputBox(w.layer, QStringLiteral("Enter"), QStringLiteral("abcdefghijklmnopqr"),
                   [](const QString &, TMsgDlgBtn) {});
        edit = TMsgFrame::CurrentMsgFrame()->input();
        edit->end(false);
        QTest::keyClick(edit, Qt::Key_Backspace); // 18 held: 164
        QCOMPARE(edit->width(), 164);
        // After the first Backspace 17 remain. The five presses see 17, 16, 15, 14 and 13 held, so
        // the width goes 156, 148, 140, 132 and then stays, because 124 is not above 125.
        for (int i = 0; i < 5; ++i)
            QTest::keyClick(edit, Qt::Key_Backspace);
        QCOMPARE(edit->width(), 132); // the press with 13 held (124) changed nothing
        QTest::keyClick(edit, Qt::Key_Backspace);
        QCOMPARE(edit->width(), 132);
    }

    void longMessagesWrapUnlessTheyHaveTheirOwnLines()
    {
        Window w;
        const QString words = QStringLiteral("The board did not answer the download of the command list in time, "
                                             "please check the link");
        fxMessageDlg(w.layer, words, TMsgDlgType::mtInformation, msgDlgButtons({TMsgDlgBtn::mbOK}), TMsgDlgBtn::mbOK);
        TMsgFrame *frame = TMsgFrame::CurrentMsgFrame();
        QLabel *text = frame->messageText();
        QVERIFY(text->wordWrap());
        QCOMPARE(text->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeading);
        QCOMPARE(text->width(), frame->messageArea()->width());
        frame->button(TMsgDlgBtn::mbOK)->click();
        QTRY_VERIFY(!TMsgFrame::CurrentMsgFrame());

        // The break falls after 40 characters, and the added words make the second line long
        // enough to outrun the area. A break of its own turns wrapping off for the message, so the
        // label grows wider than the area instead.
        QString lines = words;
        lines.insert(40, QStringLiteral("\r\n"));
        lines.append(QStringLiteral(" and the power of the board and try once more"));
        fxMessageDlg(w.layer, lines, TMsgDlgType::mtInformation, msgDlgButtons({TMsgDlgBtn::mbOK}), TMsgDlgBtn::mbOK);
        frame = TMsgFrame::CurrentMsgFrame();
        text = frame->messageText();
        QVERIFY(!text->wordWrap());
        QCOMPARE(text->alignment(), Qt::AlignCenter);
        QVERIFY(text->width() > frame->messageArea()->width()); // the area scrolls
        QCOMPARE(frame->Msg(), lines);

        frame->button(TMsgDlgBtn::mbOK)->click();
        QTRY_VERIFY(!TMsgFrame::CurrentMsgFrame());
        fxMessageDlg(w.layer, QStringLiteral("Short"), TMsgDlgType::mtInformation, 0, TMsgDlgBtn::mbOK);
        text = TMsgFrame::CurrentMsgFrame()->messageText();
        QVERIFY(!text->wordWrap());
        QCOMPARE(text->alignment(), Qt::AlignCenter);
    }

    void eachKindShowsOnlyItsPicture_data()
    {
        QTest::addColumn<TMsgDlgType>("kind");
        QTest::newRow("warning") << TMsgDlgType::mtWarning;
        QTest::newRow("error") << TMsgDlgType::mtError;
        QTest::newRow("information") << TMsgDlgType::mtInformation;
        QTest::newRow("confirmation") << TMsgDlgType::mtConfirmation;
        QTest::newRow("custom") << TMsgDlgType::mtCustom;
    }

    void eachKindShowsOnlyItsPicture()
    {
        QFETCH(TMsgDlgType, kind);
        Window w;
        fxMessageDlg(w.layer, QStringLiteral("Message"), kind, msgDlgButtons({TMsgDlgBtn::mbOK}), TMsgDlgBtn::mbOK);
        TMsgFrame *frame = TMsgFrame::CurrentMsgFrame();
        // Counts through the kinds by number, which relies on them being 0 to 4; a further kind
        // would need a higher bound here, or its picture would go unchecked.
        for (int i = 0; i < 5; ++i) {
            QLabel *img = frame->picture(TMsgDlgType(i));
            QCOMPARE(img->isVisible(), TMsgDlgType(i) == kind);
        }
        QLabel *mine = frame->picture(kind);
        QCOMPARE(mine->size(), QSize(96, 96));
        // The right edge is fixed at 110, so with 96 pixels of width the picture starts at 14. Its
        // y puts it in the middle of the panel's height.
        QCOMPARE(mine->x() + mine->width(), 110);
        QCOMPARE(mine->y(), (frame->dialogs()->height() - 96) / 2);
        // Drawn, not blank.
        const QImage image = mine->pixmap().toImage();
        // The point is taken by proportion, at half the width and three fifths of the height, so
        // it fits whatever size the pixmap has; at 96 by 96 it is (48, 57). Any alpha above 0
        // counts as drawn.
        QVERIFY(image.pixelColor(image.width() / 2, image.height() * 3 / 5).alpha() > 0);
    }

    void aLongRowWidensThePanel()
    {
        Window w;
        w.main.resize(1000, 600); // room for the widened panel
        // 0x0FFF sets the lowest twelve bits, one for each button, which is where the 12 buttons
        // below and the row width of 63 × 12 + 8 = 764 come from.
        fxMessageDlg(w.layer, QStringLiteral("All of them"), TMsgDlgType::mtCustom, TMsgDlgButtons(0x0FFF),
                     TMsgDlgBtn::mbHelp);
        TMsgFrame *frame = TMsgFrame::CurrentMsgFrame();
        QCOMPARE(frame->buttonsInOrder().size(), 12);
        QCOMPARE(frame->buttonRow()->width(), 63 * 12 + 8);
        QVERIFY(frame->buttonViewport()->width() >= frame->buttonRow()->width());
        // Without an active window no widget reports the focus, so the check is asked for only
        // where the platform has made one active.
        QVERIFY(frame->button(TMsgDlgBtn::mbHelp)->hasFocus() || !QApplication::activeWindow());
        // Each button lies wholly inside the row, left to right in rising value.
        int lastRight = -1;
        // right() of a QRect is the last pixel inside it, so x must be strictly greater:
        // neighbours may touch but not share a column. Starting at -1 lets the first button stand
        // at 0.
        for (QPushButton *b : frame->buttonsInOrder()) {
            QVERIFY(frame->buttonRow()->rect().contains(b->geometry()));
            QVERIFY(b->x() > lastRight);
            lastRight = b->geometry().right();
        }
        QCOMPARE(frame->dialogs()->x(), (1000 - frame->dialogs()->width()) / 2);
    }
};

QTEST_MAIN(TestDialogMsg)
#include "tst_dialogmsg.moc"
