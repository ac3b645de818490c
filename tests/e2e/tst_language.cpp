// Switching the main window's language from its menu.
#include "boardsim.h"
#include "windowprobe.h"

#include "editor/commandlistmodel.h"
#include "panel/servopanel.h"
#include "panel/tfservo.h"
#include "ui/closecross.h"
#include "ui/tmsgframe.h"
#include "ui/tsvformchooselang.h"

#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QTabWidget>
#include <QTest>

// Starts the main window from a given configuration, switches its language through the menu
// entries or the first-start dialog, and compares the texts on screen and the saved choice.
// Expected texts are either written out or picked from the built-in TextTable by key and language.
// Each test has its own local WindowProbe, so no window or configuration is shared between tests.
// Opening the same probe again starts a new window on the configuration the previous one left.
class TestLanguage final : public QObject
{
    Q_OBJECT

private slots:
    // Switches twice, to English and from there to Traditional Chinese, so the second switch
    // starts from translated texts and not from the designed ones.
    void menuSwitchesEveryCaptionAndSavesTheChoice()
    {
        WindowProbe probe(QByteArray{});
        Tmain *w = probe.open();
        auto *tabs = probe.child<QTabWidget>("TabControl1");
        // Pins the starting language: the button reads Chinese here, so the English caption below
        // can only come from the switch.
        QCOMPARE(probe.button()->text(), QStringLiteral("连接"));

        probe.child<QAction>("MenuEnglish")->trigger();
        QCOMPARE(tabs->tabText(0), QStringLiteral("Command List"));
        QCOMPARE(w->panel().panel()->findChild<QAction *>(QStringLiteral("Menu2_Move"))->text(), QStringLiteral("Move"));
        QCOMPARE(w->panel().panel()->findChild<QPushButton *>(QStringLiteral("btnsl"))->text(), QStringLiteral("Unlock"));
        QCOMPARE(probe.button()->text(), QStringLiteral("Connect"));
        QCOMPARE(w->menuBar()->actions().at(0)->text(), QStringLiteral("&File"));
        QCOMPARE(probe.child<QAction>("Menuexit")->text(), QStringLiteral("E&xit"));
        QCOMPARE(probe.child<QPushButton>("btnaddcmd")->text(), QStringLiteral("Add"));
        QCOMPARE(probe.child<QLabel>("labtime")->text(), QStringLiteral("Time"));
        QCOMPARE(probe.child<QAction>("ItemReplace")->text(), QStringLiteral("Replace"));
        QCOMPARE(w->editor().commandList()->header(CommandListModel::ColumnIdent), QStringLiteral("NO."));
        QCOMPARE(w->editor().commandList()->header(CommandListModel::ColumnCmd), QStringLiteral("Data"));
        // Entries without a row keep their own names.
        QCOMPARE(probe.child<QAction>("MenuChineseCN")->text(), QStringLiteral("简体中文"));
        QCOMPARE(probe.child<QLabel>("Label1")->text(), QStringLiteral("ms"));
        // The check mark has to move with the choice: the new entry is checked and the Simplified
        // Chinese one is not.
        QVERIFY(probe.child<QAction>("MenuEnglish")->isChecked());
        QVERIFY(!probe.child<QAction>("MenuChineseCN")->isChecked());
        QCOMPARE(probe.config(QStringLiteral("Lang")), QStringLiteral("English"));
        QCOMPARE(w->LangString(QStringLiteral("Tmain.Listisempty")), QStringLiteral("List is empty"));

        probe.child<QAction>("MenuChineseTW")->trigger();
        QCOMPARE(tabs->tabText(1), QStringLiteral("檔案"));
        // The expected header is looked up in the table, so this line checks that the model
        // follows the switch, not how the text is worded.
        QCOMPARE(w->editor().commandList()->header(CommandListModel::ColumnCmd),
                 TextTable::PickLangText(TextTable::builtIn().raw(TextTable::kOther, QStringLiteral("Tmain.ColumnCmd.Header")),
                                         QStringLiteral("zh-TW")));
        QCOMPARE(probe.config(QStringLiteral("Lang")), QStringLiteral("zh-TW"));
    }

    // Texts set once and never captioned by name follow a switch too: the delay box's
    // label, and the firmware version of the board on the link.
    void barAndStatusTextsFollowASwitch_data()
    {
        // The entry is the object name of the menu action. The other two columns are read by name
        // in the QTEST lines of the test.
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("delay");
        QTest::addColumn<QString>("firmware");
        QTest::newRow("zh-CN") << "MenuChineseCN" << QStringLiteral("延时") << QStringLiteral("固件版本 : V1170316");
        QTest::newRow("zh-TW") << "MenuChineseTW" << QStringLiteral("延時") << QStringLiteral("韌體版本 : V1170316");
        QTest::newRow("English") << "MenuEnglish" << QStringLiteral("Delay")
                                 << QStringLiteral("Firmware Version : V1170316");
    }
    void barAndStatusTextsFollowASwitch()
    {
        QFETCH(QString, entry);
        // Declared before the probe, so the board is destroyed after the window whose link uses
        // it.
        BoardSim sim({QStringLiteral("--model"), QStringLiteral("uart")});
        QVERIFY(sim.start(true, false));
        // Started in another language, so that the row's is a switch.
        WindowProbe probe(entry == QLatin1StringView("MenuEnglish") ? "[Config]\nLang=zh-TW\n"
                                                                      : "[Config]\nLang=English\n");
        QVERIFY(probe.openConnected(sim.tcpUrl()));
        // The version text must be on screen before the switch. Otherwise the test would only see
        // it written for the first time in the new language, not reworded.
        QTRY_VERIFY(!probe.version().isEmpty());
        probe.child<QAction>(entry.toLatin1().constData())->trigger();
        // QTEST compares with the current row's column of that name, so delay and firmware need no
        // QFETCH.
        QTEST(probe.child<QLabel>("Label3")->text(), "delay");
        QTEST(probe.version(), "firmware");
    }

    // Tooltips are texts like captions: a switch changes them, on every channel.
    void tooltipsFollowTheLanguage()
    {
        WindowProbe probe;
        Tmain *w = probe.open();
        // Builds the table key from the control's name, so Button2 gives Tmain.Button2.Hint, and
        // picks that entry's text for one language.
        const auto hint = [](const char *name, const char *language) {
            return TextTable::PickLangText(
                TextTable::builtIn().raw(TextTable::kOther, QStringLiteral("Tmain.%1.Hint").arg(QLatin1StringView(name))),
                QString::fromLatin1(language));
        };
        ServoPanel *panel = w->panel().panel();
        // One tooltip is compared with a written-out text, so the test does not rest on the table
        // alone: comparing table with table would also pass on a wrong entry.
        QCOMPARE(panel->servo(1)->findChild<QWidget *>(QStringLiteral("EditnumXD"))->toolTip(),
                 QStringLiteral("Offset from the reference position"));
        QCOMPARE(probe.child<QWidget>("Button2")->toolTip(), hint("Button2", "English"));

        probe.child<QAction>("MenuChineseTW")->trigger();
        for (const char *name : {"Button2", "btnmp3palyadd", "btnmp3stopadd", "editmp3name", "TrackBar1",
                                 "ColorBoxRX", "ColorBoxTX"})
            QCOMPARE(probe.child<QWidget>(name)->toolTip(), hint(name, "zh-TW"));
        // The same control name exists in every channel, so it is looked up within the channel.
        // Two channels far apart are checked.
        for (int n : {1, 32})
            QCOMPARE(panel->servo(n)->findChild<QWidget *>(QStringLiteral("EditnumXD"))->toolTip(),
                     hint("EditnumXD", "zh-TW"));
        // Guards the comparisons above: if both languages had the same text, they would pass
        // without any switch.
        QVERIFY(hint("EditnumXD", "zh-TW") != hint("EditnumXD", "English"));

        // Parts a channel builds when they are first shown are worded as if they had
        // been there all along, and follow a later switch.
        TFServo *s5 = panel->servo(5);
        // A missing part gives a readable text instead of a null access, so the comparison fails
        // and says why.
        const auto tip = [s5](const char *name) {
            const auto *part = s5->findChild<QWidget *>(QLatin1StringView(name));
            return part ? part->toolTip() : QStringLiteral("(not built)");
        };
        // These two calls and the double-click below make channel 5 build its late parts while the
        // window is in Traditional Chinese. Their first wording must therefore already be in that
        // language.
        s5->SetServoShowJD(true);
        s5->setMoveMode(true);
        QWidget *handle = s5->findChild<QWidget *>(QStringLiteral("setting"));
        QVERIFY(handle);
        QTest::mouseDClick(handle, Qt::LeftButton, {}, handle->rect().center());
        QVERIFY(s5->colorEditorOpen());
        for (const char *name : {"Editbarnum_JD", "EditnumXD_JD", "setting", "Edit1"})
            QCOMPARE(tip(name), hint(name, "zh-TW"));
        // The parts exist by now, so this switch checks that they are reworded along with the
        // rest, not only worded when built.
        probe.child<QAction>("MenuEnglish")->trigger();
        for (const char *name : {"Editbarnum_JD", "EditnumXD_JD", "setting", "Edit1"})
            QCOMPARE(tip(name), hint(name, "English"));
        s5->setMoveMode(false);
        s5->SetServoShowJD(false);
        // Back to Traditional Chinese, the language in which the cross of the message box is
        // expected below.
        probe.child<QAction>("MenuChineseTW")->trigger();

        // A frame without captions of its own, as a message box, words its cross too.
        fxMessageDlg(w->messageLayer(), QStringLiteral("?"), TMsgDlgType::mtInformation,
                     msgDlgButtons({TMsgDlgBtn::mbOK}), TMsgDlgBtn::mbOK);
        TMsgFrame *box = TMsgFrame::CurrentMsgFrame();
        QVERIFY(box);
        QCOMPARE(box->closeCross()->toolTip(), QStringLiteral("關閉"));
        // Closing the box by its cross also shows that the cross works, and the wait makes sure
        // the box is gone before the window is.
        box->closeCross()->click();
        QTRY_VERIFY(!TMsgFrame::CurrentMsgFrame());
    }

    // Alt+letter reaches every menu and entry in each language, and no letter is
    // shared within one menu.
    void menuMnemonicsAreUniquePerMenu()
    {
        WindowProbe probe;
        Tmain *w = probe.open();
        for (const char *language : {"MenuChineseCN", "MenuChineseTW", "MenuEnglish"}) {
            probe.child<QAction>(language)->trigger();
            // Checks one menu at a time with a fresh set, so two menus may use the same letter but
            // one menu may not use it twice. A failing QVERIFY2 returns from the lambda only: the
            // failure is recorded and the loop goes on to the next menu.
            const auto check = [&](const QList<QAction *> &actions) {
                QSet<QKeySequence> seen;
                for (QAction *a : actions) {
                    if (a->isSeparator() || a->objectName().startsWith(QLatin1StringView("MenuChinese"))
                        || a->objectName() == QLatin1StringView("MenuEnglish"))
                        continue; // the languages name themselves
                    // The letter after the ampersand becomes an Alt shortcut: "&File" gives Alt+F
                    // and "E&xit" gives Alt+X. A text without an ampersand gives an empty
                    // sequence, which fails the check below.
                    const QKeySequence letter = QKeySequence::mnemonic(a->text());
                    QVERIFY2(!letter.isEmpty(), qPrintable(a->text()));
                    QVERIFY2(!seen.contains(letter), qPrintable(a->text()));
                    seen.insert(letter);
                }
            };
            // The menu bar counts as a menu of its own, since its titles compete for the same Alt
            // letters.
            check(w->menuBar()->actions());
            for (QAction *top : w->menuBar()->actions())
                check(top->menu()->actions());
        }
    }

    void firstStartAsksForTheLanguage()
    {
        WindowProbe probe(QByteArray{});
        Tmain *w = probe.open();
        // The dialog may come up only after open() has returned, so it is waited for.
        QTRY_VERIFY(TsvFormChooselang::CurrentChooselang());
        TsvFormChooselang::CurrentChooselang()->BtnEnglishClick();
        QTRY_VERIFY(!TsvFormChooselang::CurrentChooselang());
        QCOMPARE(w->FLanguage, QStringLiteral("English"));
        QCOMPARE(probe.config(QStringLiteral("Lang")), QStringLiteral("English"));
        QVERIFY(probe.child<QAction>("MenuEnglish")->isChecked());

        // With config.ini there, the next start does not ask.
        Tmain *again = probe.open();
        // The check must still be pending here and finish on the next line. Without this pair, the
        // missing dialog could just mean that the window had not got round to asking.
        QVERIFY(again->firstRunCheckPending());
        QTRY_VERIFY(!again->firstRunCheckPending());
        QVERIFY(!TsvFormChooselang::CurrentChooselang());
    }

    // An empty checked column means that no language entry is checked, and an empty tab column
    // stands for the designed caption.
    void startLanguage_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("checked");
        QTest::addColumn<QString>("tab");
        QTest::newRow("traditional") << QByteArray("[Config]\nLang=zh-TW\n") << "MenuChineseTW" << "指令列表";
        QTest::newRow("unknown keeps designed texts") << QByteArray("[Config]\nLang=de\n") << "" << "";
    }
    void startLanguage()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, checked);
        QFETCH(QString, tab);
        WindowProbe probe(ini);
        Tmain *w = probe.open();
        // Each of the three entries must be checked exactly when its name is the row's. For the
        // unknown language, no name matches and all three must be unchecked.
        for (const char *name : {"MenuChineseCN", "MenuChineseTW", "MenuEnglish"})
            QCOMPARE(probe.child<QAction>(name)->isChecked(), checked == QLatin1StringView(name));
        // The designed caption is the zh-CN text of the table. The row with the unknown language
        // expects the tab to keep it, although messages come in English there.
        const QString designed = TextTable::PickLangText(
            TextTable::builtIn().raw(TextTable::kOther, QStringLiteral("Tmain.Tabcmd.Text")), QStringLiteral("zh-CN"));
        QCOMPARE(probe.child<QTabWidget>("TabControl1")->tabText(0), tab.isEmpty() ? designed : tab);
        if (tab.isEmpty()) // messages of an unknown language come in English
            QCOMPARE(w->LangString(QStringLiteral("Tmain.MustLink")), QStringLiteral("Please Connect online first!"));
    }
};

QTEST_MAIN(TestLanguage)
#include "tst_language.moc"
