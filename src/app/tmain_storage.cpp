// Board storage on the main window: the download of the command list, the File tab
// with the board's files and the read grid, and the replies that belong to them.
#include "tmain.h"

#include "editor/commandlistmodel.h"
#include "storage/boardfilelist.h"
#include "storage/boardfilemodel.h"
#include "storage/boardfilenames.h"
#include "storage/downloadbranches.h"
#include "storage/filebranches.h"
#include "storage/listdownload.h"
#include "ui/languagepass.h"
#include "ui/listgrid.h"
#include "ui/tmsgframe.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace std::chrono_literals;

namespace {

// Object names and caption keys are plain Latin-1 literals; this turns them into the QString that
// Qt and the language pass take.
QString key(const char *name)
{
    return QString::fromLatin1(name);
}

// A run count as the prompt asks for it: a whole number from 1 to 999.
bool validTimes(const QString &text)
{
    // Limiting the length first keeps toInt far from overflow.
    if (text.isEmpty() || text.size() > 3)
        return false;
    // Only ASCII digits pass. toInt alone would also accept a sign, as in "+5", which would then
    // go into the command.
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    // Rejects "0", "00" and "000". A value such as "007" passes and is sent as typed.
    return text.toInt() >= 1;
}

} // namespace

// Builds the two grids, their menus and the download object. The reply handlers use FileList,
// ReadData and m_download without a null check, so this must run before replies are dispatched.
// The Download button must already exist, since it is enabled here.
void Tmain::buildFileTab(QWidget *tabfile)
{
    FileList = new BoardFileModel(this);
    // The header keys used here must stay the same as those in applyStorageHeaders, which looks up
    // the translations by them.
    FileList->setHeader(BoardFileModel::colfilename, designedHeader(key("colfilename"), QStringLiteral("文件名")));
    FileList->setHeader(BoardFileModel::colfilesize, designedHeader(key("colfilesize"), QStringLiteral("大小")));
    GridFile = new ListGrid(tabfile);
    GridFile->setObjectName(key("GridFile"));
    GridFile->setModel(FileList);
    GridFile->setFixedWidth(313);
    GridFile->setFirstColumnWidth(150);
    GridFile->verticalHeader()->setDefaultSectionSize(21);
    GridFile->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    GridFile->horizontalHeader()->setSectionsMovable(true);
    GridFile->setContextMenuPolicy(Qt::CustomContextMenu);

    // The read grid uses the same model type as the command list, so its lines can be passed over
    // as they are in btnopenwithcmdClick.
    ReadData = new CommandListModel(this);
    ReadData->setHeader(CommandListModel::ColumnIdent, designedHeader(key("StringColumn1"), QStringLiteral("序号")));
    ReadData->setHeader(CommandListModel::ColumnCmd, designedHeader(key("StringColumn2"), QStringLiteral("数据")));
    StringGrid1 = new ListGrid(tabfile);
    StringGrid1->setObjectName(key("StringGrid1"));
    StringGrid1->setModel(ReadData);
    StringGrid1->setFirstColumnWidth(41);
    StringGrid1->setContextMenuPolicy(Qt::CustomContextMenu);

    // Created without a parent; it gets one when its layout is joined to the tab's layout below.
    btnopenwithcmd = new QPushButton(designedCaption(key("btnopenwithcmd"), QStringLiteral("载入到命令列表")));
    btnopenwithcmd->setObjectName(key("btnopenwithcmd"));
    btnopenwithcmd->setFixedHeight(20);
    btnopenwithcmd->setFocusPolicy(Qt::NoFocus);

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(4, 3, 4, 3);
    bar->addWidget(btnopenwithcmd);
    bar->addStretch(1);
    auto *right = new QVBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);
    right->addLayout(bar);
    right->addWidget(StringGrid1, 1);
    // Constructed on the tab, this is the tab's own layout; adding the others to it makes their
    // widgets children of the tab.
    auto *row = new QHBoxLayout(tabfile);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(GridFile);
    // The file list has a fixed width, so the stretch gives all further room to the read grid.
    row->addLayout(right, 1);

    MenuFile = new QMenu(this);
    MenuFile->setObjectName(key("MenuFile"));
    QAction *menufileRefresh = addMenuAction(MenuFile, key("menufileRefresh"), QStringLiteral("刷新"), true);
    QAction *Menufilerename = addMenuAction(MenuFile, key("Menufilerename"), QStringLiteral("重命名"), true);
    QAction *menufilerun = addMenuAction(MenuFile, key("menufilerun"), QStringLiteral("运行"), true);
    QAction *Menuinputcmd = addMenuAction(MenuFile, key("Menuinputcmd"), QStringLiteral("输入命令"), true);
    QAction *Menufileopen = addMenuAction(MenuFile, key("Menufileopen"), QStringLiteral("读取"), true);
    QAction *Menufiledel = addMenuAction(MenuFile, key("Menufiledel"), QStringLiteral("删除"), true);
    QAction *Menufiledelall = addMenuAction(MenuFile, key("Menufiledelall"), QStringLiteral("格式化"), true);
    MenuFile->addSeparator();
    QAction *menufilesetoffline =
        addMenuAction(MenuFile, key("menufilesetoffline"), QStringLiteral("设为脱机运行"), true);
    QAction *menufilenosetoffline =
        addMenuAction(MenuFile, key("menufilenosetoffline"), QStringLiteral("取消脱机运行"), true);
    // Kept in a member, unlike its neighbours, so code outside this method can reach the entry.
    MenuUpFile = addMenuAction(MenuFile, key("MenuUpFile"), QStringLiteral("批量下载文件"), true);
    connect(MenuUpFile, &QAction::triggered, this, &Tmain::MenuUpFileClick);

    Menureaddata = new QMenu(this);
    Menureaddata->setObjectName(key("Menureaddata"));
    QAction *Menureadfilecopy = addMenuAction(Menureaddata, key("Menureadfilecopy"), QStringLiteral("复制"), true);
    QAction *MenuItem41 = addMenuAction(Menureaddata, key("MenuItem41"), QStringLiteral("清空"), true);

    connect(menufileRefresh, &QAction::triggered, this, &Tmain::menufileRefreshClick);
    connect(Menufilerename, &QAction::triggered, this, &Tmain::MenufilerenameClick);
    connect(menufilerun, &QAction::triggered, this, &Tmain::menufilerunClick);
    connect(Menuinputcmd, &QAction::triggered, this, &Tmain::MenuinputcmdClick);
    connect(Menufileopen, &QAction::triggered, this, &Tmain::MenufileopenClick);
    connect(Menufiledel, &QAction::triggered, this, &Tmain::MenufiledelClick);
    connect(Menufiledelall, &QAction::triggered, this, &Tmain::MenufiledelallClick);
    connect(menufilesetoffline, &QAction::triggered, this, &Tmain::menufilesetofflineClick);
    connect(menufilenosetoffline, &QAction::triggered, this, &Tmain::menufilenosetofflineClick);
    connect(Menureadfilecopy, &QAction::triggered, this, &Tmain::MenureadfilecopyClick);
    connect(MenuItem41, &QAction::triggered, this, &Tmain::MenuItem13Click);
    connect(btnopenwithcmd, &QPushButton::clicked, this, &Tmain::btnopenwithcmdClick);
    // Item views report the menu position in viewport coordinates, so it is mapped from the
    // viewport; mapping from the grid would be off by the header's height.
    connect(GridFile, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { MenuFile->popup(GridFile->viewport()->mapToGlobal(pos)); });
    connect(StringGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { Menureaddata->popup(StringGrid1->viewport()->mapToGlobal(pos)); });
    // A double click does the same as the Read entry, with the same checks for link and file name.
    connect(GridFile, &QAbstractItemView::doubleClicked, this, &Tmain::MenufileopenClick);

    // The download: the list is read-only and Download disabled until it ends.
    m_download = new ListDownload(
        m_dispatcher.state(), [this] { return CommandList->count(); }, [this](int row) { return CommandList->line(row); },
        this);
    // The download object reads rows through its two callbacks and hands text out by signal, so
    // its rows take the same path, echo and missing-link toast as other commands.
    connect(m_download, &ListDownload::send, this, &Tmain::SendData);
    // Locking the list keeps row count and content steady while rows are fetched by index.
    connect(m_download, &ListDownload::busyChanged, this, [this](bool busy) {
        CommandList->setReadOnly(busy);
        btndown->setEnabled(!busy);
    });
    // The receive timer ticks every 1 ms during the fast phase and every 80 ms otherwise.
    connect(m_download, &ListDownload::fastPaceChanged, this,
            [this](bool fast) { RXdata.setInterval(fast ? 1ms : 80ms); });
    connect(m_download, &ListDownload::progress, this, [this](int percent) {
        ProgressBar->setValue(percent);
        // Read back from the bar, which ignores values outside its range, so number and bar agree.
        Label2->setText(QString::number(ProgressBar->value()) + u'%');
    });
    connect(m_download, &ListDownload::progressReset, this, [this] { ProgressBar->setValue(0); });
    // The row going out is selected, but a long list streams faster than a screen
    // shows, and painting each row would slow it: the selection moves at most ten
    // times a second, and always to the last row.
    connect(m_download, &ListDownload::rowSending, this, [this](int row) {
        // The first and last rows are let through whatever the time. A row in between that comes
        // 30 ms after the last one shown is skipped.
        if (row != 0 && row != CommandList->count() - 1 && m_rowShown.isValid() && m_rowShown.elapsed() < 100)
            return;
        // Restarted only for rows that are let through, so the 100 ms count from the last row
        // shown, not from the last row sent.
        m_rowShown.start();
        if (GridCmd->selectedRow() != row)
            GridCmd->selectRow(row);
    });
    connect(m_download, &ListDownload::waiting, this,
            [this] { ShowTaost(LangString(QStringLiteral("Tmain.DownTimeing")), 2); });
    connect(m_download, &ListDownload::succeeded, this, [this](const QString &number, double seconds) {
        DebugLog(QStringLiteral("下载时间：") + QString::number(seconds, 'f', 3) + QStringLiteral("秒"));
        fxMessageDlg(pMsg, LangString(QStringLiteral("Tmain.DownOKtis")) + QStringLiteral(" : ") + number +
                               QStringLiteral("\r\n"),
                     TMsgDlgType::mtInformation, msgDlgButtons({TMsgDlgBtn::mbOK}), TMsgDlgBtn::mbOK,
                     [](TMsgDlgBtn) {});
    });
    connect(m_download, &ListDownload::timedOut, this, [this] {
        fxMessageDlg(pMsg, LangString(QStringLiteral("Tmain.DownTimeOut")), TMsgDlgType::mtInformation,
                     msgDlgButtons({TMsgDlgBtn::mbOK}), TMsgDlgBtn::mbOK, [](TMsgDlgBtn) {});
    });
    // The download does not ask for the file list itself; it goes through the same request as the
    // Refresh entry.
    connect(m_download, &ListDownload::fileListWanted, this, &Tmain::requestFileList);
    btndown->setEnabled(true);
    connect(btndown, &QPushButton::clicked, this, &Tmain::btndownClick);
}

// Ties the board's storage replies to what the window does about them. installReplyBranches adds
// this group after the identity branch and before the line-end branch. The handlers run later,
// when a reply comes in, so m_download is only reached then.
void Tmain::installStorageBranches()
{
    // Returns a callable rather than showing anything. The text is looked up when it runs, so it
    // follows a language change. Only the pointer to the name is kept, so pass string literals.
    const auto toast = [this](const char *name, int seconds) {
        return [this, name, seconds] { ShowTaost(LangString(QString::fromLatin1(name)), seconds); };
    };
    // The list is requested 100 ms after the reply instead of from inside its handler. With the
    // window as context, the call is dropped if the window is destroyed first.
    const auto refreshSoon = [this] { QTimer::singleShot(100ms, this, &Tmain::requestFileList); };

    FileReadBranch::Hooks read;
    read.reading = toast("Tmain.ReadFileing", 1);
    // Emptied as the read starts, so lines of an earlier file do not remain under the new one if
    // the read times out.
    read.started = [this] { ReadData->clear(); };
    read.read = [this](const QStringList &lines) { ReadData->setLines(lines); };
    read.timedOut = toast("Tmain.FileReadTimeOut", 3);
    m_dispatcher.addBranch(std::make_unique<FileReadBranch>(std::move(read)));

    // The board's answers drive the download: each row reply calls nextRow, and the stored reply
    // passes on its number.
    m_dispatcher.addBranch(std::make_unique<DownloadRowBranch>([this] { m_download->nextRow(); }));
    m_dispatcher.addBranch(
        std::make_unique<DownloadStoredBranch>([this](const QString &number) { m_download->stored(number); }));
    // The row is not removed locally; the list is fetched again, so it shows what the board really
    // holds.
    m_dispatcher.addBranch(std::make_unique<MarkerBranch>(DispatchStep::FileDeleted, QStringLiteral("FDel+OK"),
                                                          [toast, refreshSoon] {
                                                              toast("Tmain.FileDelOK", 2)();
                                                              refreshSoon();
                                                          }));
    m_dispatcher.addBranch(
        std::make_unique<MarkerBranch>(DispatchStep::FormatStarted, QStringLiteral("Format+Start"), [this, toast] {
            FileList->clear();
            // Started on the board's own reply, not on the click, so the time shown later leaves
            // out the confirmation box.
            m_formatStarted.start();
            toast("Tmain.StartFormat", 60)();
        }));
    m_dispatcher.addBranch(
        std::make_unique<MarkerBranch>(DispatchStep::ActionGroupFinished, QStringLiteral("AGF"), [this, toast] {
            // The toast appears only while this setting reads exactly "0"; with another value the
            // reply passes silently.
            if (m_current.value(Settings::kDonotTipAGF) == QLatin1StringView("0"))
                toast("Tmain.AGF", 2)();
        }));
    // A rename shows no toast of its own; the refreshed list is the sign that it worked.
    m_dispatcher.addBranch(
        std::make_unique<MarkerBranch>(DispatchStep::FileRenamed, QStringLiteral("File.Rename+OK"), refreshSoon));
    m_dispatcher.addBranch(std::make_unique<MarkerBranch>(DispatchStep::OfflineEnabled, QStringLiteral("Enable+OK"),
                                                          toast("Tmain.EnableOK", 2)));
    m_dispatcher.addBranch(
        std::make_unique<MarkerBranch>(DispatchStep::FormatDone, QStringLiteral("Format+OK"), [this, toast, refreshSoon] {
            // If the end arrives without a start having been seen, the timer is invalid and 0 is
            // logged. 90000 ms gives 1.500 minutes.
            const double minutes = m_formatStarted.isValid() ? double(m_formatStarted.elapsed()) / 60000.0 : 0.0;
            DebugLog(QStringLiteral("格式化时间：") + QString::number(minutes, 'f', 3) + QStringLiteral("分"));
            refreshSoon();
            toast("Tmain.FormatOK", 2)();
        }));
    m_dispatcher.addBranch(std::make_unique<MarkerBranch>(DispatchStep::OfflineDisabled, QStringLiteral("Disable+OK"),
                                                          toast("Tmain.DisableOK", 2)));
    // Clears the old entries and says that a listing is on its way, without filling the list
    // itself.
    m_dispatcher.addBranch(std::make_unique<LineFileListBranch>([this, toast] {
        FileList->clear();
        toast("Tmain.ReadFileListing", 1)();
    }));
    m_dispatcher.addBranch(std::make_unique<JsonFileListBranch>(
        [this](const QString &text) {
            ShowTaost(QStringLiteral("文件列表已刷新"), 1);
            // Cleared before parsing, so an invalid reply leaves an empty list rather than
            // outdated names.
            FileList->clear();
            readfilename(text);
        },
        [this] { FileList->clear(); }));
}

// Column headers live in the models, so they are translated here one by one. The present header is
// handed over along with its key.
void Tmain::applyStorageHeaders(const LanguagePass &pass)
{
    FileList->setHeader(BoardFileModel::colfilename,
                        pass.header(key("colfilename"), FileList->header(BoardFileModel::colfilename)));
    FileList->setHeader(BoardFileModel::colfilesize,
                        pass.header(key("colfilesize"), FileList->header(BoardFileModel::colfilesize)));
    ReadData->setHeader(CommandListModel::ColumnIdent,
                        pass.header(key("StringColumn1"), ReadData->header(CommandListModel::ColumnIdent)));
    ReadData->setHeader(CommandListModel::ColumnCmd,
                        pass.header(key("StringColumn2"), ReadData->header(CommandListModel::ColumnCmd)));
}

// Only a list with status Ok replaces the files. An invalid one is reported, and any other status
// changes nothing and says nothing.
void Tmain::readfilename(const QString &Data)
{
    const BoardFileList::Result list = BoardFileList::parse(Data);
    if (list.status == BoardFileList::Status::Invalid)
        ShowTaost(LangString(QStringLiteral("Tmain.FileListInvalid")), 3);
    if (list.status == BoardFileList::Status::Ok)
        FileList->setFiles(list.files);
}

QString Tmain::storedFileList() const
{
    return BoardFileList::stored(FileList->files());
}

// The link is checked before the list, so with both missing the user is told about the link. A
// download thus starts with at least one row.
void Tmain::btndownClick()
{
    if (!LinkIsOpen())
        return;
    if (CommandList->count() == 0) {
        ShowTaost(LangString(QStringLiteral("Tmain.Listisempty")), 2);
        return;
    }
    m_download->start();
}

// Returns false without a message when no row is selected, but with a toast when the name fails
// the check. The name is filled in even then, so callers must go by the result. The check matters
// because the name becomes part of a command line.
bool Tmain::selectedBoardFile(QString &name)
{
    const int row = GridFile->selectedRow();
    if (row < 0)
        return false;
    name = FileList->file(row).name;
    if (BoardFileNames::isSafe(name))
        return true;
    ShowTaost(LangString(QStringLiteral("Tmain.UnsafeFileName")), 3);
    return false;
}

// Typed text has to meet the same rule as file names from the board, but gets its own message.
bool Tmain::typedTextUsable(const QString &text)
{
    if (BoardFileNames::isSafe(text))
        return true;
    ShowTaost(LangString(QStringLiteral("Tmain.TypedTextControl")), 3);
    return false;
}

void Tmain::menufileRefreshClick()
{
    requestFileList();
}

// The link is tested first, so without one neither the selection nor the name is looked at. The
// read grid is emptied before the request goes out.
void Tmain::MenufileopenClick()
{
    QString name;
    if (!LinkIsOpen() || !selectedBoardFile(name))
        return;
    ReadData->clear();
    SendData(QStringLiteral("#FRead-") + name + QStringLiteral("\r\n"));
    m_dispatcher.state().Freadbtn = true;
}

void Tmain::btnopenwithcmdClick()
{
    if (ReadData->count() == 0) {
        ShowTaost(LangString(QStringLiteral("Tmain.Listisempty")), 2);
        return;
    }
    // Loading replaces the whole command list, which must not happen while a download is reading
    // it.
    if (!listEditable())
        return;
    CommandList->setLines(ReadData->lines());
    // Brings the first tab to the front after loading.
    TabControl1->setCurrentIndex(0);
}

// Shared by running a file now and setting it for offline running; only the prefix differs. With
// prefix "#", base "walk" and a count of 5, the board gets "#walkGC5".
void Tmain::runStoredFile(const QString &prefix)
{
    const int row = GridFile->selectedRow();
    // Other files are ignored without a message. The test is case-sensitive and finds ".txt"
    // anywhere in the name.
    if (row < 0 || !FileList->file(row).name.contains(QLatin1StringView(".txt")))
        return;
    QString name;
    if (!selectedBoardFile(name))
        return;
    const QString base = BoardFileNames::base(name);
    // The callback holds copies of prefix and base, so the answer applies to the file chosen when
    // the prompt opened, even if the selection has moved since.
    fxInputBox(pMsg, LangString(QStringLiteral("Tmain.EnterTimes")), QStringLiteral("1"),
               [this, prefix, base](const QString &value, TMsgDlgBtn button) {
                   if (button != TMsgDlgBtn::mbYes)
                       return;
                   // The count goes into the command: only a number of the prompt's range.
                   const QString times = value.trimmed();
                   if (!validTimes(times)) {
                       ShowTaost(LangString(QStringLiteral("Tmain.EnterTimes")), 3);
                       return;
                   }
                   SendData(prefix + base + QStringLiteral("GC") + times + QStringLiteral("\r\n"));
               });
}

void Tmain::menufilerunClick()
{
    runStoredFile(QStringLiteral("#"));
}

void Tmain::menufilesetofflineClick()
{
    runStoredFile(QStringLiteral("#Enable#"));
}

// The command carries no file name, so no row needs to be selected.
void Tmain::menufilenosetofflineClick()
{
    SendData(QStringLiteral("#Disable\r\n"));
}

void Tmain::MenufiledelClick()
{
    QString name;
    if (!LinkIsOpen() || !selectedBoardFile(name))
        return;
    // Any name containing "conf" is protected, "myconf.txt" included. Debug mode lifts this.
    if (name.contains(QLatin1StringView("conf")) && !Debugmode) {
        ShowTaost(LangString(QStringLiteral("Tmain.Sysfilecanotdel")), 2);
        return;
    }
    if (!LinkIsOpen())
        return;
    // Deletion needs an explicit Yes. The name is copied into the callback, so a refreshed list or
    // a new selection cannot change which file is deleted.
    fxMessageDlg(pMsg, LangString(QStringLiteral("Tmain.DoYouDel")), TMsgDlgType::mtInformation,
                 msgDlgButtons({TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}), TMsgDlgBtn::mbOK,
                 [this, name](TMsgDlgBtn button) {
                     if (button == TMsgDlgBtn::mbYes)
                         SendData(QStringLiteral("#FDel-") + name + QStringLiteral("\r\n"));
                 });
}

void Tmain::MenufilerenameClick()
{
    QString name;
    if (!LinkIsOpen() || !selectedBoardFile(name))
        return;
    const QString base = BoardFileNames::base(name);
    // Such names are refused without a message, and here debug mode makes no exception, unlike in
    // MenufiledelClick.
    if (base.contains(QLatin1StringView("conf")))
        return;
    // The prompt starts with the present name, without its extension, so a small change needs
    // little typing.
    fxInputBox(pMsg, LangString(QStringLiteral("Tmain.PleaseFileName")), base,
               [this, base](const QString &value, TMsgDlgBtn button) {
                   if (button != TMsgDlgBtn::mbYes || value.isEmpty() || !typedTextUsable(value))
                       return;
                   // The extension is added to both names, so the user types only the base: "walk"
                   // renamed to "run" gives "#FRname-walk.txt-run.txt".
                   SendData(QStringLiteral("#FRname-") + base + QStringLiteral(".txt-") + value +
                            QStringLiteral(".txt\r\n"));
               });
}

// The list is left alone here; it is cleared when the board reports that formatting has started,
// so answering No or a lost command keeps it.
void Tmain::MenufiledelallClick()
{
    if (!LinkIsOpen())
        return;
    fxMessageDlg(pMsg, LangString(QStringLiteral("Tmain.DoYouFormat")), TMsgDlgType::mtInformation,
                 msgDlgButtons({TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}), TMsgDlgBtn::mbOK, [this](TMsgDlgBtn button) {
                     if (button == TMsgDlgBtn::mbYes)
                         SendData(QStringLiteral("#Format\r\n"));
                 });
}

void Tmain::MenuinputcmdClick()
{
    // Sending what is typed is this entry's job, but as one command: a pasted line
    // break would make it several.
    fxInputBox(pMsg, LangString(QStringLiteral("Tmain.inputcmd")), QString(),
               [this](const QString &value, TMsgDlgBtn button) {
                   // The line end is added here, after the check, so the typed text does not need
                   // one.
                   if (button == TMsgDlgBtn::mbYes && typedTextUsable(value))
                       SendData(value + QStringLiteral("\r\n"));
               });
}

// Copies the selected line only; without a selection the clipboard keeps its content.
void Tmain::MenureadfilecopyClick()
{
    const int row = StringGrid1->selectedRow();
    if (row >= 0)
        QGuiApplication::clipboard()->setText(ReadData->line(row));
}

// Empties only the grid; the file on the board is not touched.
void Tmain::MenuItem13Click()
{
    ReadData->clear();
}
