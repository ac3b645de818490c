/*
 * Shows the board's stored files and lets the user read, run, rename, delete and transfer them.
 * Requests leave through m_commands; the board's answers come back through branches registered on
 * the link, which update the two models, settle the pending request in m_requests and often ask
 * for a fresh list. The list download and the batch share the progress display, and the link's
 * transfer test covers both. m_shownFile ties the read pane to a file, so a delete, a rename and a
 * new list each have to keep it right. Prompts answer through callbacks, which capture names by
 * value.
 */
#include "storagefeature.h"

#include "settings/settings.h"
#include "editor/commandlistmodel.h"
#include "editor/editorfeature.h"
#include "link/boardlink.h"
#include "link/markerbranch.h"
#include "storage/batchdownloadbranch.h"
#include "storage/boardfilecommands.h"
#include "storage/boardfilelist.h"
#include "storage/boardfilerequests.h"
#include "link/replywatchdog.h"
#include "storage/boardfilemodel.h"
#include "storage/boardfilenames.h"
#include "storage/downloadbranches.h"
#include "storage/filebranches.h"
#include "storage/listdownload.h"
#include "storage/outcomebox.h"
#include "storage/tsvformsvupfiles.h"
#include "ui/designed.h"
#include "ui/featurehost.h"
#include "ui/languagepass.h"
#include "ui/listgrid.h"
#include "ui/progressdisplay.h"
#include "ui/tmsgframe.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace std::chrono_literals;

namespace {

QString key(const char *name)
{
    return QString::fromLatin1(name);
}

// Names in the model's order, the form in which ListDownload compares the list before a transfer
// with the one read after it.
QStringList fileNames(const BoardFileModel *model)
{
    QStringList names;
    for (const BoardFile &f : model->files())
        names << f.name;
    return names;
}

} // namespace

StorageFeature::StorageFeature(FeatureHost &host, EditorFeature &editor, QObject *parent)
    : QObject(parent)
    , m_host(host)
    , m_editor(editor)
    , m_batch(BatchDownload::Link{[this](const QString &text) { m_host.link().SendData(text); },
                                  [this](const QByteArray &bytes) { return m_host.link().sendBytes(bytes); },
                                  [this](const QString &text) { return m_host.link().carriesText(text); },
                                  [this](const QString &name, const QByteArray &data) {
                                      return m_host.link().gateStoredFile(name, data);
                                  }})
{
    // The waits are handed over as a function, so the current values can be asked for when they
    // are needed instead of being fixed at construction.
    m_requests = new BoardFileRequests(
        host.link().state(), [this] { return m_host.link().replyWaits(); }, this);
    m_commands = std::make_unique<BoardFileCommands>(host.link(), *m_requests);
    for (ReplyWatchdog *watchdog : m_requests->watchdogs())
        host.link().watch(*watchdog);
    // m_download does not exist yet at this point. The lambda captures this and looks the pointer
    // up when the signal arrives, after connectDownload() has created it. A transfer given up may
    // be waiting for this list to name its file, so it has to hear that none came.
    connect(m_requests, &BoardFileRequests::listMissing, this, [this] {
        toast("Tmain.FileListTimeOut", 3);
        m_download->fileListMissing();
    });
    connect(m_requests, &BoardFileRequests::noReply, this, [this] { toast("Tmain.NoReply", 3); });
    connect(m_requests, &BoardFileRequests::eraseUnfinished, this, [this] {
        toast("Tmain.FormatNoEnd", 3);
        requestFileList(); // the grid was emptied at the start of the erase
    });
    m_outcome = new OutcomeBox(this);
    // buildMenus() parents its menus to m_tab and connects to both grids, so the tab is built
    // first. connectDownload() creates m_download, which the transfer test and the branches set up
    // after it dereference when they run.
    buildFileTab();
    buildMenus();
    connectDownload();
    connectBatch();
    installBranches();
}

// Defaulted here, where the headers above make the type held by m_commands complete: a smart
// pointer needs that to delete it.
StorageFeature::~StorageFeature() = default;

// The models belong to this object and the grids to m_tab, so the file list does not depend on the
// life of the widgets. Everything buildMenus() attaches to has to exist when this returns.
void StorageFeature::buildFileTab()
{
    m_tab = new QWidget;
    m_tab->setObjectName(key("Tabfile"));
    FileList = new BoardFileModel(this);
    FileList->setHeader(BoardFileModel::colfilename, Designed::header(key("colfilename"), QStringLiteral("文件名")));
    FileList->setHeader(BoardFileModel::colfilesize, Designed::header(key("colfilesize"), QStringLiteral("大小")));
    GridFile = new ListGrid(m_tab);
    GridFile->setObjectName(key("GridFile"));
    GridFile->setModel(FileList);
    GridFile->setFixedWidth(313);
    GridFile->setFirstColumnWidth(150);
    GridFile->verticalHeader()->setDefaultSectionSize(21);
    GridFile->setUserResizable();
    GridFile->setContextMenuPolicy(Qt::CustomContextMenu);

    // The read pane uses the same model type as the editor's command list, so
    // btnopenwithcmdClick() can pass its lines() on as they are.
    ReadData = new CommandListModel(this);
    ReadData->setHeader(CommandListModel::ColumnIdent, Designed::header(key("StringColumn1"), QStringLiteral("序号")));
    ReadData->setHeader(CommandListModel::ColumnCmd, Designed::header(key("StringColumn2"), QStringLiteral("数据")));
    StringGrid1 = new ListGrid(m_tab);
    StringGrid1->setObjectName(key("StringGrid1"));
    StringGrid1->setModel(ReadData);
    StringGrid1->setFirstColumnWidth(41);
    StringGrid1->setContextMenuPolicy(Qt::CustomContextMenu);

    btnopenwithcmd = new QPushButton(Designed::caption(key("btnopenwithcmd"), QStringLiteral("载入到命令列表")));
    btnopenwithcmd->setObjectName(key("btnopenwithcmd"));
    btnopenwithcmd->setFixedHeight(20);
    btnopenwithcmd->setFocusPolicy(Qt::TabFocus); // a click leaves the focus on the grid
    connect(btnopenwithcmd, &QPushButton::clicked, this, &StorageFeature::btnopenwithcmdClick);

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(4, 3, 4, 3);
    bar->addWidget(btnopenwithcmd);
    LabelReadFile = new QLabel;
    LabelReadFile->setObjectName(key("LabelReadFile"));
    LabelReadFile->setTextInteractionFlags(Qt::TextSelectableByMouse);
    bar->addSpacing(8);
    bar->addWidget(LabelReadFile, 1);
    auto *right = new QVBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);
    right->addLayout(bar);
    right->addWidget(StringGrid1, 1);
    // This layout is installed on m_tab. The button and the label were made without a parent; they
    // become children of the tab when the nested layouts are added below, and are deleted with it.
    auto *row = new QHBoxLayout(m_tab);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(GridFile);
    row->addLayout(right, 1);
}

void StorageFeature::buildMenus()
{
    MenuFile = new QMenu(m_tab);
    MenuFile->setObjectName(key("MenuFile"));
    // Returns the action so that the caller can file it in a group: m_fileActions need a
    // highlighted file, m_runActions one whose name contains kTxtSuffix. updateFileActions()
    // leaves entries in neither group alone, so a new entry that works on a file has to be added
    // to one of them.
    const auto add = [this](QMenu *menu, const char *name, const QString &designed, void (StorageFeature::*handler)()) {
        QAction *a = Designed::addAction(menu, key(name), designed, true);
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    add(MenuFile, "menufileRefresh", QStringLiteral("刷新"), &StorageFeature::menufileRefreshClick);
    m_fileActions << add(MenuFile, "Menufilerename", QStringLiteral("重命名"), &StorageFeature::MenufilerenameClick);
    m_runActions << add(MenuFile, "menufilerun", QStringLiteral("运行"), &StorageFeature::menufilerunClick);
    add(MenuFile, "Menuinputcmd", QStringLiteral("输入命令"), &StorageFeature::MenuinputcmdClick);
    m_fileActions << add(MenuFile, "Menufileopen", QStringLiteral("读取"), &StorageFeature::MenufileopenClick);
    m_fileActions << add(MenuFile, "Menufiledel", QStringLiteral("删除"), &StorageFeature::MenufiledelClick);
    add(MenuFile, "Menufiledelall", QStringLiteral("格式化"), &StorageFeature::MenufiledelallClick);
    MenuFile->addSeparator();
    m_runActions << add(MenuFile, "menufilesetoffline", QStringLiteral("设为脱机运行"),
                        &StorageFeature::menufilesetofflineClick);
    add(MenuFile, "menufilenosetoffline", QStringLiteral("取消脱机运行"), &StorageFeature::menufilenosetofflineClick);
    add(MenuFile, "MenuUpFile", QStringLiteral("批量下载文件"), &StorageFeature::MenuUpFileClick);

    Menureaddata = new QMenu(m_tab);
    Menureaddata->setObjectName(key("Menureaddata"));
    add(Menureaddata, "Menureadfilecopy", QStringLiteral("复制"), &StorageFeature::MenureadfilecopyClick);
    add(Menureaddata, "MenuItem41", QStringLiteral("清空"), &StorageFeature::MenuItem13Click);

    // The entries are enabled or disabled just before the menu opens, from the row highlighted at
    // that moment. The position comes in the coordinates of the viewport, not of the grid with its
    // headers, so the viewport has to do the mapping.
    connect(GridFile, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) {
                updateFileActions();
                MenuFile->popup(GridFile->viewport()->mapToGlobal(pos));
            });
    connect(StringGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { Menureaddata->popup(StringGrid1->viewport()->mapToGlobal(pos)); });
    // The slot takes no argument, so the clicked index is dropped and the highlighted row decides
    // which file is read, as it does from the menu.
    connect(GridFile, &QAbstractItemView::doubleClicked, this, &StorageFeature::MenufileopenClick);
}

void StorageFeature::connectDownload()
{
    BoardLink &link = m_host.link();
    CommandListModel *list = m_editor.commandList();
    ListGrid *grid = m_editor.commandGrid();
    QPushButton *btndown = m_editor.downloadButton();

    // The download: the list is read-only and Download disabled until it ends.
    m_download = new ListDownload(
        link.state(), [list] { return list->count(); }, [list](int row) { return list->line(row); }, this);
    connect(m_download, &ListDownload::send, &link, &BoardLink::sendTransfer);
    // The rows answer the board's "A" on the link's thread: the window's painting (the
    // list's selection, the timeline) never holds up the transfer.
    m_download->setRowPump({[&link](const QStringList &rows) { link.startRowPump(rows); },
                            [&link] { link.stopRowPump(); }});
    // With m_download as the context, a signal emitted on another thread is delivered on
    // m_download's own. The link's second number is not used: ListDownload has kept the total it
    // handed to the pump.
    connect(&link, &BoardLink::rowsPumped, m_download, [this](int sent, int) { m_download->rowsPumped(sent); });
    // A transfer of 199 rows keeps the echo and one of 200 goes without it. When busy turns false
    // the first half of the condition holds, so the echo comes back whatever the length of the
    // list.
    connect(m_download, &ListDownload::busyChanged, this, [this, list, btndown](bool busy) {
        list->setReadOnly(busy);
        btndown->setEnabled(!busy);
        // A long download would slow down as the echo memo grows; it skips the echo.
        m_host.link().setEchoSent(!busy || list->count() < 200);
    });
    connect(m_download, &ListDownload::fastPaceChanged, &link, &BoardLink::setFastPace);
    connect(m_download, &ListDownload::progress, this, [this](int percent) { m_host.progress().setPercent(percent); });
    connect(m_download, &ListDownload::progressReset, this, [this] { m_host.progress().reset(); });
    // The row going out is selected, but a long list streams faster than a screen
    // shows, and painting each row would slow it: the selection moves at most ten
    // times a second, and always to the last row.
    connect(m_download, &ListDownload::rowSending, this, [this, list, grid](int row) {
        // In a list of 500 rows, rows 0 and 499 pass whatever the time, so the start and the end
        // are shown; row 7 passes only if 100 ms have gone by since the last one shown. Before the
        // first selection the timer is invalid, and a row passes as well.
        if (row != 0 && row != list->count() - 1 && m_rowShown.isValid() && m_rowShown.elapsed() < 100)
            return;
        m_rowShown.start();
        if (grid->selectedRow() != row)
            grid->selectRow(row);
    });
    connect(m_download, &ListDownload::waiting, this, [this] { toast("Tmain.DownTimeing", 2); });
    // A confirmation after the time-out replaces the time-out's box.
    connect(m_download, &ListDownload::succeeded, this, [this](const QString &number, double seconds) {
        m_host.DebugLog(QStringLiteral("下载时间：") + QString::number(seconds, 'f', 3) + QStringLiteral("秒"));
        m_outcome->show(m_host.messageLayer(),
                        m_host.LangString(QStringLiteral("Tmain.DownOKtis")) + QStringLiteral(" : ") + number
                            + Protocol::kLineEnd,
                        TMsgDlgType::mtInformation);
    });
    connect(m_download, &ListDownload::timedOut, this, [this] {
        m_outcome->show(m_host.messageLayer(), m_host.LangString(QStringLiteral("Tmain.DownTimeOut")),
                        TMsgDlgType::mtInformation);
    });
    connect(m_download, &ListDownload::storedIncomplete, this,
            [this](const QString &fileName, const QString &rows, int total) {
                const bool stopped = m_download->endedByUser();
                // Two choices give four texts: whether the user stopped the transfer, and whether
                // the file's name is known. Translations have to follow the argument order: rows
                // and total without a name; name, rows and total with one. The arguments go into a
                // single arg() call, which fills the places in one pass, so a file name such as
                // "a%2" is not taken for a place to fill.
                const QString text =
                    fileName.isEmpty()
                        ? m_host.LangString(stopped ? QStringLiteral("Tmain.DownStoppedUnnamed")
                                                    : QStringLiteral("Tmain.DownIncompleteUnnamed"))
                              .arg(rows, QString::number(total))
                        : m_host.LangString(stopped ? QStringLiteral("Tmain.DownStoppedFile")
                                                    : QStringLiteral("Tmain.DownIncompleteFile"))
                              .arg(fileName, rows, QString::number(total));
                m_outcome->show(m_host.messageLayer(), text, TMsgDlgType::mtWarning);
            });
    connect(m_download, &ListDownload::endUnconfirmed, this, [this] {
        m_outcome->show(m_host.messageLayer(),
                        m_host.LangString(m_download->endedByUser() ? QStringLiteral("Tmain.DownStoppedUnconfirmed")
                                                                    : QStringLiteral("Tmain.DownEndUnconfirmed")),
                        TMsgDlgType::mtWarning);
    });
    // After a transfer given up, the answer to this request has a second use: fileListRead() finds
    // the incomplete file's name in it.
    connect(m_download, &ListDownload::fileListWanted, this, &StorageFeature::requestFileList);
    connect(&link, &BoardLink::linkLost, m_download, &ListDownload::linkLost);
    // The emergency stop ends both transfers the safe way: their "#Stop" goes out ahead
    // of the stop command, so the board takes that as a command and not as file data.
    connect(&link, &BoardLink::stopping, this, [this] {
        m_download->endNow();
        m_batch.giveUp();
    });
    connect(btndown, &QPushButton::clicked, this, &StorageFeature::btndownClick);
}

void StorageFeature::connectBatch()
{
    // The board may take a live command as file data until a transfer has ended.
    m_host.link().setTransferTest([this] { return m_batch.busy() || m_download->holdsLiveSends(); });
    m_host.link().watch(m_batch.answerWatch());
    // The batch drives the same progress display as the list download, so it sets the bar to 0
    // itself when it starts.
    connect(&m_batch, &BatchDownload::started, this, [this] { m_host.progress().setPercent(0); });
    connect(&m_batch, &BatchDownload::progress, this, [this](int percent) { m_host.progress().setPercent(percent); });
    connect(&m_batch, &BatchDownload::finished, this, [this](qint64 elapsedMs) {
        m_host.DebugLog(BatchDownload::elapsedLogLine(elapsedMs));
        // The board's list is read again once it has settled.
        refreshSoon();
    });
    // The dialog tells what happens while it is open; a file given up as it closed ends
    // later, and is told here.
    const auto dialogGone = [] {
        // A frame that is closing counts as gone although its pointer is still there: a message
        // left to it could vanish with it.
        const TsvFormsvUpFiles *frame = TsvFormsvUpFiles::UpFilesFrame();
        return !frame || frame->isClosing();
    };
    connect(&m_batch, &BatchDownload::failed, this,
            [this, dialogGone](int row, BatchDownload::Failure failure, const QString &detail) {
                // An incomplete file is in the board's storage all the same, so the grid is read
                // again whether or not the dialog is open. The box below depends on the dialog
                // alone.
                if (failure == BatchDownload::Failure::StoredIncomplete)
                    refreshSoon();
                if (dialogGone())
                    m_outcome->show(
                        m_host.messageLayer(),
                        TsvFormsvUpFiles::failureMessage(m_host.language(), m_batch, row, failure, detail),
                        TMsgDlgType::mtError);
            });
    // The failure was told before this confirmation came. Going through m_outcome replaces that
    // box if it is still open, so the two do not contradict each other on screen.
    connect(&m_batch, &BatchDownload::storedLate, this, [this, dialogGone](int row) {
        refreshSoon();
        if (dialogGone())
            m_outcome->show(m_host.messageLayer(),
                            TsvFormsvUpFiles::storedLateMessage(m_host.language(), m_batch, row),
                            TMsgDlgType::mtInformation);
    });
}

// Takes the key of the text, not the text itself, and looks it up at each call, so a toast follows
// the language in use.
void StorageFeature::toast(const char *name, int seconds)
{
    m_host.ShowTaost(m_host.LangString(key(name)), seconds);
}

// Each call starts its own timer, so two calls lead to two requests. Having this object as the
// context cancels a pending request if the object is destroyed within the 100 ms.
void StorageFeature::refreshSoon()
{
    QTimer::singleShot(100ms, this, &StorageFeature::requestFileList);
}

// The link takes ownership of the branches, while their lambdas point back into this object, so
// the link must not dispatch to them once this object is gone.
void StorageFeature::installBranches()
{
    BoardLink &link = m_host.link();
    // The lambda is asked anew for the batch, so the branch gets it only while a confirmation is
    // awaited, and nullptr at any other time.
    link.addBranch(
        std::make_unique<BatchDownloadBranch>([this]() { return m_batch.awaitsConfirmation() ? &m_batch : nullptr; }));

    FileReadBranch::Hooks read;
    read.reading = [this] { toast("Tmain.ReadFileing", 1); };
    // Clears the lines but keeps the heading: MenufileopenClick() has already put the name of the
    // requested file there, and clearReadPane() would wipe it.
    read.started = [this] { ReadData->clear(); };
    read.read = [this](const QStringList &lines) { ReadData->setLines(lines); };
    read.timedOut = [this] { toast("Tmain.FileReadTimeOut", 3); };
    read.tooLarge = [this] { toast("Tmain.FileReadTooLarge", 3); };
    // Asks the link for the wait at each call, so a changed setting counts without the branch
    // being installed again.
    read.silenceMs = [this] { return qint64(m_host.link().replyWaits().fileRead.count()); };
    link.addBranch(std::make_unique<FileReadBranch>(std::move(read)));

    link.addBranch(std::make_unique<DownloadRowBranch>([this] { m_download->nextRow(); }));
    link.addBranch(
        std::make_unique<DownloadStoredBranch>([this](const QString &number) { m_download->stored(number); }));
    const auto marker = [&link](DispatchStep step, QLatin1StringView text, std::function<void()> action) {
        link.addBranch(std::make_unique<MarkerBranch>(step, QString(text), std::move(action)));
    };
    // The marker brings no file name, so m_deleting, set when the user said yes, tells which file
    // went. The test for empty is needed: with no delete pending and no file shown, both strings
    // are empty and would compare equal.
    marker(DispatchStep::FileDeleted, Protocol::kFileDeleted, [this] {
        if (!m_deleting.isEmpty() && m_deleting == m_shownFile)
            clearReadPane();
        m_deleting.clear();
        m_requests->confirmed();
        toast("Tmain.FileDelOK", 2);
        refreshSoon();
    });
    // The views are emptied on the board's word that the erase has begun, not when the user asks
    // for it, so a request that gets no answer leaves them as they were. The timer started here
    // gives the duration logged at FormatDone.
    marker(DispatchStep::FormatStarted, Protocol::kFormatStarted, [this] {
        FileList->clear();
        clearReadPane();
        m_requests->eraseStarted();
        m_formatStarted.start();
        toast("Tmain.StartFormat", 60);
    });
    marker(DispatchStep::ActionGroupFinished, Protocol::kActionGroupFinished, [this] {
        if (!m_host.held().DonotTipAGF)
            toast("Tmain.AGF", 2);
    });
    marker(DispatchStep::FileRenamed, Protocol::kFileRenamed, [this] {
        m_requests->confirmed();
        // Renaming "walk" to "run" while "walk.txt" is shown: mid(4) leaves ".txt", and the
        // heading becomes "run.txt". This has to come before the new list is read, because
        // readfilename() clears the pane when the name shown is not in the list.
        if (!m_renamingFrom.isEmpty() && BoardFileNames::base(m_shownFile) == m_renamingFrom)
            showReadFile(m_renamingTo + m_shownFile.mid(m_renamingFrom.size()));
        m_renamingFrom.clear();
        refreshSoon();
    });
    marker(DispatchStep::OfflineEnabled, Protocol::kOfflineEnabled, [this] {
        m_requests->confirmed();
        toast("Tmain.EnableOK", 2);
    });
    marker(DispatchStep::FormatDone, Protocol::kFormatDone, [this] {
        m_requests->eraseDone();
        // There are 60000 ms to a minute, so an erase of 90 seconds is logged as 1.500. If no
        // start was ever seen, the timer is invalid and 0.000 is logged.
        const double minutes = m_formatStarted.isValid() ? double(m_formatStarted.elapsed()) / 60000.0 : 0.0;
        m_host.DebugLog(QStringLiteral("格式化时间：") + QString::number(minutes, 'f', 3) + QStringLiteral("分"));
        refreshSoon();
        toast("Tmain.FormatOK", 2);
    });
    marker(DispatchStep::OfflineDisabled, Protocol::kOfflineDisabled, [this] {
        m_requests->confirmed();
        toast("Tmain.DisableOK", 2);
    });
    link.addBranch(std::make_unique<LineFileListBranch>([this] {
        FileList->clear();
        toast("Tmain.ReadFileListing", 1);
    }));
    // The grid is filled first and the names are then taken from it. A list that does not parse
    // therefore leaves the grid empty and reaches the download as no names at all, and an
    // incomplete file is then reported without its name.
    link.addBranch(std::make_unique<FileListLineBranch>([this](const QString &text) {
        toast("Tmain.FileListRefreshed", 1);
        FileList->clear();
        readfilename(text);
        m_download->fileListRead(fileNames(FileList));
    }));
    // The download is still told, with no names, so a transfer waiting to name its file does not
    // wait for another list.
    link.addBranch(std::make_unique<JsonFileListBranch>([this] {
        FileList->clear();
        m_download->fileListRead({});
    }));
}

// Fills the grid with the list kept at the last shutdown, through the same parsing as a list from
// the board. The line end is added here for that parser; an empty setting leaves the grid as it
// is.
void StorageFeature::loadAtStart()
{
    if (const QString list = m_host.settings().value(Settings::kFileList); !list.isEmpty())
        readfilename(list + Protocol::kLineEnd);
}

void StorageFeature::SetLanguage(const LanguagePass &pass)
{
    FileList->setHeader(BoardFileModel::colfilename,
                        pass.header(key("colfilename"), FileList->header(BoardFileModel::colfilename)));
    FileList->setHeader(BoardFileModel::colfilesize,
                        pass.header(key("colfilesize"), FileList->header(BoardFileModel::colfilesize)));
    ReadData->setHeader(CommandListModel::ColumnIdent,
                        pass.header(key("StringColumn1"), ReadData->header(CommandListModel::ColumnIdent)));
    ReadData->setHeader(CommandListModel::ColumnCmd,
                        pass.header(key("StringColumn2"), ReadData->header(CommandListModel::ColumnCmd)));
    pass.applyToMenu(MenuFile->actions());
    pass.applyToMenu(Menureaddata->actions());
    // The heading mixes translated text with a file name, so it is built again from m_shownFile
    // instead of being translated in place.
    LabelReadFile->setText(readPaneHeading());
}

QString StorageFeature::readPaneHeading() const
{
    return m_shownFile.isEmpty() ? QString()
                                 : m_host.LangString(QStringLiteral("Tmain.ReadPaneFile")).arg(m_shownFile);
}

// Name and heading are set together here so that they agree. Change m_shownFile through this
// method; an empty name empties the heading too.
void StorageFeature::showReadFile(const QString &name)
{
    m_shownFile = name;
    LabelReadFile->setText(readPaneHeading());
}

// Forgets the name along with the lines, so later deletes, renames and lists no longer concern the
// pane.
void StorageFeature::clearReadPane()
{
    ReadData->clear();
    showReadFile(QString());
}

void StorageFeature::updateFileActions()
{
    const int row = GridFile->highlightedRow();
    const bool file = row >= 0;
    // Without a highlighted row the index is negative; testing file first keeps it from reaching
    // the model. The suffix counts anywhere in the name, the same test that runStoredFile() makes.
    const bool group = file && FileList->file(row).name.contains(Protocol::kTxtSuffix);
    for (QAction *a : std::as_const(m_fileActions))
        a->setEnabled(file);
    for (QAction *a : std::as_const(m_runActions))
        a->setEnabled(group);
}

// The counterpart of loadAtStart(): what stored() writes here is what the parser reads back at the
// next start.
void StorageFeature::saveAtShutdown(Values &values)
{
    values.append({Settings::kFileList, BoardFileList::stored(FileList->files())});
}

void StorageFeature::requestFileList()
{
    m_commands->requestList();
}

// The new list replaces the old one only when it parses. An invalid one brings a toast, any other
// status ends silently, and in both cases the grid and the read pane are left untouched. A caller
// that wants the old entries gone has to clear the grid first, as the list branch does.
void StorageFeature::readfilename(const QString &Data)
{
    const BoardFileList::Result list = BoardFileList::parse(Data);
    if (list.status == BoardFileList::Status::Invalid)
        toast("Tmain.FileListInvalid", 3);
    if (list.status != BoardFileList::Status::Ok)
        return;
    FileList->setFiles(list.files);
    // A file gone from the board, however it went, is not shown as if it were there.
    const bool shownStillThere = std::any_of(list.files.cbegin(), list.files.cend(),
                                             [this](const BoardFile &f) { return f.name == m_shownFile; });
    if (!m_shownFile.isEmpty() && !shownStillThere)
        clearReadPane();
}

void StorageFeature::btndownClick()
{
    if (!m_host.link().LinkIsOpen())
        return;
    if (m_editor.commandList()->count() == 0) {
        toast("Tmain.Listisempty", 2);
        return;
    }
    m_editor.confirmLinkBudget([this] {
        // The question may have stood a while: the link or the list may have moved on.
        if (!m_host.link().LinkIsOpen() || m_download->busy() || m_editor.commandList()->count() == 0)
            return;
        // Both waits are taken from the link for each transfer, and before start(), so that the
        // transfer runs with the values that hold now. The names passed to start() are the grid's
        // at this moment, not those from when the question was asked.
        m_download->setRowTimeout(int(m_host.link().replyWaits().downloadRow.count()));
        m_download->setEndWait(m_host.link().replyWaits().transferEnd);
        m_download->start(fileNames(FileList));
    });
}

// Returns true only for a highlighted file whose name may go into a command. No highlighted row
// ends silently, an unsafe name with a toast. In that second case name has been filled all the
// same, so callers must use it only after true.
bool StorageFeature::selectedBoardFile(QString &name)
{
    const int row = GridFile->highlightedRow();
    if (row < 0)
        return false;
    name = FileList->file(row).name;
    if (BoardFileNames::isSafe(name))
        return true;
    toast("Tmain.UnsafeFileName", 3);
    return false;
}

// One test serves new file names and whole commands alike, since both end up in a line sent to the
// board.
bool StorageFeature::typedTextUsable(const QString &text)
{
    if (BoardFileNames::isSafe(text))
        return true;
    toast("Tmain.TypedTextControl", 3);
    return false;
}

void StorageFeature::menufileRefreshClick()
{
    requestFileList();
}

// The link is tested first, so a closed one ends this without a toast about the name. The heading
// is set before the request goes out because the lines arrive later, through the read hooks,
// without a name.
void StorageFeature::MenufileopenClick()
{
    QString name;
    if (!m_host.link().LinkIsOpen() || !selectedBoardFile(name))
        return;
    ReadData->clear();
    showReadFile(name);
    m_commands->read(name);
}

void StorageFeature::btnopenwithcmdClick()
{
    // An empty pane stops here; going on would replace the user's command list with nothing.
    if (ReadData->count() == 0) {
        toast("Tmain.Listisempty", 2);
        return;
    }
    // The whole list is replaced, so the editor has to allow changes at this moment.
    if (!m_editor.listEditable())
        return;
    m_editor.replaceLines(ReadData->lines());
    m_host.showCommandTab();
}

// Checks the suffix again although the menu entry depends on it: the entry's state dates from when
// the menu opened, and the grid may have been refilled since. The base name is fixed before the
// prompt for the same reason, so the answer applies to the file that was chosen.
void StorageFeature::runStoredFile(bool offline)
{
    const int row = GridFile->highlightedRow();
    if (row < 0 || !FileList->file(row).name.contains(Protocol::kTxtSuffix))
        return;
    QString name;
    if (!selectedBoardFile(name))
        return;
    const QString base = BoardFileNames::base(name);
    fxInputBox(m_host.messageLayer(), m_host.LangString(QStringLiteral("Tmain.EnterTimes")), QStringLiteral("1"),
               [this, offline, base](const QString &value, TMsgDlgBtn button) {
                   if (button != TMsgDlgBtn::mbYes)
                       return;
                   // The count goes into the command: only a number of the prompt's range.
                   const QString times = value.trimmed();
                   // " 3 " is taken as "3". A refused value brings up the prompt's own text as a
                   // toast and sends nothing; the user has to choose the entry again.
                   if (!BoardFileCommands::validTimes(times)) {
                       toast("Tmain.EnterTimes", 3);
                       return;
                   }
                   // A run answers when it has finished, which may take minutes: only the
                   // offline setting has a confirmation to wait for.
                   if (offline)
                       m_commands->setOffline(base, times);
                   else
                       m_commands->run(base, times);
               });
}

void StorageFeature::menufilerunClick()
{
    runStoredFile(false);
}

void StorageFeature::menufilesetofflineClick()
{
    runStoredFile(true);
}

void StorageFeature::menufilenosetofflineClick()
{
    m_commands->clearOffline();
}

void StorageFeature::MenufiledelClick()
{
    QString name;
    if (!m_host.link().LinkIsOpen() || !selectedBoardFile(name))
        return;
    // In debug mode system files may be deleted too. Renaming one is refused in either mode.
    if (BoardFileNames::isSystemFile(name) && !m_host.Debugmode()) {
        toast("Tmain.Sysfilecanotdel", 2);
        return;
    }
    // The question names the file: "this file?" alone has removed the wrong one before.
    // Enter keeps it.
    fxMessageDlg(m_host.messageLayer(), m_host.LangString(QStringLiteral("Tmain.DoYouDelFile")).arg(name),
                 TMsgDlgType::mtInformation, msgDlgButtons({TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}), TMsgDlgBtn::mbNo,
                 [this, name](TMsgDlgBtn button) {
                     if (button != TMsgDlgBtn::mbYes)
                         return;
                     // Set before the command goes out, so the FileDeleted branch finds the name
                     // when the answer comes. It is the name the question showed, even if the
                     // highlighted row has changed in the meantime.
                     m_deleting = name;
                     m_commands->remove(name);
                 });
}

void StorageFeature::MenufilerenameClick()
{
    QString name;
    if (!m_host.link().LinkIsOpen() || !selectedBoardFile(name))
        return;
    if (BoardFileNames::isSystemFile(name)) {
        toast("Tmain.Sysfilecanotrename", 2);
        return;
    }
    const QString base = BoardFileNames::base(name);
    fxInputBox(m_host.messageLayer(), m_host.LangString(QStringLiteral("Tmain.PleaseFileName")), base,
               [this, base](const QString &value, TMsgDlgBtn button) {
                   if (button != TMsgDlgBtn::mbYes || !typedTextUsable(value))
                       return;
                   // The typed text is first tested as a whole and then reduced to its base. If
                   // nothing is left, the rename ends without a message.
                   const QString newBase = BoardFileNames::typedBase(value);
                   if (newBase.isEmpty())
                       return;
                   // Both names are kept until the board confirms: the FileRenamed branch needs
                   // the old one to recognise the file in the read pane and the new one for its
                   // heading.
                   m_renamingFrom = base;
                   m_renamingTo = newBase;
                   m_commands->rename(base, newBase);
               });
}

void StorageFeature::MenufiledelallClick()
{
    if (!m_host.link().LinkIsOpen())
        return;
    // The default button is No, so Enter does not erase. Nothing is cleared here on Yes; the
    // FormatStarted branch does that.
    fxMessageDlg(m_host.messageLayer(), m_host.LangString(QStringLiteral("Tmain.DoYouFormat")),
                 TMsgDlgType::mtInformation, msgDlgButtons({TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}), TMsgDlgBtn::mbNo,
                 [this](TMsgDlgBtn button) {
                     if (button == TMsgDlgBtn::mbYes)
                         m_commands->format();
                 });
}

void StorageFeature::MenuinputcmdClick()
{
    // Sending what is typed is this entry's job, but as one command: a pasted line
    // break would make it several.
    fxInputBox(m_host.messageLayer(), m_host.LangString(QStringLiteral("Tmain.inputcmd")), QString(),
               [this](const QString &value, TMsgDlgBtn button) {
                   if (button == TMsgDlgBtn::mbYes && typedTextUsable(value))
                       m_host.link().SendData(Protocol::endLine(value));
               });
}

// Copies the selected line alone. With no row selected the clipboard keeps what it had.
void StorageFeature::MenureadfilecopyClick()
{
    const int row = StringGrid1->selectedRow();
    if (row >= 0)
        QGuiApplication::clipboard()->setText(ReadData->line(row));
}

void StorageFeature::MenuItem13Click()
{
    clearReadPane();
}

// The dialog works on m_batch through a pointer and does not own it, so a transfer can outlast the
// dialog; connectBatch() then reports the outcome. The waits are taken from the link each time the
// dialog is opened, before it can start a file.
void StorageFeature::MenuUpFileClick()
{
    TsvFormsvUpFiles::Host host;
    host.language = m_host.language();
    host.linkIsOpen = [this] { return m_host.link().LinkIsOpen(); };
    host.transfer = &m_batch;
    host.startFolder = m_host.settings().lastFolder();
    host.fileChosen = [this](const QString &path) {
        m_host.reportSettingsWrite(m_host.settings().setLastFolderOf(path));
    };
    m_batch.setAnswerWait(m_host.link().replyWaits().batchBlock);
    m_batch.setEndWait(m_host.link().replyWaits().transferEnd);
    ShowUpFilesFrame(m_host.messageLayer(), std::move(host));
}
