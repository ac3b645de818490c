/*
 * Lets the user pick .txt files, starts their transfer to the board and shows each file's size and
 * result in a table. selectFiles fills the table and the transfer's file list from the same paths,
 * so a row number means the same file in both, and the transfer's signals use it to address cells.
 * Whether a batch runs is not stored here: busy() is asked each time, both to enable the buttons
 * and to refuse a new selection or start. The message texts are built by static functions that
 * need only the transfer and a language, so they work without a dialog.
 */
#include "tsvformsvupfiles.h"

#include "storage/outcomebox.h"
#include "ui/buttonstyle.h"
#include "ui/languagepass.h"
#include "ui/messagelayer.h"
#include "ui/tmsgframe.h"
#include "ui/texttable.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QFileInfo>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>

#include <array>

namespace {
constexpr QSize kPanelSize(776, 430);
constexpr int kMargin = 16;
constexpr int kGridTop = 42;
constexpr int kRowHeight = 21;
constexpr int kButtonWidth = 104;
constexpr int kButtonHeight = 30;
constexpr int kButtonGap = 10;
// The widths add up to 720; a 776 wide panel leaves 744 between its margins, so 24 remain for the
// border and a vertical scroll bar.
constexpr std::array<int, 3> kColumnWidths = {550, 120, 50};
// Widths, names and captions share one index, which must follow the order of the Column enum:
// cells are written by enum value, headers by position here.
constexpr std::array<const char *, 3> kColumnNames = {"UpFileGridFileName", "UpFileGridFileSize",
                                                      "UpFileGridResult"};
// The designed (Simplified Chinese) captions; the language pass replaces them.
constexpr std::array<const char16_t *, 3> kColumnCaptions = {u"文件名", u"大小", u"结果"};
// The value is read as alpha, red, green, blue, so this is an opaque blue.
const QColor kResultColour = QColor::fromRgba(0xFF0000FF);
const QColor kSelectedRow(0xD0, 0xEB, 0xFF);
const QString kClassName = QStringLiteral("TsvFormsvUpFiles");

const char *kStyleSheet = R"(
QLabel#Label1 { color: #ff7f50; font-size: 14px; }
QTableWidget#UpFileGrid { background: white; border: 1px solid #ced4da; }
)";

QString langString(const char *key, const QString &language)
{
    // Keys are looked up under the dialog's name, for example "TsvFormsvUpFiles.NoAnswer".
    return TextTable::builtIn().LangString(kClassName + u'.' + QLatin1StringView(key), language);
}

QString pathOf(const BatchDownload &transfer, int row)
{
    // A row outside the file list gives an empty path, so a message can still be built without
    // reading past the list.
    return row >= 0 && row < transfer.files().size() ? transfer.files().at(row) : QString();
}

// The table draws nothing itself: every cell goes through the dialog's painter.
class UpFileGridPainter final : public QStyledItemDelegate
{
public:
    // The frame is a borrowed pointer; the delegate is parented to the frame's grid and goes when
    // the grid goes.
    UpFileGridPainter(const TsvFormsvUpFiles *frame, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_frame(frame)
    {
    }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        m_frame->UpFileGridDrawColumnCell(painter, option, index);
    }

private:
    const TsvFormsvUpFiles *m_frame;
};
} // namespace

// m_transfer is read from m_host, not from the parameter, which has been moved from by then. This
// relies on m_host being declared before m_transfer.
TsvFormsvUpFiles::TsvFormsvUpFiles(MessageLayer *layer, Host host)
    : DialogFrame(layer, kClassName, Look{kPanelSize, 0.1, true, 20, Qt::black, Qt::white})
    , m_host(std::move(host))
    , m_layer(layer)
    , m_transfer(m_host.transfer)
{
    setStyleSheet(QString::fromLatin1(kStyleSheet) + QLatin1String(kDialogButtonStyle));

    Label1 = new QLabel(QStringLiteral("只能使用控制板的USB接口下载"), pDialogs);
    // The QLabel#Label1 rule of the style sheet finds the label by this name; the grid's name
    // serves its rule in the same way.
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAttribute(Qt::WA_TransparentForMouseEvents);

    UpFileGrid = new QTableWidget(0, int(kColumnNames.size()), pDialogs);
    UpFileGrid->setObjectName(QStringLiteral("UpFileGrid"));
    for (std::size_t c = 0; c < kColumnNames.size(); ++c) {
        auto *item = new QTableWidgetItem(QString::fromUtf16(kColumnCaptions[c]));
        // The text key stays with the item because the caption itself is overwritten by each
        // language pass; SetLanguage reads the key back from here.
        item->setData(Qt::UserRole, QString::fromLatin1(kColumnNames[c]));
        item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        UpFileGrid->setHorizontalHeaderItem(int(c), item);
        UpFileGrid->setColumnWidth(int(c), kColumnWidths[c]);
    }
    UpFileGrid->verticalHeader()->hide();
    UpFileGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    UpFileGrid->verticalHeader()->setDefaultSectionSize(kRowHeight);
    UpFileGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    UpFileGrid->horizontalHeader()->setHighlightSections(false);
    UpFileGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    UpFileGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    UpFileGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Without focus the keyboard cannot move the selection either, which leaves the highlight to
    // onFileStarted.
    UpFileGrid->setFocusPolicy(Qt::NoFocus);
    UpFileGrid->setShowGrid(true);
    UpFileGrid->setWordWrap(false);
    UpFileGrid->setItemDelegate(new UpFileGridPainter(this, UpFileGrid));
    // The rows take no clicks; the scroll bars and the wheel still work.
    UpFileGrid->viewport()->installEventFilter(this);

    auto makeButton = [this](const char *name, const QString &text, void (TsvFormsvUpFiles::*handler)()) {
        auto *b = new QPushButton(text, pDialogs);
        b->setObjectName(QString::fromLatin1(name));
        b->resize(kButtonWidth, kButtonHeight);
        b->setFocusPolicy(Qt::TabFocus);
        connect(b, &QPushButton::clicked, this, handler);
        return b;
    };
    btnSelectfiles = makeButton("btnSelectfiles", QStringLiteral("选择文件"), &TsvFormsvUpFiles::btnSelectfilesClick);
    btnUpFile = makeButton("btnUpFile", QStringLiteral("开始下载"), &TsvFormsvUpFiles::btnUpFileClick);
    btnUpClose = makeButton("btnUpClose", QStringLiteral("关闭"), &TsvFormsvUpFiles::btnUpCloseClick);
    setCancelButton(btnUpClose);

    // The transfer outlives the dialog. With this as the receiver, Qt drops these connections when
    // the dialog is destroyed, so later signals do not reach a dead object.
    connect(m_transfer, &BatchDownload::fileStarted, this, &TsvFormsvUpFiles::onFileStarted);
    connect(m_transfer, &BatchDownload::fileConfirmed, this, &TsvFormsvUpFiles::onFileConfirmed);
    connect(m_transfer, &BatchDownload::finished, this, &TsvFormsvUpFiles::onFinished);
    connect(m_transfer, &BatchDownload::failed, this, &TsvFormsvUpFiles::onFailed);
    connect(m_transfer, &BatchDownload::storedLate, this, &TsvFormsvUpFiles::onStoredLate);
    connect(m_transfer, &BatchDownload::busyChanged, this, &TsvFormsvUpFiles::updateButtons);
    m_outcome = new OutcomeBox(this);

    // These calls touch the grid, the label and the three buttons, so they come after all of them
    // have been made.
    dialogsResized();
    updateButtons();
    SetLanguage();
}

void TsvFormsvUpFiles::dialogsResized()
{
    // The pointer is null until the constructor has made the grid; before that there is nothing to
    // lay out.
    if (!UpFileGrid)
        return;
    const int w = pDialogs->width();
    const int h = pDialogs->height();
    Label1->setGeometry(kMargin, 12, w - 2 * kMargin, 24);
    // In a 776 by 430 panel the buttons start at 430 - 16 - 30 = 384, and the grid gets 744 by 384
    // - 42 - 12 = 330.
    const int buttonsTop = h - kMargin - kButtonHeight;
    UpFileGrid->setGeometry(kMargin, kGridTop, w - 2 * kMargin, buttonsTop - kGridTop - 12);
    // Buttons are placed from the right edge leftwards, 114 apart: at a width of 776 Close lands
    // at 656, Start at 542 and Select Files at 428.
    int x = w - kMargin - kButtonWidth;
    for (QPushButton *b : {btnUpClose, btnUpFile, btnSelectfiles}) {
        b->move(x, buttonsTop);
        x -= kButtonWidth + kButtonGap;
    }
}

bool TsvFormsvUpFiles::eventFilter(QObject *watched, QEvent *event)
{
    if (UpFileGrid && watched == UpFileGrid->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
            // Returning true ends the event before the table sees it, so a click cannot move the
            // highlight away from the file being sent.
            return true;
        default:
            break;
        }
    }
    return DialogFrame::eventFilter(watched, event);
}

void TsvFormsvUpFiles::SetLanguage()
{
    const LanguagePass pass(kClassName, m_host.language);
    // Header items are not widgets, so they are translated here one by one, apart from the
    // controls below.
    for (int c = 0; c < UpFileGrid->columnCount(); ++c) {
        QTableWidgetItem *item = UpFileGrid->horizontalHeaderItem(c);
        item->setText(pass.header(item->data(Qt::UserRole).toString(), item->text()));
    }
    pass.applyToControls(this);
}

void TsvFormsvUpFiles::btnSelectfilesClick()
{
    const TextTable &texts = TextTable::builtIn();
    auto *dialog = new QFileDialog(this, texts.LangString(QStringLiteral("TsvFormsvUpFiles.UpFileDialog.Title"), m_host.language),
                                   m_host.startFolder,
                                   texts.LangString(QStringLiteral("Tmain.FilterCommandFiles"), m_host.language)
                                       + QStringLiteral(" (*.txt)"));
    dialog->setObjectName(QStringLiteral("UpFileDialog"));
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    // open() returns at once and the choice arrives later by signal, so the file dialog lives on
    // the heap and deletes itself when closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QFileDialog::filesSelected, this, &TsvFormsvUpFiles::selectFiles);
    // This slot is connected after selectFiles and therefore runs after it. It reports the first
    // path even when selectFiles ignored the choice because a batch was running.
    if (m_host.fileChosen)
        connect(dialog, &QFileDialog::filesSelected, this,
                [this](const QStringList &paths) { m_host.fileChosen(paths.value(0)); });
    dialog->open();
}

void TsvFormsvUpFiles::selectFiles(const QStringList &paths)
{
    // A batch that runs keeps its rows: the results are recorded by row.
    if (paths.isEmpty() || m_transfer->busy())
        return;
    // This removes the old items in rows that stay as well, so no size or result of the previous
    // selection is left beside a new path.
    UpFileGrid->clearContents();
    UpFileGrid->setRowCount(int(paths.size()));
    for (int row = 0; row < paths.size(); ++row)
        setCell(row, UpFileGridFileName, paths.at(row));
    // The transfer gets the list in table order; onFileStarted and onFileConfirmed depend on that
    // match.
    m_transfer->setFiles(paths);
    updateButtons();
}

void TsvFormsvUpFiles::btnUpFileClick()
{
    // The method is public, so it checks for itself what updateButtons already expresses through
    // the disabled button.
    if (m_transfer->busy() || UpFileGrid->rowCount() == 0)
        return;
    // A missing linkIsOpen counts as an open link. The check precedes the clearing below, so a
    // refused start keeps the earlier results on show.
    if (m_host.linkIsOpen && !m_host.linkIsOpen())
        return;
    // Sizes and results belong to the run that is starting.
    for (int row = 0; row < UpFileGrid->rowCount(); ++row) {
        setCell(row, UpFileGridFileSize, QString());
        setCell(row, UpFileGridResult, QString());
    }
    // Started only after the cells are cleared: should the first file be announced during this
    // call, its size would otherwise be wiped.
    m_transfer->start();
    updateButtons();
}

void TsvFormsvUpFiles::btnUpCloseClick()
{
    // Takes the same way out as btExitClick, so this button also gives the transfer up.
    btExitClick();
}

void TsvFormsvUpFiles::btExitClick()
{
    // The transfer must not outlive the dialog: nothing more goes out once it closes but
    // the "#Stop" that ends a file the board is taking.
    m_transfer->giveUp();
    DialogFrame::btExitClick();
}

void TsvFormsvUpFiles::setCell(int row, Column column, const QString &text)
{
    // Size and result cells have no item until they are first written. setItem hands the new one
    // to the table, which then owns it.
    QTableWidgetItem *item = UpFileGrid->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        UpFileGrid->setItem(row, column, item);
    }
    item->setText(text);
}

void TsvFormsvUpFiles::onFileStarted(int row, qint64 size)
{
    setCell(row, UpFileGridFileSize, QString::number(size));
    UpFileGrid->selectRow(row);
    // The name cell is used as the scroll target because selectFiles has given every row an item
    // there.
    UpFileGrid->scrollToItem(UpFileGrid->item(row, UpFileGridFileName));
}

void TsvFormsvUpFiles::onFileConfirmed(int row)
{
    if (row >= 0 && row < UpFileGrid->rowCount())
        setCell(row, UpFileGridResult, QStringLiteral("OK"));
}

void TsvFormsvUpFiles::onFinished()
{
    updateButtons();
}

void TsvFormsvUpFiles::onFailed(int row, BatchDownload::Failure failure, const QString &detail)
{
    // The buttons are refreshed even while the dialog is closing; only the message is held back
    // then.
    updateButtons();
    if (!isClosing())
        m_outcome->show(m_layer, failureMessage(m_host.language, *m_transfer, row, failure, detail),
                        TMsgDlgType::mtError);
}

void TsvFormsvUpFiles::onStoredLate(int row)
{
    if (!isClosing())
        m_outcome->show(m_layer, storedLateMessage(m_host.language, *m_transfer, row), TMsgDlgType::mtInformation);
}

QString TsvFormsvUpFiles::failureMessage(const QString &language, const BatchDownload &transfer, int row,
                                         BatchDownload::Failure failure, const QString &detail)
{
    const QString path = pathOf(transfer, row);
    const QString name = QFileInfo(path).fileName();
    const auto text = [&language](const char *key) { return langString(key, language); };
    switch (failure) {
    case BatchDownload::Failure::CannotOpen:
    case BatchDownload::Failure::CannotRead:
        // Both values go in with one arg call, so a "%2" inside the path is kept as text. Two
        // chained calls would replace it with the detail.
        return text("FileReadFailed").arg(path, detail);
    case BatchDownload::Failure::UnsafeName:
        return text("UnsafeFileName").arg(detail);
    case BatchDownload::Failure::NameNotCarried:
        return text("FileNameNotCarried").arg(detail);
    case BatchDownload::Failure::NoAnswer:
        return text("NoAnswer").arg(name);
    case BatchDownload::Failure::StoredIncomplete:
        // The same failure has two wordings, chosen by whether the transfer ended because the
        // board stayed silent.
        return text(transfer.endedForSilence() ? "NoAnswerIncomplete" : "EndedIncomplete").arg(name);
    case BatchDownload::Failure::EndUnconfirmed:
        return text(transfer.endedForSilence() ? "NoAnswerUnconfirmed" : "EndedUnconfirmed").arg(name);
    }
    // Reached for a value that has no case above; the message is then empty.
    return QString();
}

QString TsvFormsvUpFiles::storedLateMessage(const QString &language, const BatchDownload &transfer, int row)
{
    return langString("StoredLate", language).arg(QFileInfo(pathOf(transfer, row)).fileName());
}

void TsvFormsvUpFiles::updateButtons()
{
    const bool idle = !m_transfer->busy();
    btnUpClose->setEnabled(idle);
    btnSelectfiles->setEnabled(idle);
    // Start needs rows as well as an idle transfer, so this must run after the row count changes,
    // not only when busy() does.
    btnUpFile->setEnabled(idle && UpFileGrid->rowCount() > 0);
}

void TsvFormsvUpFiles::UpFileGridDrawColumnCell(QPainter *painter, const QStyleOptionViewItem &option,
                                                const QModelIndex &index) const
{
    // The view paints its cells with one painter, so the pen and font set here must be undone
    // before the next cell.
    painter->save();
    if (option.state & QStyle::State_Selected)
        painter->fillRect(option.rect, kSelectedRow);
    painter->setPen(index.column() == UpFileGridResult ? kResultColour : QColor(Qt::black));
    painter->setFont(option.font);
    // Four pixels are kept free on each side; the text is shortened to this narrower width, not to
    // the cell's.
    const QRect textRect = option.rect.adjusted(4, 0, -4, 0);
    // A long path keeps its file name in sight.
    const QString text =
        option.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideMiddle, textRect.width());
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    painter->restore();
}

TsvFormsvUpFiles *ShowUpFilesFrame(MessageLayer *layer, TsvFormsvUpFiles::Host host)
{
    // The dialog's constructor is private; DialogFrame, being a friend, can create it.
    return DialogFrame::showOnce<TsvFormsvUpFiles>(layer, std::move(host));
}
