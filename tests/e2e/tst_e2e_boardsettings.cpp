// The Tool menu's board settings against the simulated board, over TCP and a
// pseudo-terminal: changes reach the board's "conf", and reading the settings brings
// them back into the options dialog, config.ini and set.ini.
#include "boardsim.h"
#include "windowprobe.h"

#include "settings/settings.h"
#include "boardsettings/tsvformoptions.h"
#include "boardsettings/tsvformps2.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionButton>

namespace {

// A user clicks a check box on its mark: the middle of a box stretched across the
// dialog is empty space that takes no click.
void clickCheckBox(QCheckBox *box)
{
    QStyleOptionButton option;
    option.initFrom(box);
    const QRect mark = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    QTest::mouseClick(box, Qt::LeftButton, {}, mark.center());
}

// The board's own settings file, as the simulator keeps it in its storage folder.
QByteArray boardConf(const QTemporaryDir &storage)
{
    QFile f(QDir(storage.path()).filePath(QStringLiteral("conf")));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QRegularExpression iniLine(const QString &key, const QString &value)
{
    return QRegularExpression(QStringLiteral("(^|\\n)") + QRegularExpression::escape(key) +
                              QStringLiteral("=") + QRegularExpression::escape(value) +
                              QStringLiteral("\\r\\n"));
}

} // namespace

class TestE2eBoardSettings final : public QObject
{
    Q_OBJECT

private slots:
    void changesComeBackFromTheBoard_data()
    {
        QTest::addColumn<bool>("tcp");
        QTest::newRow("tcp") << true;
        QTest::newRow("pty") << false;
    }
    void changesComeBackFromTheBoard()
    {
        QFETCH(bool, tcp);
        QTemporaryDir storage;
        BoardSim sim({QStringLiteral("--model"), tcp ? QStringLiteral("uart2216") : QStringLiteral("2216"),
                      QStringLiteral("--storage"), storage.path()});
        QVERIFY(sim.start(tcp, !tcp));
        if (!tcp)
            qputenv("KORVAND_EXTRA_PORTS", sim.ptyPath().toUtf8());
        WindowProbe probe;
        Tmain *w = probe.openConnected(tcp ? sim.tcpUrl() : sim.ptyPath());
        QVERIFY(w);
        const QString psKey = Settings::ps2Keys().at(3); // PS2_L_R

        // UART 2 to 38400 and the buzzer alarm off, each written once the board confirms.
        QAction *options = probe.child<QAction>("Menusetting");
        QVERIFY(options->isEnabled());
        options->trigger();
        TsvFormOptions *f = TsvFormOptions::OptionsFrame();
        QVERIFY(f);
        QTest::mouseClick(f->rateButton(2, QStringLiteral("38400")), Qt::LeftButton);
        QTRY_COMPARE(probe.config(QStringLiteral("Baud2")), QStringLiteral("38400"));
        QTRY_COMPARE(probe.toast(), QStringLiteral("Set up successfully."));
        QVERIFY(f->rateButton(2, QStringLiteral("38400"))->isChecked());
        QVERIFY(!f->buzzerBox()->isChecked());
        clickCheckBox(f->buzzerBox());
        QVERIFY(f->buzzerBox()->isChecked());
        QTRY_COMPARE(probe.config(QStringLiteral("FMQ")), QStringLiteral("0"));
        QTRY_COMPARE(probe.toast(), QStringLiteral("Close the low pressure alarm buzzer success"));
        QTest::mouseClick(f->okButton(), Qt::LeftButton);
        QTRY_VERIFY(!TsvFormOptions::OptionsFrame());

        // A PS2 map stored on the board.
        probe.child<QAction>("Menups2")->trigger();
        TsvFormPs2 *ps2 = TsvFormPs2::Ps2Frame();
        QVERIFY(ps2);
        ps2->box(3)->setText(QStringLiteral("#3GC2"));
        QTest::mouseClick(ps2->okButton(), Qt::LeftButton);
        QTRY_VERIFY(!TsvFormPs2::Ps2Frame());
        QTRY_COMPARE(probe.toast(), QStringLiteral("Set up successfully."));
        QCOMPARE(sim.receivedCommands().filter(QStringLiteral("#PS2#")).size(), 1);

        // The board holds all three.
        const QByteArray conf = boardConf(storage);
        QVERIFY2(conf.contains("\"Usart2_BaudRate\":\"38400\""), conf.constData());
        QVERIFY2(conf.contains("\"FMQ\":\"0\""), conf.constData());
        QVERIFY2(conf.contains("\"PS2_L_R\":\"#3GC2\""), conf.constData());

        // The host forgets them; reading the settings brings the board's values back.
        QVERIFY(w->settings().setValues({{QStringLiteral("Baud2"), QStringLiteral("9600")},
                                         {QStringLiteral("FMQ"), QStringLiteral("1")},
                                         {psKey, QStringLiteral("#0GC1")}}));
        w->held() = w->settings().held();
        options->trigger();
        f = TsvFormOptions::OptionsFrame();
        QVERIFY(f);
        QCOMPARE(f->tickedRate(2), QStringLiteral("9600"));
        QVERIFY(!f->buzzerBox()->isChecked());
        QTest::mouseClick(f->readButton(), Qt::LeftButton);
        QTRY_COMPARE(probe.toast(), QStringLiteral("Read complete"));
        QCOMPARE(f->tickedRate(2), QStringLiteral("38400"));
        QVERIFY(f->buzzerBox()->isChecked());
        QCOMPARE(probe.config(QStringLiteral("Baud2")), QStringLiteral("38400"));
        QCOMPARE(probe.config(QStringLiteral("FMQ")), QStringLiteral("0"));
        QCOMPARE(probe.config(psKey), QStringLiteral("#3GC2"));

        QFile setIni(probe.dir.filePath(QStringLiteral("set.ini")));
        QVERIFY(setIni.open(QIODevice::ReadOnly));
        const QString text = QString::fromLatin1(setIni.readAll());
        QVERIFY2(text.startsWith(QLatin1StringView("[Config]\r\n")), qPrintable(text));
        QVERIFY2(text.contains(iniLine(QStringLiteral("Usart2_BaudRate"), QStringLiteral("38400"))),
                 qPrintable(text));
        QVERIFY2(text.contains(iniLine(QStringLiteral("FMQ"), QStringLiteral("0"))), qPrintable(text));
        QVERIFY2(text.contains(iniLine(psKey, QStringLiteral("#3GC2"))), qPrintable(text));
        QTest::mouseClick(f->okButton(), Qt::LeftButton);
        QTRY_VERIFY(!TsvFormOptions::OptionsFrame());
        // The close stores what the dialog shows: the board's values stay.
        QCOMPARE(probe.config(QStringLiteral("Baud2")), QStringLiteral("38400"));
        QCOMPARE(probe.config(QStringLiteral("FMQ")), QStringLiteral("0"));

        // The PS2 dialog shows the board's map when next opened.
        probe.child<QAction>("Menups2")->trigger();
        ps2 = TsvFormPs2::Ps2Frame();
        QVERIFY(ps2);
        QCOMPARE(ps2->box(3)->text(), QStringLiteral("#3GC2"));
        ps2->btExitClick();
        QTRY_VERIFY(!TsvFormPs2::Ps2Frame());
    }
};

QTEST_MAIN(TestE2eBoardSettings)
#include "tst_e2e_boardsettings.moc"
