// The list grid's columns: the last fills the width, unless the user sized them.
#include "ui/captionedmodel.h"
#include "ui/listgrid.h"

#include <QHeaderView>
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
