/*
 * Table-driven checks of how version text turns into four numbers and how two such results are
 * ordered. Each slot ending in _data fills the rows that Qt Test then feeds, one by one, to the
 * slot named without that suffix. The comparison rows are text and pass through the parser first,
 * so they depend on its rules for words and missing parts.
 */
#include "update/updateversion.h"

#include <QTest>

using UpdateVersion::Version;

// Test columns keep their values in a QVariant, which needs the type declared as a metatype.
Q_DECLARE_METATYPE(Version)

class TestUpdateVersion final : public QObject
{
    Q_OBJECT

private slots:
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Version>("expected");
        QTest::newRow("four numbers") << "9.5.0.1" << Version{9, 5, 0, 1};
        QTest::newRow("two numbers, the rest 0") << "10.0" << Version{10, 0, 0, 0};
        QTest::newRow("one number") << "7" << Version{7, 0, 0, 0};
        QTest::newRow("a word counts as 0") << "9.5.x.1" << Version{9, 5, 0, 1};
        QTest::newRow("a fifth part is ignored") << "1.2.3.4.5" << Version{1, 2, 3, 4};
        QTest::newRow("empty") << "" << Version{0, 0, 0, 0};
        QTest::newRow("trailing dot") << "9.5." << Version{9, 5, 0, 0};
        QTest::newRow("empty parts") << "..3" << Version{0, 0, 3, 0};
        QTest::newRow("not a number at all") << "latest" << Version{0, 0, 0, 0};
        // A part that is not wholly a number counts as 0, so "5b" gives 0 and not 5; the missing
        // fourth part is 0 too.
        QTest::newRow("digits then letters") << "9.5b.1" << Version{9, 0, 1, 0};
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(Version, expected);
        QCOMPARE(UpdateVersion::ParseVersion(text), expected);
    }

    // Own version against the list's: only a strictly greater one is an update.
    void compare_data()
    {
        QTest::addColumn<QString>("own");
        QTest::addColumn<QString>("offered");
        QTest::addColumn<int>("sign");
        QTest::newRow("same") << "9.5.0.0" << "9.5.0.0" << 0;
        QTest::newRow("build newer") << "9.5.0.0" << "9.5.0.1" << 1;
        QTest::newRow("major newer, short") << "9.5.0.0" << "10.0" << 1;
        QTest::newRow("older") << "9.5.0.0" << "9.4.99.99" << -1;
        QTest::newRow("word part") << "9.5.0.0" << "9.5.x.1" << 1;
        QTest::newRow("numbers, not text") << "9.10.0.0" << "9.9.0.0" << -1;
        QTest::newRow("missing version") << "9.5.0.0" << "" << -1;
        QTest::newRow("first difference decides") << "1.9.9.9" << "2.0.0.0" << 1;
    }
    void compare()
    {
        QFETCH(QString, own);
        QFETCH(QString, offered);
        QFETCH(int, sign);
        const int result = UpdateVersion::CompareVersion(UpdateVersion::ParseVersion(offered),
                                                         UpdateVersion::ParseVersion(own));
        // Reduces the result to -1, 0 or 1, so only its sign matters: a result of 7 gives 1 - 0 =
        // 1. The offered version is the first argument, hence 1 means it is newer.
        QCOMPARE((result > 0) - (result < 0), sign);
    }

    void ownVersionIsTheBuildsFourNumbers()
    {
        const QString text = UpdateVersion::FileVersionText();
        QCOMPARE(text.split(u'.').size(), 4);
        QCOMPARE(UpdateVersion::ParseVersion(text), UpdateVersion::ParseVersion(QStringLiteral(KORVAND_VERSION)));
    }
};

QTEST_APPLESS_MAIN(TestUpdateVersion)
#include "tst_updateversion.moc"
