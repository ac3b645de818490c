/*
 * Runs the upload dialog through its buttons and accessors while the test plays both of its
 * partners: FakeHost owns the transfer and records what it writes, and storeCurrentFile answers as
 * the board. Headers and file bytes flow from the dialog through the transfer into the fake's
 * lists, and the board's answers go back in as blockRequested and fileStored. Sending happens from
 * the event loop, so a test waits for a header before it answers, and runs the loop once before it
 * claims that nothing was sent. The dialog and the message window are found through static
 * accessors, so each test starts by waiting until both are gone.
 */
#include "support/layerwindow.h"
#include "ui/closecross.h"
#include "ui/tmsgframe.h"
#include "storage/tsvformsvupfiles.h"

#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The board storage's side of the dialog, recorded: the transfer it owns, the link
// that transfer writes to, and the progress the storage shows.
struct FakeHost
{
    // The answer given to the dialog when it asks for the link; a test changes it between clicks.
    bool linkOpen = true;
    int linkAsked = 0;
    QStringList texts;
    // Collects the bytes of all files in a row and is never cleared, so a file's share has to be
    // measured from the size before it.
    QByteArray bytes;
    QList<int> percents;
    int done = 0;
    // Declared after the lists because its callbacks write to them: members are destroyed in
    // reverse order, so the lists outlive the transfer. The callbacks capture this, so a FakeHost
    // must stay at its address.
    BatchDownload transfer{BatchDownload::Link{[this](const QString &t) { texts << t; },
                                               [this](const QByteArray &b) {
                                                   // The write is recorded and answered with true for
                                                   // every block, so the transfer never meets a refused
                                                   // write here.
                                                   bytes += b;
                                                   return true;
                                               },
                                               {},
                                               {}}};

    FakeHost()
    {
        // The start is noted as 0 in the same list as the progress, so the list shows where a run
        // begins. The connections need no context object, since the transfer that sends the
        // signals is a member of this very object.
        QObject::connect(&transfer, &BatchDownload::started, [this] { percents << 0; });
        QObject::connect(&transfer, &BatchDownload::progress, [this](int p) { percents << p; });
        QObject::connect(&transfer, &BatchDownload::finished, [this](qint64) { ++done; });
    }

    // The host refers to this fake through this and a pointer, so later changes to linkOpen reach
    // a dialog that is already open.
    TsvFormsvUpFiles::Host host(const QString &language = QStringLiteral("English"))
    {
        TsvFormsvUpFiles::Host h;
        h.language = language;
        h.linkIsOpen = [this] {
            ++linkAsked;
            return linkOpen;
        };
        h.transfer = &transfer;
        return h;
    }
};

QString cell(const QTableWidget *grid, int row, int column)
{
    // A cell without an item reads as empty text, so the tests need not know whether the grid
    // clears a cell or has never filled it.
    const QTableWidgetItem *item = grid->item(row, column);
    return item ? item->text() : QString();
}

} // namespace

class TestUpFilesFrame final : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString writeFile(const QString &name, qsizetype size)
    {
        // Gives a file of exactly the given size, or an empty path if it cannot be opened or fully
        // written. The QFile closes on return, so the whole content is on disk before the dialog
        // reads it.
        const QString path = m_dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(QByteArray(size, '\x9A')) != size)
            return {};
        return path;
    }

    // Plays the board for the file being sent: "A" until its bytes are there, then
    // the confirmation.
    static bool storeCurrentFile(TsvFormsvUpFiles *frame, FakeHost &fake, qsizetype size)
    {
        // The target counts the earlier files too: with 500 bytes already recorded, a file of 2048
        // is done at 2548.
        const qsizetype target = fake.bytes.size() + size;
        while (fake.bytes.size() < target) {
            // One request is answered by one block, so the next request waits until the byte count
            // has grown. If nothing arrives within five seconds the helper gives up, and the
            // caller's QVERIFY fails instead of the test hanging. The header must be out before
            // this is called.
            const qsizetype have = fake.bytes.size();
            frame->transfer()->blockRequested();
            if (!QTest::qWaitFor([&] { return fake.bytes.size() > have; }, 5000))
                return false;
        }
        // Confirms only after the last byte has arrived, which is the order the transfer expects
        // for a complete file.
        frame->transfer()->fileStored();
        return true;
    }

private slots:
    // A closed dialog disappears only once the event loop has run, and ShowUpFilesFrame opens no
    // second one while it is there. Without this wait a test could be refused its dialog because
    // of the test before it.
    void init() { QTRY_VERIFY(!TsvFormsvUpFiles::UpFilesFrame() && !TMsgFrame::CurrentMsgFrame()); }

    void captionsFollowTheLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("buttons"); // Start, Select Files, Close
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QStringList>("headers");
        QTest::newRow("Traditional Chinese")
            << "zh-TW" << QStringList{"開始下載", "選擇檔案", "關閉"} << "僅能使用控制板的USB介面下載"
            << QStringList{"檔案名稱", "大小", "結果"};
        QTest::newRow("English") << "English" << QStringList{"Start", "Select Files", "Close"}
                                 << "Only use the USB interface to download"
                                 << QStringList{"File Name", "Size", "Result"};
        QTest::newRow("Simplified Chinese")
            << "zh-CN" << QStringList{"开始下载", "选择文件", "关闭"} << "只能使用控制板的USB接口下载"
            << QStringList{"文件名", "大小", "结果"};
    }
    void captionsFollowTheLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, buttons);
        QFETCH(QString, notice);
        QFETCH(QStringList, headers);
        LayerWindow w;
        FakeHost fake;
        // Returns the new dialog, or null if one is already open, as the second call further down
        // shows.
        TsvFormsvUpFiles *frame = ShowUpFilesFrame(w.layer, fake.host(language));
        QVERIFY(frame);
        QCOMPARE(QStringList({frame->startButton()->text(), frame->selectButton()->text(),
                              frame->closeButton()->text()}),
                 buttons);
        QCOMPARE(frame->notice()->text(), notice);
        QStringList shown;
        for (int c = 0; c < frame->grid()->columnCount(); ++c)
            shown << frame->grid()->horizontalHeaderItem(c)->text();
        QCOMPARE(shown, headers);
        QCOMPARE(frame->grid()->columnWidth(TsvFormsvUpFiles::UpFileGridFileName), 550);
        QCOMPARE(frame->grid()->columnWidth(TsvFormsvUpFiles::UpFileGridFileSize), 120);
        QCOMPARE(frame->grid()->columnWidth(TsvFormsvUpFiles::UpFileGridResult), 50);
        QCOMPARE(frame->grid()->rowCount(), 0);
        // A second request leaves the open dialog as it is.
        QVERIFY(!ShowUpFilesFrame(w.layer, fake.host()));
        // Closing is not immediate, so the check that follows has to keep the event loop running
        // until the accessor gives null.
        frame->btnUpCloseClick();
        QTRY_VERIFY(!TsvFormsvUpFiles::UpFilesFrame());
    }

    void batchFillsTheTableAndFreesCloseAtTheEnd()
    {
        LayerWindow w;
        FakeHost fake;
        TsvFormsvUpFiles *frame = ShowUpFilesFrame(w.layer, fake.host());
        QTableWidget *grid = frame->grid();
        QVERIFY(!frame->startButton()->isEnabled()); // nothing chosen yet
        // The sizes 500, 2048 and 3000 add up to 5548 bytes, the total checked at the end.
        const QStringList paths = {writeFile(QStringLiteral("one.txt"), 500),
                                   writeFile(QStringLiteral("two.txt"), 2048),
                                   writeFile(QStringLiteral("three.txt"), 3000)};
        frame->selectFiles(paths);
        frame->selectFiles({}); // a cancelled file dialog keeps the rows
        QCOMPARE(grid->rowCount(), 3);
        for (int row = 0; row < 3; ++row) {
            QCOMPARE(cell(grid, row, TsvFormsvUpFiles::UpFileGridFileName), paths[row]);
            // The size column stays empty when files are chosen; it is filled when the file's turn
            // comes.
            QVERIFY(cell(grid, row, TsvFormsvUpFiles::UpFileGridFileSize).isEmpty());
        }

        // Without a link nothing starts and the table stays as it is.
        fake.linkOpen = false;
        QTest::mouseClick(frame->startButton(), Qt::LeftButton);
        QCOMPARE(fake.linkAsked, 1);
        QVERIFY(frame->closeButton()->isEnabled());
        QVERIFY(!fake.transfer.busy());
        QVERIFY(!fake.transfer.isArmed()); // no header is due
        // Gives a header that might have been queued the chance to go out, without which the empty
        // list below would prove little.
        QCoreApplication::processEvents();
        QVERIFY(fake.texts.isEmpty());

        fake.linkOpen = true;
        QTest::mouseClick(frame->startButton(), Qt::LeftButton);
        QVERIFY(!frame->closeButton()->isEnabled());
        QVERIFY(!frame->startButton()->isEnabled());
        QVERIFY(!frame->selectButton()->isEnabled());
        frame->selectFiles({paths[0]}); // the running batch keeps its rows
        QCOMPARE(grid->rowCount(), 3);

        const QList<qsizetype> sizes = {500, 2048, 3000};
        for (int row = 0; row < 3; ++row) {
            // There is one header per file, so the count of texts tells that this row's file has
            // begun. Answering before that would hit a file that is not ready.
            QTRY_COMPARE(fake.texts.size(), row + 1);
            QCOMPARE(cell(grid, row, TsvFormsvUpFiles::UpFileGridFileSize), QString::number(sizes[row]));
            QVERIFY(grid->selectionModel()->isRowSelected(row, {}));
            // Leaves just the current file's progress in the list, so after the loop it holds that
            // of the third file.
            fake.percents.clear();
            QVERIFY(storeCurrentFile(frame, fake, sizes[row]));
            QCOMPARE(cell(grid, row, TsvFormsvUpFiles::UpFileGridResult), QStringLiteral("OK"));
            // A confirmation must mark its own row and leave the following one without a result.
            if (row + 1 < 3)
                QVERIFY(cell(grid, row + 1, TsvFormsvUpFiles::UpFileGridResult).isEmpty());
            QCOMPARE(fake.percents.constLast(), 100);
            // Close stays disabled between files and is freed by the confirmation of the last one,
            // at row 2.
            QCOMPARE(frame->closeButton()->isEnabled(), row == 2);
        }
        // For the file of 3000 bytes, 33, 66 and 100 are the whole percentages of 1000, 2000 and
        // 3000 bytes; one more 100 ends the list. No 0 appears, since the list was cleared after
        // the header.
        QCOMPARE(fake.percents, QList<int>({33, 66, 100, 100}));
        // The signal marks the end of the batch, so three files give one count.
        QCOMPARE(fake.done, 1);
        QCOMPARE(fake.bytes.size(), 500 + 2048 + 3000);
        QVERIFY(frame->startButton()->isEnabled());
        QVERIFY(frame->selectButton()->isEnabled());
        QVERIFY(!TMsgFrame::CurrentMsgFrame());

        // Starting again clears the last run's results.
        QTest::mouseClick(frame->startButton(), Qt::LeftButton);
        QVERIFY(cell(grid, 0, TsvFormsvUpFiles::UpFileGridResult).isEmpty());
        // The last row is checked for its size because the first row's file is the next to begin
        // and gets a new size then.
        QVERIFY(cell(grid, 2, TsvFormsvUpFiles::UpFileGridFileSize).isEmpty());
        frame->btExitClick();
    }

    void unreadableFileIsReportedAndFreesClose()
    {
        LayerWindow w;
        FakeHost fake;
        TsvFormsvUpFiles *frame = ShowUpFilesFrame(w.layer, fake.host());
        const QString missing = m_dir.filePath(QStringLiteral("gone.txt"));
        // The missing file stands between two good ones, so the test covers both sides: the result
        // before it is kept, and the file after it is not sent.
        frame->selectFiles({writeFile(QStringLiteral("kept.txt"), 10), missing,
                            writeFile(QStringLiteral("after.txt"), 10)});
        QTest::mouseClick(frame->startButton(), Qt::LeftButton);
        QTRY_COMPARE(fake.texts.size(), 1);
        QVERIFY(storeCurrentFile(frame, fake, 10));

        QTRY_VERIFY(TMsgFrame::CurrentMsgFrame());
        const QString message = TMsgFrame::CurrentMsgFrame()->Msg();
        // Only the beginning is compared; what follows the colon is left open. QVERIFY2 prints the
        // whole message if the check fails.
        QVERIFY2(message.startsWith(QStringLiteral("Cannot read the file ") + missing + u':'), qPrintable(message));
        QVERIFY(!TMsgFrame::CurrentMsgFrame()->picture(TMsgDlgType::mtError)->isHidden());
        QVERIFY(frame->closeButton()->isEnabled());
        QCOMPARE(cell(frame->grid(), 0, TsvFormsvUpFiles::UpFileGridResult), QStringLiteral("OK"));
        // The file could not be read, so its row never received a size.
        QVERIFY(cell(frame->grid(), 1, TsvFormsvUpFiles::UpFileGridFileSize).isEmpty());
        QVERIFY(!fake.transfer.busy());
        QVERIFY(!fake.transfer.isArmed()); // no header is due for the file after it
        // Lets any queued header go out before the count is checked again; it must still be the
        // one for kept.txt.
        QCoreApplication::processEvents();
        QCOMPARE(fake.texts.size(), 1);
        TMsgFrame::CurrentMsgFrame()->btExitClick();
        frame->btExitClick();
    }

    void unsafeNameIsRefusedWithItsName()
    {
        LayerWindow w;
        FakeHost fake;
        TsvFormsvUpFiles *frame = ShowUpFilesFrame(w.layer, fake.host());
        // The tab in the name is the control character that gets the file refused. The refusal
        // must come before the header, so no text reaches the link.
        frame->selectFiles({writeFile(QStringLiteral("walk\tfast.txt"), 10)});
        QTest::mouseClick(frame->startButton(), Qt::LeftButton);
        QTRY_VERIFY(TMsgFrame::CurrentMsgFrame());
        // The message shows the name without its folder and with the tab unchanged.
        QCOMPARE(TMsgFrame::CurrentMsgFrame()->Msg(),
                 QStringLiteral("The file name walk\tfast.txt cannot be sent to the board: it must not contain "
                                "control characters. Rename the file and choose it again."));
        QVERIFY(fake.texts.isEmpty());
        QVERIFY(frame->closeButton()->isEnabled());
        TMsgFrame::CurrentMsgFrame()->btExitClick();
        frame->btExitClick();
    }

    // Closing gives the file up: the board is told to end it, and nothing else goes out.
    void closingEndsTheTransfer()
    {
        LayerWindow w;
        FakeHost fake;
        // The fake board never confirms the end, so the test has to sit out this wait; 100 ms
        // keeps it short.
        fake.transfer.setEndWait(std::chrono::milliseconds(100));
        QSignalSpy failed(&fake.transfer, &BatchDownload::failed);
        // The dialog deletes itself after closing. QPointer turns null then, which lets the test
        // wait for it, where a plain pointer would dangle.
        QPointer<TsvFormsvUpFiles> frame = ShowUpFilesFrame(w.layer, fake.host());
        frame->selectFiles({writeFile(QStringLiteral("long.txt"), 5000), writeFile(QStringLiteral("next.txt"), 5)});
        QTest::mouseClick(frame->startButton(), Qt::LeftButton);
        QTRY_COMPARE(fake.texts.size(), 1);
        // The block is now due but not yet sent, as it goes out from the event loop. The close
        // below comes in between, which is the moment under test.
        frame->transfer()->blockRequested();
        QVERIFY(frame->transfer()->isArmed());
        QVERIFY(!frame->closeButton()->isEnabled());
        // The close cross still works while Close is disabled.
        QTest::mouseClick(frame->closeCross(), Qt::LeftButton, {}, frame->closeCross()->rect().center());
        QVERIFY(!frame->transfer()->isRunning());
        QVERIFY(frame->transfer()->isEnding()); // live sends wait for the board's word
        QTRY_VERIFY(!frame);
        QVERIFY(!fake.transfer.isArmed()); // neither the block nor the next header is due
        // The transfer lives on in the host after the dialog is gone and stays busy until the end
        // wait runs out.
        QTRY_VERIFY(!fake.transfer.busy());
        QCOMPARE(failed.size(), 1);
        // The second argument of the signal carries the reason: the board was asked to end the
        // file and did not confirm it.
        QCOMPARE(failed.at(0).at(1).value<BatchDownload::Failure>(), BatchDownload::Failure::EndUnconfirmed);
        // The user ended the file, not the board's silence, and the transfer keeps the two apart.
        QVERIFY(!fake.transfer.endedForSilence());
        QVERIFY(fake.bytes.isEmpty()); // the requested block never went out
        // The header carries the name and size, and the stop follows it directly. A header for
        // next.txt would show up as a third text.
        QCOMPARE(fake.texts, QStringList({"#Down-long.txt-5000\r\n", "#Stop\r\n"}));
        QCOMPARE(fake.done, 0);
    }

    // A file given up and reported unconfirmed is confirmed later with all its bytes out:
    // the report gives way to the success, and the row shows it.
    void lateConfirmationReplacesTheReport()
    {
        LayerWindow w;
        FakeHost fake;
        // Two waits run one after the other: the silence after the last block makes the transfer
        // give up and send the stop, then the missing answer to the stop makes it report. Both are
        // shortened to keep the test quick.
        fake.transfer.setAnswerWait(std::chrono::milliseconds(100));
        fake.transfer.setEndWait(std::chrono::milliseconds(100));
        TsvFormsvUpFiles *frame = ShowUpFilesFrame(w.layer, fake.host());
        frame->selectFiles({writeFile(QStringLiteral("slow.txt"), 10)});
        QTest::mouseClick(frame->startButton(), Qt::LeftButton);
        QTRY_COMPARE(fake.texts.size(), 1);
        frame->transfer()->blockRequested();
        // All 10 bytes are out before the board falls silent. That is what lets a later
        // confirmation count as a complete file.
        QTRY_COMPARE(fake.bytes.size(), 10);

        QTRY_VERIFY(TMsgFrame::CurrentMsgFrame());
        QCOMPARE(TMsgFrame::CurrentMsgFrame()->Msg(),
                 QStringLiteral("The board stopped answering while slow.txt was sent; the download was ended, but the "
                                "board did not confirm the end and may hold an incomplete slow.txt."));
        QCOMPARE(fake.texts.constLast(), QStringLiteral("#Stop\r\n"));
        QVERIFY(frame->closeButton()->isEnabled());
        // The row has no result yet, so the OK checked below can come only from the late
        // confirmation.
        QVERIFY(cell(frame->grid(), 0, TsvFormsvUpFiles::UpFileGridResult).isEmpty());

        // Arrives after the transfer has already reported the failure. The row changes at once,
        // while the new message may need the event loop.
        frame->transfer()->fileStored();
        QCOMPARE(cell(frame->grid(), 0, TsvFormsvUpFiles::UpFileGridResult), QStringLiteral("OK"));
        // The old message may be gone before the new one is there, so a null window reads as empty
        // text and the check simply tries again.
        QTRY_COMPARE(TMsgFrame::CurrentMsgFrame() ? TMsgFrame::CurrentMsgFrame()->Msg() : QString(),
                     QStringLiteral("The board confirmed slow.txt late: it is stored complete, and the download was "
                                    "ended there."));
        TMsgFrame::CurrentMsgFrame()->btExitClick();
        frame->btExitClick();
    }
};

// The dialog and its message window are widgets and need a full QApplication, which this macro
// creates.
QTEST_MAIN(TestUpFilesFrame)
#include "tst_upfilesframe.moc"
