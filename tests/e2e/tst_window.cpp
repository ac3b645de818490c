// The main window's size and room: its minimum size in every language, where extra
// room goes, the divider kept across runs, and the channel's colour editor.
#include "windowprobe.h"

#include "panel/servopanel.h"
#include "panel/tfservo.h"
#include "ui/listgrid.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QSplitter>
#include <QTest>

namespace {

QByteArray iniFor(const QString &language)
{
    return "[Config]\r\nLang=" + language.toUtf8() + "\r\n";
}

// A caption shows whole when its control is wider than the caption with a little room
// on each side.
QString clipped(const QWidget *w)
{
    if (const auto *b = qobject_cast<const QPushButton *>(w)) {
        if (b->fontMetrics().horizontalAdvance(b->text()) + 6 > b->width())
            return b->objectName() + QStringLiteral(" \"") + b->text() + QStringLiteral("\"");
    } else if (const auto *l = qobject_cast<const QLabel *>(w)) {
        if (l->fontMetrics().horizontalAdvance(l->text()) > l->contentsRect().width())
            return l->objectName() + QStringLiteral(" \"") + l->text() + QStringLiteral("\"");
    }
    return {};
}

// Pairs of the given controls that overlap, as "a/b", in the coordinates of parent.
QStringList overlaps(const QList<QWidget *> &controls, const QWidget *parent)
{
    QStringList out;
    for (qsizetype i = 0; i < controls.size(); ++i) {
        const QRect a(controls[i]->mapTo(parent, QPoint()), controls[i]->size());
        for (qsizetype j = i + 1; j < controls.size(); ++j) {
            const QRect b(controls[j]->mapTo(parent, QPoint()), controls[j]->size());
            if (a.intersects(b))
                out << controls[i]->objectName() + QLatin1Char('/') + controls[j]->objectName();
        }
    }
    return out;
}

} // namespace

class TestWindow final : public QObject
{
    Q_OBJECT

private slots:
    void minimumSizeShowsEverythingWhole_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("Simplified Chinese") << QStringLiteral("zh-CN");
        QTest::newRow("Traditional Chinese") << QStringLiteral("zh-TW");
        QTest::newRow("English") << QStringLiteral("English");
    }
    void minimumSizeShowsEverythingWhole()
    {
        QFETCH(QString, language);
        WindowProbe probe(iniFor(language));
        Tmain *w = probe.open();
        ServoPanel *panel = w->panel().panel();
        panel->setBusServoButtons(true); // the widest panel: Unlock and Read shown
        // The minimum settles as the shrinking list's scroll bars come and go: ask again
        // until the window sits at the minimum it ends with.
        QTRY_VERIFY2((w->resize(1, 1), w->size() == w->minimumSize()),
                     qPrintable(QStringLiteral("%1 x %2").arg(w->height()).arg(w->minimumHeight())));
        QVERIFY2(w->width() <= 1100 && w->height() <= 680,
                 qPrintable(QStringLiteral("%1 x %2").arg(w->width()).arg(w->height())));

        // The panel: its buttons against each other and against the channels of the
        // grid layout the window starts with.
        QList<QWidget *> panelControls;
        for (const char *name : {"btnsl", "btnreadpwm", "btnstop"})
            panelControls << panel->findChild<QPushButton *>(QLatin1StringView(name));
        for (int n = 1; n <= ServoPanel::kChannels; ++n)
            panelControls << panel->servo(n);
        QCOMPARE(overlaps(panelControls, panel), QStringList());

        // The command bar: every control beside every other, every caption whole.
        auto *bar = probe.child<QWidget>("Layoutcmdbar");
        QList<QWidget *> barControls;
        for (QWidget *c : bar->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (c->isVisible())
                barControls << c;
        QVERIFY(barControls.size() > 10);
        QCOMPARE(overlaps(barControls, bar), QStringList());
        for (QWidget *c : barControls + panelControls.mid(0, 3))
            QVERIFY2(clipped(c).isEmpty(), qPrintable(clipped(c)));
        // The bar ends inside the window.
        QVERIFY(bar->mapTo(w, QPoint(bar->width(), 0)).x() <= w->width());

        // The list below shows at least three whole rows, with a divider dragged down
        // as far as it goes too.
        auto *grid = probe.child<ListGrid>("GridCmd");
        const auto rowsShown = [grid] { return grid->viewport()->height() / grid->verticalHeader()->defaultSectionSize(); };
        QTRY_VERIFY2(rowsShown() >= 3, qPrintable(QString::number(rowsShown())));
        auto *splitter = probe.child<QSplitter>("Splitter");
        splitter->setSizes({splitter->height(), 0});
        QTRY_VERIFY2(rowsShown() >= 3, qPrintable(QString::number(rowsShown())));
    }

    void aTallerWindowGivesTheListRows()
    {
        WindowProbe probe;
        Tmain *w = probe.open();
        auto *grid = probe.child<ListGrid>("GridCmd");
        QTRY_VERIFY(grid->viewport()->height() > 0);
        const int rowsBefore = grid->viewport()->height() / 20;
        w->resize(w->width(), w->height() + 300);
        QTRY_VERIFY2(
            grid->viewport()->height() / 20 >= rowsBefore + 5,
            qPrintable(
                QStringLiteral("%1 rows, then %2").arg(rowsBefore).arg(grid->viewport()->height() / 20)));
    }

    void theDividerIsKeptAcrossRuns()
    {
        WindowProbe probe;
        probe.open();
        auto *splitter = probe.child<QSplitter>("Splitter");
        const QList<int> before = splitter->sizes();
        QSplitterHandle *handle = splitter->handle(1);
        const QPoint grip = handle->rect().center();
        QTest::mousePress(handle, Qt::LeftButton, {}, grip);
        QTest::mouseMove(handle, grip - QPoint(0, 100));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, grip - QPoint(0, 100));
        const QList<int> moved = splitter->sizes();
        QCOMPARE(moved.at(1), before.at(1) + 100);
        QTRY_COMPARE(probe.config(QStringLiteral("SplitterSizes")),
                     QStringLiteral("%1,%2").arg(moved.at(0)).arg(moved.at(1)));

        probe.open();
        QCOMPARE(probe.child<QSplitter>("Splitter")->sizes(), moved);
    }

    void colourEditorShowsItsTextAndClosesOnEscapeOrAClickElsewhere()
    {
        WindowProbe probe;
        Tmain *w = probe.open();
        ServoPanel *panel = w->panel().panel();
        QAction *move = panel->findChild<QAction *>(QStringLiteral("Menu2_Move"));
        move->trigger();
        TFServo *s1 = panel->servo(1);
        s1->SetServoColor(0xFF32CCBB);
        auto *handle = s1->findChild<QWidget *>(QStringLiteral("setting"));
        QVERIFY(handle && handle->isVisible());
        const auto open = [&] {
            QTest::mouseDClick(handle, Qt::LeftButton, {}, handle->rect().center());
            return s1->colorEditorOpen();
        };

        QVERIFY(open());
        // Built when first opened.
        auto *text = s1->findChild<QLineEdit *>(QStringLiteral("Edit1"));
        QVERIFY(text);
        QCOMPARE(text->text(), QStringLiteral("#FF32CCBB"));
        QVERIFY(text->fontMetrics().horizontalAdvance(text->text()) <= text->width() - 8);
        QVERIFY(s1->rect().contains(QRect(text->mapTo(s1, QPoint()), text->size())));
        // A click inside the editor keeps it open.
        auto *picker = s1->findChild<QWidget *>(QStringLiteral("ColorPanel1"));
        QTest::mouseClick(picker, Qt::LeftButton, {}, picker->rect().center());
        QVERIFY(s1->colorEditorOpen());

        QTest::keyClick(text, Qt::Key_Escape);
        QVERIFY(!s1->colorEditorOpen());

        QVERIFY(open());
        QWidget *elsewhere = panel->servo(10)->findChild<QWidget *>(QStringLiteral("pDialogs"));
        QTest::mouseClick(elsewhere, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(!s1->colorEditorOpen());
        // The handle opens it again, and closes it.
        QVERIFY(open());
        QTest::mouseDClick(handle, Qt::LeftButton, {}, handle->rect().center());
        QVERIFY(!s1->colorEditorOpen());
    }
};

QTEST_MAIN(TestWindow)
#include "tst_window.moc"
