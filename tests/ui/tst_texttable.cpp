/*
 * Checks how a stored value is split into its three language texts, how rows are found by section
 * and key, and whether the built-in table is complete. PickLangText() does the splitting;
 * LangString() finds a row in a table and gives its text for one language, while raw() returns the
 * value with its separators. The first tests use small hand-written values, the later ones the
 * shared table from builtIn(), which also makes the language resource available to open.
 */
#include "ui/texttable.h"

#include <QFile>
#include <QTest>

class TestTextTable final : public QObject
{
    Q_OBJECT

private slots:
    void pickLangText_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("text");
        const QString row = QStringLiteral("失力~!@#$失力~!@#$Unlock~!@#$");
        // Each text is closed by ~!@#$, in the order zh-CN, zh-TW, English. Here the first two
        // texts are equal, so the zh-TW row below uses a value whose three texts all differ.
        QTest::newRow("zh-CN") << row << "zh-CN" << "失力";
        QTest::newRow("zh-TW") << "列表为空~!@#$列表為空~!@#$List is empty~!@#$" << "zh-TW" << "列表為空";
        QTest::newRow("English") << row << "English" << "Unlock";
        // The language name is matched exactly, case included. ZH-cn, en and an empty name match
        // neither Chinese name and so get the third text.
        QTest::newRow("other case reads English") << row << "ZH-cn" << "Unlock";
        QTest::newRow("unknown reads English") << row << "en" << "Unlock";
        QTest::newRow("empty reads English") << row << "" << "Unlock";
        QTest::newRow("text after the third ignored") << "a~!@#$b~!@#$c~!@#$tail" << "English" << "c";
        // With two closed texts the third position does not exist: English gives an empty string
        // and does not fall back to one of the others.
        QTest::newRow("two texts, zh-CN") << "甲~!@#$乙~!@#$" << "zh-CN" << "甲";
        QTest::newRow("two texts, zh-TW") << "甲~!@#$乙~!@#$" << "zh-TW" << "乙";
        QTest::newRow("two texts, English") << "甲~!@#$乙~!@#$" << "English" << "";
        // A text counts once its separator follows, so abc without one yields nothing, even for
        // the first language.
        QTest::newRow("unclosed text") << "abc" << "zh-CN" << "";
        QTest::newRow("empty value") << "" << "zh-TW" << "";
        QTest::newRow("pipe and spaces kept") << "x~!@#$y~!@#$Files (*.kvx)|*.kvx~!@#$" << "English" << "Files (*.kvx)|*.kvx";
    }
    void pickLangText()
    {
        QFETCH(QString, value);
        QFETCH(QString, language);
        QFETCH(QString, text);
        QCOMPARE(TextTable::PickLangText(value, language), text);
    }

    void keysMatchInAnyCase()
    {
        // The bytes start with a UTF-8 byte order mark, which must not hide the first section
        // header. The key is stored with a lower-case "text" and asked for below in two other
        // spellings.
        const TextTable t(QByteArray("\xEF\xBB\xBF[Other]\r\nTmain.MenuIimg.text=a~!@#$b~!@#$c~!@#$\r\n"
                                     "[Strings]\r\nTmain.X=#1;2=3~!@#$b~!@#$c~!@#$\r\n"));
        QVERIFY(t.contains(TextTable::kOther, QStringLiteral("Tmain.MenuIimg.Text")));
        QCOMPARE(t.raw(TextTable::kOther, QStringLiteral("TMAIN.MENUIIMG.TEXT")), QStringLiteral("a~!@#$b~!@#$c~!@#$"));
        // "#", ";" and "=" inside a value are part of it.
        QCOMPARE(t.LangString(QStringLiteral("tmain.x"), QStringLiteral("zh-CN")), QStringLiteral("#1;2=3"));
        // QCOMPARE treats null and empty strings as equal, so this holds for either kind of "no
        // text".
        QCOMPARE(t.LangString(QStringLiteral("Tmain.Missing"), QStringLiteral("zh-CN")), QString());
    }

    void builtInMessages_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("text");
        // These rows go through the real table, so changing a message's wording there means
        // changing it here as well.
        QTest::newRow("list empty, zh-CN") << "Tmain.Listisempty" << "zh-CN" << "列表为空";
        QTest::newRow("list empty, zh-TW") << "Tmain.Listisempty" << "zh-TW" << "列表為空";
        QTest::newRow("list empty, English") << "Tmain.Listisempty" << "English" << "List is empty";
        QTest::newRow("must link, zh-CN") << "Tmain.MustLink" << "zh-CN" << "请联机之后再操作！";
        QTest::newRow("must link, zh-TW") << "Tmain.MustLink" << "zh-TW" << "請聯機之後再操作！";
        // The name en is not a known language and reaches the English text as the third-position
        // default.
        QTest::newRow("must link, en") << "Tmain.MustLink" << "en" << "Please Connect online first!";
        QTest::newRow("version, lower case key") << "tmain.fver" << "English" << "Firmware Version";
        QTest::newRow("missing key") << "Tmain.NoSuchMessage" << "zh-TW" << "";
    }
    void builtInMessages()
    {
        QFETCH(QString, key);
        QFETCH(QString, language);
        QFETCH(QString, text);
        QCOMPARE(TextTable::builtIn().LangString(key, language), text);
    }

    // Every row must give a text in each language: a missing one shows as an empty
    // caption or message.
    void builtInRowsAreComplete()
    {
        const TextTable &t = TextTable::builtIn();
        for (const QLatin1StringView section : {TextTable::kOther, TextTable::kStrings}) {
            const QStringList keys = t.keys(section);
            // An empty or badly loaded section would pass the loop below without a single check;
            // the lower bound on the key count rules that out.
            QVERIFY2(keys.size() > 40, qPrintable(QString(section)));
            for (const QString &key : keys) {
                const QString value = t.raw(section, key);
                for (const char *lang : {"zh-CN", "zh-TW", "English"})
                    QVERIFY2(!TextTable::PickLangText(value, QString::fromLatin1(lang)).isEmpty(),
                             qPrintable(key + u' ' + QString::fromLatin1(lang)));
            }
        }
        // The loop above sees the rows that exist and cannot notice one that is gone. These keys
        // are therefore looked up by name, and their texts are already covered by the loop.
        for (const char *key : {"Tmain.MustLink", "Tmain.Connect", "Tmain.DisConnect", "Tmain.TCPConnectFailed",
                                "Tmain.Fver", "Tmain.PortNoPermission", "Tmain.PortNotFound", "Tmain.PortBusy",
                                "Tmain.PortOpenFailed", "Tmain.PortLost", "Tmain.TcpPortInvalid",
                                "Tmain.TcpConnectionLost", "Tmain.SettingsWriteFailed", "TsvFormUpdate.Retry"})
            QVERIFY2(t.contains(TextTable::kStrings, QString::fromLatin1(key)), key);
    }

    // The controls whose captions do not say what they do; each needs a tooltip row in
    // every language, told apart from the English one (a copied row is untranslated).
    void tooltipRowsInThreeLanguages_data()
    {
        QTest::addColumn<QString>("key");
        // The fixed names make a removed row fail. The table's own .Hint keys are added after
        // them, so a new tooltip is tested without being listed here; a key in both sets runs
        // twice, the second time tagged "(listed)".
        for (const char *name :
             {"EditnumXD", "EditnumXD_JD", "Editbarnum", "Editbarnum_JD", "bar", "setting", "Button2", "btnmp3led",
              "editmp3name", "btnmp3palyadd", "btnmp3stopadd", "TrackBar1", "ColorBoxRX", "ColorBoxTX", "btnsl",
              "btnreadpwm", "btnstop", "ComboBoxDeviceName", "ComboBoxDeviceBaud"})
            QTest::newRow(name) << QStringLiteral("Tmain.%1.Hint").arg(QLatin1StringView(name));
        QTest::newRow("close cross") << QStringLiteral("DialogFrame.btExit.Hint");
        for (const QString &key : TextTable::builtIn().keys(TextTable::kOther)) {
            if (key.endsWith(QLatin1StringView(".Hint")))
                QTest::newRow(qPrintable(key + QStringLiteral(" (listed)"))) << key;
        }
    }

    void tooltipRowsInThreeLanguages()
    {
        QFETCH(QString, key);
        const TextTable &t = TextTable::builtIn();
        QVERIFY(t.contains(TextTable::kOther, key));
        const QString value = t.raw(TextTable::kOther, key);
        const QString cn = TextTable::PickLangText(value, QStringLiteral("zh-CN"));
        const QString tw = TextTable::PickLangText(value, QStringLiteral("zh-TW"));
        const QString en = TextTable::PickLangText(value, QStringLiteral("English"));
        QVERIFY(!cn.isEmpty() && !tw.isEmpty() && !en.isEmpty());
        // Each Chinese text is compared with the English one but not with the other, since
        // simplified and traditional wording can be the same.
        QVERIFY2(cn != en && tw != en, qPrintable(value));
    }

    void resourceFormat()
    {
        // Constructing the QFile just stores the path. The resource is looked up by open(), so
        // builtIn() has to run before that call, not before this line.
        QFile f(QStringLiteral(":/lang/lang.ini"));
        (void)TextTable::builtIn(); // registers the resource
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        // Each CR LF pair holds one LF, so equal counts mean that no line ends in a bare LF.
        QCOMPARE(bytes.count('\n'), bytes.count("\r\n"));
    }
};

QTEST_APPLESS_MAIN(TestTextTable)
#include "tst_texttable.moc"
