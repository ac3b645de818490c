// The list grid's columns: the last fills the width, unless the user sized them; its
// cells' text elided as Qt elides it.
#include "ui/captionedmodel.h"
#include "ui/listgrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QStringListModel>
#include <QTest>

namespace {
class TwoColumns final : public CaptionedModel
{
public:
    TwoColumns()
        : CaptionedModel(QStringLiteral("a"), QStringLiteral("b"))
    {
    }
    int rowCount(const QModelIndex &) const override { return 0; }
    QVariant data(const QModelIndex &, int) const override { return {}; }
};
} // namespace

class TestListGrid final : public QObject
{
    Q_OBJECT

private slots:
    void lastColumnFillsTheWidth()
    {
        TwoColumns model;
        ListGrid grid;
        grid.setModel(&model);
        grid.setFirstColumnWidth(41);
        grid.resize(300, 200);
        grid.show();
        QTRY_COMPARE(grid.columnWidth(1), 300 - 41 - 25);
        grid.resize(400, 100);
        QTRY_COMPARE(grid.columnWidth(1), 400 - 41 - 25);
    }

    // The grid elides a long text from a head of it; the result is the whole text's.
    void elidesAsTheWholeText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QString line;
        for (int n = 1; n <= 32; ++n)
            line += QStringLiteral("#%1P%2").arg(n).arg(1000 + 37 * n);
        line += QStringLiteral("T500");
        QTest::newRow("a long line") << line << 230;
        QTest::newRow("a long line, wide cell") << line << 900;
        QTest::newRow("a long line, no room") << line << 3;
        QTest::newRow("a long line, no width") << line << 0;
        QTest::newRow("a short line") << QStringLiteral("#1P1500T100") << 230;
        // Narrow characters: the head fits though the whole does not.
        QTest::newRow("narrow characters") << QString(400, u'i') + QString(400, u'W') << 230;
        QTest::newRow("narrow characters, all fit") << QString(60, u'.') << 900;
        // A character outside the basic plane across the head's end stays whole.
        QString pairs;
        for (int i = 0; i < 200; ++i)
            pairs += QStringLiteral("a\U0001F600");
        for (int offset = 0; offset < 3; ++offset)
            QTest::newRow(qPrintable(QStringLiteral("surrogate pairs %1").arg(offset))) << pairs.mid(offset) << 230;
    }

    void elidesAsTheWholeText()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        const QFontMetrics metrics(QApplication::font());
        QCOMPARE(ListGrid::elidedText(metrics, text, width), metrics.elidedText(text, Qt::ElideRight, width));
    }

    // A cell shows its text elided for its width and font now, not as it was elided
    // before: the grid keeps elided texts.
    void cellsElideAnewWhenNarrowedOrRefonted()
    {
        QStringListModel texts(QStringList(6, QString(300, u'W')));
        const auto shown = [&](int width, int pointSize, ListGrid *grid) {
            grid->setModel(&texts);
            QFont f = grid->font();
            f.setPointSize(pointSize);
            grid->setFont(f);
            grid->resize(width, 200);
            grid->show();
            grid->setColumnWidth(0, width - 30);
            QCoreApplication::processEvents();
            return grid->viewport()->grab().toImage();
        };
        ListGrid grid;
        shown(400, 10, &grid);
        for (const auto &[width, pointSize] : {std::pair{300, 10}, std::pair{300, 13}}) {
            ListGrid fresh;
            QCOMPARE(shown(width, pointSize, &grid), shown(width, pointSize, &fresh));
        }
    }

    void userWidthsStay()
    {
        TwoColumns model;
        ListGrid grid;
        grid.setModel(&model);
        grid.setFirstColumnWidth(150);
        grid.setUserResizable();
        grid.resize(313, 200);
        grid.show();
        QTRY_COMPARE(grid.columnWidth(0), 150);
        grid.horizontalHeader()->resizeSection(1, 60); // the user drags the Size column narrower
        grid.resize(313, 120);                          // the splitter moves
        grid.resize(330, 120);
        QCoreApplication::processEvents();
        QCOMPARE(grid.columnWidth(0), 150);
        QCOMPARE(grid.columnWidth(1), 60);
    }
};

QTEST_MAIN(TestListGrid)
#include "tst_listgrid.moc"
