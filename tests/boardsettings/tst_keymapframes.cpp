// The PS2 and NRF24 key-map dialogs offscreen over a window, with a recorder for a link.
#include "boardsettings/boardsettingsdialogs.h"
#include "boardsettings/tsvformnrf24.h"
#include "boardsettings/tsvformps2.h"
#include "boardsettingsfixture.h"
#include "ui/closecross.h"
#include "support/layerwindow.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSvgRenderer>
#include <QSvgWidget>
#include <QTest>

namespace {

// Drives the two key-map dialogs through their real boxes and buttons and checks what reaches the
// link, the settings file and the values in memory. The fixture adds a window and the dialog
// opener to the controller, and a dialog opened through it takes its texts from the controller's
// current values. OK sends one command and stores the keys, while the close cross discards what
// was typed. Closed dialogs disappear a little later, so tests either wait for that or leave it to
// init(). Two further tests check the layout of the boxes, and the last one the captions.
struct DialogsFixture : BoardSettingsFixture
{
    // Declared before dialogs, which is built on window.layer and must also be destroyed before
    // it.
    LayerWindow window;
    BoardSettingsDialogs dialogs{window.layer, *controller, QStringLiteral("English")};
};

} // namespace

class TestKeyMapFrames final : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test and data row. Some tests end right after acceptClose(), so this waits
    // until both frames are gone and the next test cannot meet an old one.
    void init() { QTRY_VERIFY(!TsvFormPs2::Ps2Frame() && !TsvFormNrf24::Nrf24Frame()); }

    void ps2DefaultsByteForByte()
    {
        DialogsFixture f;
        // The frame is deleted some time after it closes. QPointer turns null then, which lets the
        // last line of the test wait for it.
        QPointer<TsvFormPs2> frame = f.dialogs.ShowPs2Frame();
        QVERIFY(frame && frame->isVisible());
        QCOMPARE(frame->texts(), QStringList(12, u"#0GC1"_qs));
        QTest::mouseClick(frame->okButton(), Qt::LeftButton);
        QCOMPARE(f.sent, QStringList{kDefaultPs2});
        // The keys are in the file straight after the click: no answer from the board has been fed
        // in.
        for (const QString &key : Settings::ps2Keys())
            QCOMPARE(f.config(key), u"#0GC1"_qs);
        QTRY_VERIFY(!frame);
    }

    void nrfDefaultsByteForByte()
    {
        DialogsFixture f;
        QPointer<TsvFormNrf24> frame = f.dialogs.ShowNrf24Frame();
        QVERIFY(frame && frame->isVisible());
        QTest::mouseClick(frame->okButton(), Qt::LeftButton);
        QCOMPARE(f.sent, QStringList{kDefaultNrf});
        // As with the PS2 map, storing does not wait for the board's confirmation.
        for (const QString &key : Settings::nrfKeys())
            QCOMPARE(f.config(key), u"#0GC1"_qs);
        QTRY_VERIFY(!frame);
    }

    // A snapshot changes what the dialogs show when they are next opened.
    void snapshotShowsWhenNextOpened()
    {
        DialogsFixture f;
        f.controller->btnreadallsetClick();
        // The snapshot names only two keys, one for each dialog. The other boxes keep their
        // defaults.
        f.tick(u"#Start\r\n{\"PS2_R_1\":\"#3GC2\",\"Nrf24L05\":\"#9GC4\"}\r\n#End\r\n"_qs);
        QPointer<TsvFormPs2> ps2 = f.dialogs.ShowPs2Frame();
        QCOMPARE(ps2->box(10)->text(), u"#3GC2"_qs);
        QCOMPARE(ps2->box(10)->objectName(), u"PS2_R_1"_qs);
        ps2->ps2btnokClick();
        // Boxes count from 0 but the command counts from 1, so box 10 is sent as #11K with the new
        // value, and box 11 follows as #12K with its default.
        QVERIFY(f.sent.constLast().contains(u"#11K#3GC2#12K#0GC1\r\n"));
        QTRY_VERIFY(!ps2);
        TsvFormNrf24 *nrf = f.dialogs.ShowNrf24Frame();
        QCOMPARE(nrf->box(4)->text(), u"#9GC4"_qs);
        // Index 4 is the fifth key. Here the box's object name differs from the settings key,
        // Nrf24L05, whereas a PS2 box bears the key itself.
        QCOMPARE(nrf->box(4)->objectName(), u"nrfkey5"_qs);
        nrf->acceptClose();
    }

    void closeCrossStoresNothing()
    {
        DialogsFixture f;
        QPointer<TsvFormPs2> ps2 = f.dialogs.ShowPs2Frame();
        ps2->box(0)->setText(u"#5GC5"_qs);
        QTest::mouseClick(ps2->closeCross(), Qt::LeftButton);
        QTRY_VERIFY(!ps2);
        QPointer<TsvFormNrf24> nrf = f.dialogs.ShowNrf24Frame();
        nrf->box(0)->setText(u"#5GC5"_qs);
        QTest::mouseClick(nrf->closeCross(), Qt::LeftButton);
        QTRY_VERIFY(!nrf);
        QVERIFY(f.sent.isEmpty());
        QVERIFY(f.heldChanges().isEmpty());
        QVERIFY(!f.settings.fileExists());
        // Opening the dialog again proves that the typed text was dropped: box 0 shows the default
        // and not #5GC5.
        ps2 = f.dialogs.ShowPs2Frame();
        QCOMPARE(ps2->box(0)->text(), u"#0GC1"_qs);
        ps2->acceptClose();
    }

    void controlCharacterSendsNothing_data()
    {
        QTest::addColumn<bool>("nrf");
        QTest::addColumn<int>("box");
        QTest::newRow("PS2") << false << 7;
        QTest::newRow("NRF24") << true << 2;
    }
    void controlCharacterSendsNothing()
    {
        QFETCH(bool, nrf);
        QFETCH(int, box);
        DialogsFixture f;
        QLineEdit *edit = nullptr;
        QPushButton *ok = nullptr;
        // The common base class lets the checks below serve both dialogs.
        QPointer<DialogFrame> frame;
        if (nrf) {
            TsvFormNrf24 *n = f.dialogs.ShowNrf24Frame();
            edit = n->box(box);
            ok = n->okButton();
            frame = n;
        } else {
            TsvFormPs2 *p = f.dialogs.ShowPs2Frame();
            edit = p->box(box);
            ok = p->okButton();
            frame = p;
        }
        // Commands end with a line break, so this text would cut the command short and leave
        // "#Format" to start a line of its own.
        edit->setText(u"#1GC1\r\n#Format"_qs);
        ok->click();
        QVERIFY(f.sent.isEmpty());
        QVERIFY(f.heldChanges().isEmpty());
        QCOMPARE(f.notices.size(), 1);
        // The notice carries the settings key of the faulty box, for instance the third NRF24 key
        // for index 2.
        QCOMPARE(f.notices.at(0).args,
                 QStringList{nrf ? Settings::nrfKeys().at(box) : Settings::ps2Keys().at(box)});
        // The dialog stays, pointing at the box.
        QVERIFY(!frame->isClosing());
        QCOMPARE(frame->focusWidget(), edit);
        edit->setText(u"#1GC1"_qs);
        ok->click();
        // Exactly one command: the refused attempt left nothing behind that is sent along with the
        // corrected one.
        QCOMPARE(f.sent.size(), 1);
        QTRY_VERIFY(!frame);
    }

    // Every box stands on the picture, beside its key, none over another.
    void ps2BoxesLieOnThePicture()
    {
        DialogsFixture f;
        TsvFormPs2 *frame = f.dialogs.ShowPs2Frame();
        QWidget *picture = frame->picture();
        // The static casts below rely on this check.
        QVERIFY(qobject_cast<QSvgWidget *>(picture));
        QCOMPARE(picture->size(), TsvFormPs2::kPictureSize);
        QVERIFY(static_cast<QSvgWidget *>(picture)->renderer()->isValid());
        // The drawing's own size equals the widget's, so it is shown unscaled and the box
        // positions fit the keys as drawn.
        QCOMPARE(static_cast<QSvgWidget *>(picture)->renderer()->defaultSize(), TsvFormPs2::kPictureSize);
        for (int i = 0; i < 12; ++i) {
            const QRect r = frame->box(i)->geometry();
            QCOMPARE(r.width(), i == 0 ? 65 : 73);
            QVERIFY2(picture->geometry().contains(r), qPrintable(frame->box(i)->objectName()));
            // Comparing with the earlier boxes only covers each pair once.
            for (int j = 0; j < i; ++j)
                QVERIFY2(!r.intersects(frame->box(j)->geometry()), qPrintable(frame->box(i)->objectName()));
        }
        QVERIFY(frame->dialogs()->rect().contains(frame->okButton()->geometry()));
        frame->acceptClose();
    }

    void nrfBoxesInFourRowsOfThree()
    {
        DialogsFixture f;
        TsvFormNrf24 *frame = f.dialogs.ShowNrf24Frame();
        for (int i = 0; i < 12; ++i) {
            const QRect r = frame->box(i)->geometry();
            QCOMPARE(r.width(), 75);
            // i / 3 * 3 is the first box of the row and i % 3 the top box of the column: box 7
            // must share its y with box 6 and its x with box 1.
            QCOMPARE(r.y(), frame->box(i / 3 * 3)->y());
            QCOMPARE(r.x(), frame->box(i % 3)->x());
            // The first column has no left neighbour. right() is the last pixel inside a box, so a
            // greater x means that the two do not overlap.
            if (i % 3)
                QVERIFY(r.x() > frame->box(i - 1)->geometry().right());
            if (i >= 3)
                QVERIFY(r.y() > frame->box(i - 3)->geometry().bottom());
        }
        frame->acceptClose();
    }

    void captions_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("ok");
        QTest::newRow("zh-CN") << "zh-CN"
                               << "确定";
        QTest::newRow("zh-TW") << "zh-TW"
                               << "確定";
        QTest::newRow("English") << "English"
                                 << "OK";
    }
    void captions()
    {
        QFETCH(QString, language);
        DialogsFixture f;
        // Set before the dialogs are opened, replacing the English that the fixture starts with.
        f.dialogs.setLanguage(language);
        TsvFormPs2 *ps2 = f.dialogs.ShowPs2Frame();
        // Both dialogs are open at the same time here.
        TsvFormNrf24 *nrf = f.dialogs.ShowNrf24Frame();
        QTEST(ps2->okButton()->text(), "ok");
        QTEST(nrf->okButton()->text(), "ok");
        ps2->acceptClose();
        nrf->acceptClose();
    }
};

QTEST_MAIN(TestKeyMapFrames)
#include "tst_keymapframes.moc"
