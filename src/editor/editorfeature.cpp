/*
 * Builds the command list tab and carries out what its bar, grid, keys and popup menu ask for. A
 * handler that changes the list checks listEditable() first, then edits CommandList with an Edit
 * tag, which the undo and redo entries later turn into words. A clicked row goes through a short
 * timer to the panel and the link, while playback runs in TMplay and comes back through playRow()
 * for showing. The play captions and playbackChanged follow from TMplay's state in
 * applyPlayCaptions(), so a start or stop has to be followed by that call.
 */
#include "editorfeature.h"

#include "editor/engineplayback.h"

#include "editor/commandlistmodel.h"
#include "editor/hostplayback.h"
#include "editor/linkbudget.h"
#include "editor/listfiles.h"
#include "editor/tsvformmemodata.h"
#include "link/boardlink.h"
#include "link/tdebugform.h"
#include "panel/panelfeature.h"
#include "ui/designed.h"
#include "ui/digitkeyfilter.h"
#include "ui/featurehost.h"
#include "ui/languagepass.h"
#include "ui/listgrid.h"
#include "ui/texttable.h"
#include "ui/tmsgframe.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

#include <limits>

using namespace std::chrono_literals;

namespace {

// Blanks and control characters at both ends go, as the sound and delay boxes need.
QString trimControls(const QString &text)
{
    // The two indexes close in on the text that stays: " 0001" plus a line feed gives begin 1 and
    // end 5, so mid(1, 4) returns "0001". In a text of blanks alone begin reaches end, the second
    // loop does not run and the result is empty.
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin] <= u' ')
        ++begin;
    while (end > begin && text[end - 1] <= u' ')
        --end;
    return text.mid(begin, end - begin);
}

QString name(const char *objectName)
{
    return QString::fromLatin1(objectName);
}

// Double clicks anywhere on the grid's viewport: on a cell (its index) or on the empty
// area below (an invalid index).
class DoubleClickFilter final : public QObject
{
public:
    // The view becomes the parent, so the filter is deleted together with it and the creator need
    // not keep a pointer.
    DoubleClickFilter(QAbstractItemView *view, std::function<void(const QModelIndex &cell)> onDoubleClick)
        : QObject(view)
        , m_view(view)
        , m_viewport(view->viewport())
        , m_onDoubleClick(std::move(onDoubleClick))
    {
        m_viewport->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only the pointer is compared: the view may be half destroyed when its
        // viewport sends its last events.
        if (event->type() == QEvent::MouseButtonDblClick && watched == m_viewport) {
            // The cast holds because the event type was checked just above.
            const auto *mouse = static_cast<QMouseEvent *>(event);
            // The mouse position is relative to the viewport, which is also what indexAt()
            // expects, so it needs no mapping.
            if (mouse->button() == Qt::LeftButton)
                m_onDoubleClick(m_view->indexAt(mouse->position().toPoint()));
        }
        // The base class answers false, so the double click still reaches the view. Swallowing it
        // here would stop the in-place edit of a time cell.
        return QObject::eventFilter(watched, event);
    }

private:
    QAbstractItemView *m_view;
    QObject *m_viewport;
    std::function<void(const QModelIndex &)> m_onDoubleClick;
};

} // namespace

EditorFeature::EditorFeature(FeatureHost &host, QObject *parent)
    : QObject(parent)
    , m_host(host)
{
    // The order of these steps matters: ListFiles takes the model and the grid made by
    // buildCommandTab(), buildMenu() connects entries to m_files, and connectPlayback() connects
    // the play buttons and the model.
    buildCommandTab();
    m_files = new ListFiles(m_host, CommandList, GridCmd, [this] { return listEditable(); }, this);
    buildMenu();

    // Single shot, so a click on a row leads to one send and not to a send every 50 ms.
    timergridbug.setSingleShot(true);
    timergridbug.setInterval(50ms);
    connect(&timergridbug, &QTimer::timeout, this, &EditorFeature::timergridbugTimer);

    connectPlayback();
    // Rows the motion gate changes beyond their trim are marked, saying how.
    CommandList->setRowMark([this](const QString &line, const QString &previous) {
        // A row that is both held and slowed gets both tips on separate lines. With neither, the
        // joined text is empty.
        const MotionGate::Outcome gated = m_host.link().gate().preview(line, previous);
        QStringList tips;
        if (gated.held)
            tips << m_host.LangString(QStringLiteral("Tmain.RowOverLimits"));
        if (gated.slowed)
            tips << m_host.LangString(QStringLiteral("Tmain.RowSlowed"));
        return tips.join(u'\n');
    });
    // The marks depend on the panel's limits as well as on the rows, so a change of limits has to
    // renew them although no row was edited.
    connect(&m_host.panel(), &PanelFeature::limitsChanged, CommandList, &CommandListModel::refreshMarks);
    // Rows a slow serial rate cannot carry in their own time are marked while it is open.
    CommandList->setRowNote([this](const QString &line) { return wireNote(line); });
    // wireNote() reads the serial rate, so its notes go stale when the port opens or closes.
    connect(&m_host.link().links(), &LinkManager::serialStateChanged, CommandList, &CommandListModel::refreshMarks);
    // The panel gets two functions to read and write the time text, and so needs no pointer to the
    // line edit itself.
    m_host.panel().setTimeBox([this] { return Edittime->text(); },
                              [this](const QString &time) { Edittime->setText(time); });
}

EditorFeature::~EditorFeature() = default;

void EditorFeature::buildCommandTab()
{
    // Made without a parent, since the window places the page later. The bar and the splitter are
    // children of the tab, while the list model belongs to this feature.
    m_tab = new QWidget;
    m_tab->setObjectName(name("Tabcmd"));
    CommandList = new CommandListModel(this);
    CommandList->history().setEnabled(true);

    auto *bar = new QWidget(m_tab);
    bar->setObjectName(name("Layoutcmdbar"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 3, 4, 3);
    row->setSpacing(4);

    // A null colour leaves the widget with the style it would have anyway.
    const auto colour = [](QWidget *w, const char *colour) {
        if (colour)
            w->setStyleSheet(QStringLiteral("color: %1;").arg(QLatin1StringView(colour)));
    };
    // This helper and the next two append their widget to the row at once, so the order of the
    // calls further down is the order on screen from left to right.
    const auto label = [&](const char *objectName, const QString &designed, const char *c) {
        auto *l = new QLabel(Designed::caption(name(objectName), designed), bar);
        l->setObjectName(name(objectName));
        colour(l, c);
        row->addWidget(l);
        return l;
    };
    // Each box made here gets m_digitKeys as its event filter, so that object has to exist before
    // the first call.
    const auto edit = [&](const char *objectName, const char *text, int width, const char *c) {
        auto *e = new QLineEdit(QString::fromLatin1(text), bar);
        e->setObjectName(name(objectName));
        e->setFixedSize(width, 20);
        e->installEventFilter(m_digitKeys);
        colour(e, c);
        row->addWidget(e);
        return e;
    };
    const auto button = [&](const char *objectName, const QString &designed, int width, const char *c) {
        auto *b = new QPushButton(Designed::caption(name(objectName), designed), bar);
        b->setObjectName(name(objectName));
        b->setFixedHeight(20);
        // A width of 0 sets just a minimum, and fitCommandBar() may widen the button later. A
        // width such as 20 makes minimum and maximum equal, which is how fitCommandBar() knows to
        // leave the button alone.
        if (width > 0)
            b->setFixedWidth(width);
        else
            b->setMinimumWidth(kCommandButtonWidth);
        // Reached by Tab, but a click leaves the focus on the list, where Del and Space
        // keep working.
        b->setFocusPolicy(Qt::TabFocus);
        colour(b, c);
        row->addWidget(b);
        return b;
    };

    // Created ahead of the first edit() call, which installs it.
    m_digitKeys = new DigitKeyFilter(this);
    label("labtime", QStringLiteral("时间"), nullptr);
    Edittime = edit("Edittime", "1000", 42, nullptr);
    label("Label1", QStringLiteral("ms"), nullptr);
    // The buttons kept as members are needed after this method, for captions, connections or other
    // features. Those used just for the connections below stay local.
    btnaddcmd = button("btnaddcmd", QStringLiteral("添加"), 0, nullptr);
    btnchangcmd = button("btnchangcmd", QStringLiteral("修改"), 0, nullptr);
    btncmdInsert = button("btncmdInsert", QStringLiteral("插入"), 0, nullptr);
    btndown = button("btndown", QStringLiteral("下载"), 0, nullptr);
    btnplay = button("btnplay", QStringLiteral("播放"), 0, nullptr);
    btncplay = button("btncplay", QStringLiteral("循环播放"), 0, nullptr);
    row->addSpacing(8);
    label("Label3", QStringLiteral("延时"), "blue");
    delaytimes = edit("delaytimes", "0001", 40, "blue");
    auto *Button2 = button("Button2", QStringLiteral("V"), 20, "blue");
    row->addSpacing(8);
    // A caption dressed as a button: it does nothing, so Tab passes it by.
    button("btnmp3led", QStringLiteral("MP3"), 0, "coral")->setFocusPolicy(Qt::NoFocus);
    editmp3name = edit("editmp3name", "0001", 40, "coral");
    auto *btnmp3paly = button("btnmp3paly", QStringLiteral("播放"), 0, "coral");
    auto *btnmp3palyadd = button("btnmp3palyadd", QStringLiteral("V"), 20, "coral");
    auto *btnmp3stop = button("btnmp3stop", QStringLiteral("停止"), 0, "coral");
    auto *btnmp3stopadd = button("btnmp3stopadd", QStringLiteral("V"), 20, "coral");
    row->addStretch(1);

    m_splitter = new QSplitter(Qt::Horizontal, m_tab);
    m_splitter->setObjectName(name("SplitterCmd"));
    m_splitter->setChildrenCollapsible(false);
    m_splitter->setHandleWidth(6);
    GridCmd = new ListGrid(m_splitter);
    GridCmd->setObjectName(name("GridCmd"));
    CommandList->showTimeColumns(Designed::header(name("ColumnTime"), QStringLiteral("时间")),
                                 Designed::header(name("ColumnStart"), QStringLiteral("开始")));
    GridCmd->setModel(CommandList);
    GridCmd->setFirstColumnWidth(41);
    GridCmd->setExtraColumnWidth(CommandListModel::ColumnTime, 46);
    GridCmd->setExtraColumnWidth(CommandListModel::ColumnStart, 62);
    GridCmd->setMinimumWidth(200);
    GridCmd->setColumnColor(CommandListModel::ColumnIdent, QColor::fromRgba(0xFF0000FF));
    GridCmd->setColumnColor(CommandListModel::ColumnCmd, QColor::fromRgba(0xFF000000));
    GridCmd->setColumnColor(CommandListModel::ColumnStart, QColor(0x55, 0x55, 0x55));
    CommandList->setHeader(CommandListModel::ColumnIdent, Designed::header(name("ColumnIdent"), QStringLiteral("序号")));
    CommandList->setHeader(CommandListModel::ColumnCmd, Designed::header(name("ColumnCmd"), QStringLiteral("数据")));
    // With this policy a right click makes the grid emit customContextMenuRequested, which
    // buildMenu() answers with the popup.
    GridCmd->setContextMenuPolicy(Qt::CustomContextMenu);
    // Shift and Ctrl pick several rows for the edits that shape a selection (smoothing,
    // mirroring); a plain click still selects, shows and sends one row.
    GridCmd->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // A double click on a time cell edits that time in place; F2 does it from the keys.
    GridCmd->setEditTriggers(QAbstractItemView::DoubleClicked);
    // Runs for the editor of a cell and limits a time to whole numbers from 0 to 2147483647, the
    // range of a 32-bit signed integer. The validator is a child of the box and goes away with it.
    GridCmd->setEditorSetup([](QWidget *editor, const QModelIndex &index) {
        if (auto *box = qobject_cast<QLineEdit *>(editor); box && index.column() == CommandListModel::ColumnTime)
            box->setValidator(new QIntValidator(0, std::numeric_limits<qint32>::max(), box));
    });
    m_splitter->addWidget(GridCmd);

    auto *column = new QVBoxLayout(m_tab);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(bar);
    column->addWidget(m_splitter, 1);

    // The two play buttons are connected in connectPlayback() instead, once TMplay exists.
    connect(btnaddcmd, &QPushButton::clicked, this, &EditorFeature::btnaddcmdClick);
    connect(btnchangcmd, &QPushButton::clicked, this, &EditorFeature::btnchangcmdClick);
    connect(btncmdInsert, &QPushButton::clicked, this, &EditorFeature::btncmdInsertClick);
    connect(Button2, &QPushButton::clicked, this, &EditorFeature::Button2Click);
    connect(btnmp3paly, &QPushButton::clicked, this, &EditorFeature::btnmp3palyClick);
    connect(btnmp3palyadd, &QPushButton::clicked, this, &EditorFeature::btnmp3palyaddClick);
    connect(btnmp3stop, &QPushButton::clicked, this, &EditorFeature::btnmp3stopClick);
    connect(btnmp3stopadd, &QPushButton::clicked, this, &EditorFeature::btnmp3stopaddClick);
    connect(GridCmd, &ListGrid::rowClicked, this, &EditorFeature::GridCmdClick);
    // Comes after the grid is made, because the key actions are added to it.
    buildListKeys();
}

void EditorFeature::buildListKeys()
{
    // Keys of the list itself, only while it has the focus: the arrows move the
    // selection without sending, Enter sends the row as a click does.
    const auto key = [this](const char *objectName, const QList<QKeySequence> &keys, void (EditorFeature::*handler)()) {
        // The widget context limits these keys to the grid's own focus. While a time is being
        // edited in place the focus is in the editor, so Delete and Space go to its text and
        // neither remove the row nor start playback.
        auto *a = new QAction(GridCmd);
        a->setObjectName(name(objectName));
        a->setShortcuts(keys);
        a->setShortcutContext(Qt::WidgetShortcut);
        GridCmd->addAction(a);
        connect(a, &QAction::triggered, this, handler);
    };
    // The keys call the same handlers as the buttons, clicks and menu entries, so the same checks
    // apply to them.
    key("KeyDelete", {QKeySequence(Qt::Key_Delete)}, &EditorFeature::ItemDeleteClick);
    key("KeyPlay", {QKeySequence(Qt::Key_Space)}, &EditorFeature::btnplayClick);
    // Return is the main key and Enter the one on the number pad; Qt tells them apart, so both are
    // listed.
    key("KeySend", {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}, &EditorFeature::GridCmdClick);
    key("KeyEditTime", {QKeySequence(Qt::Key_F2)}, &EditorFeature::editRowTime);
}

void EditorFeature::buildMenu()
{
    MenuCMD = new QMenu(m_tab);
    MenuCMD->setObjectName(name("MenuCMD"));
    Menuedit = Designed::addAction(MenuCMD, name("Menuedit"), QStringLiteral("编辑"), true);
    QAction *ItemCopy = Designed::addAction(MenuCMD, name("ItemCopy"), QStringLiteral("复制"), true);
    QAction *ItemReplace = Designed::addAction(MenuCMD, name("ItemReplace"), QStringLiteral("替换"), true);
    QAction *ItemDelete = Designed::addAction(MenuCMD, name("ItemDelete"), QStringLiteral("删除"), true);
    QAction *itemclear = Designed::addAction(MenuCMD, name("itemclear"), QStringLiteral("清空"), true);
    MenuCMD->addSeparator();
    // Connects to m_files and not to this feature, so ListFiles has to be created before the menu
    // is built.
    const auto fileItem = [this](const char *objectName, const QString &designed, void (ListFiles::*handler)()) {
        QAction *a = Designed::addAction(MenuCMD, name(objectName), designed, true);
        connect(a, &QAction::triggered, m_files, handler);
    };
    fileItem("Menuinputtxtxd", QStringLiteral("导入txt(相对)文件"), &ListFiles::MenuinputtxtxdClick);
    fileItem("Menuinputtxtwz", QStringLiteral("导入txt(完整)文件"), &ListFiles::MenuinputtxtwzClick);
    fileItem("Menuopentxtxd", QStringLiteral("打开txt(相对)文件"), &ListFiles::MenuopentxtxdClick);
    fileItem("MenuChangetoxd", QStringLiteral("转换成相对命令"), &ListFiles::MenuChangetoxdClick);

    connect(Menuedit, &QAction::triggered, this, &EditorFeature::MenueditClick);
    connect(ItemCopy, &QAction::triggered, this, &EditorFeature::ItemCopyClick);
    connect(ItemReplace, &QAction::triggered, this, &EditorFeature::ItemReplaceClick);
    connect(ItemDelete, &QAction::triggered, this, &EditorFeature::ItemDeleteClick);
    connect(itemclear, &QAction::triggered, this, &EditorFeature::itemclearClick);

    // Undo and redo, in the popup and, through the window, from the keyboard anywhere in
    // it; a focused text box keeps Ctrl+Z for its own text.
    MenuCMD->addSeparator();
    MenuUndo = Designed::addAction(MenuCMD, name("MenuUndo"), QStringLiteral("撤销"), false);
    MenuRedo = Designed::addAction(MenuCMD, name("MenuRedo"), QStringLiteral("重做"), false);
    MenuUndo->setShortcut(QKeySequence::Undo);
    MenuRedo->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    // The shortcuts have to work while the popup is closed, which needs the actions on the window
    // too. Without a window they stay in the menu alone.
    if (QWidget *window = m_host.window())
        window->addActions({MenuUndo, MenuRedo});
    connect(MenuUndo, &QAction::triggered, this, &EditorFeature::MenuUndoClick);
    connect(MenuRedo, &QAction::triggered, this, &EditorFeature::MenuRedoClick);
    connect(&CommandList->history(), &CommandListHistory::changed, this, &EditorFeature::applyHistoryCaptions);
    // No history change has been signalled yet, so the first captions and enabled states are set
    // by hand.
    applyHistoryCaptions();
    // A scroll area reports the position relative to its viewport, so the viewport maps it.
    // Mapping through the grid would put the popup off by the header's height.
    connect(GridCmd, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { MenuCMD->popup(GridCmd->viewport()->mapToGlobal(pos)); });
    // The grid owns the filter. A double click opens the text editor from the empty area or from a
    // cell that cannot be edited, and leaves an editable time cell to the grid's own edit trigger.
    new DoubleClickFilter(GridCmd, [this](const QModelIndex &cell) {
        if (!cell.isValid())
            GridCmdDblClick();
        else if (!(CommandList->flags(cell) & Qt::ItemIsEditable)) // a time cell edits in place
            GridCmdCellDblClick();
    });
}

void EditorFeature::SetLanguage(const LanguagePass &pass)
{
    // Each column is paired with the object name under which its header text is looked up.
    for (const auto &[column, header] : {std::pair{CommandListModel::ColumnCmd, name("ColumnCmd")},
                                         std::pair{CommandListModel::ColumnIdent, name("ColumnIdent")},
                                         std::pair{CommandListModel::ColumnTime, name("ColumnTime")},
                                         std::pair{CommandListModel::ColumnStart, name("ColumnStart")}})
        CommandList->setHeader(column, pass.header(header, CommandList->header(column)));
    // The play and history captions depend on the current state and are set after the menu pass,
    // so that theirs is the text that remains.
    pass.applyToMenu(MenuCMD->actions());
    applyPlayCaptions();
    applyHistoryCaptions();
    // The tips and notes are built from translated texts, so they have to be made again in the new
    // language.
    CommandList->refreshMarks();
    fitCommandBar();
}

void EditorFeature::fitCommandBar()
{
    // A caption never loses letters: a button is at least as wide as its caption asks,
    // and the window's minimum width follows from the bar's.
    for (QPushButton *b : m_tab->findChild<QWidget *>(name("Layoutcmdbar"))->findChildren<QPushButton *>()) {
        // Buttons of fixed width are skipped. For the others a caption 70 pixels wide gives 70 +
        // 16 = 86, while one of 30 gives 46 and stays at the least width of 56.
        if (b->minimumWidth() != b->maximumWidth())
            b->setMinimumWidth(
                std::max(kCommandButtonWidth, b->fontMetrics().horizontalAdvance(b->text()) + kCaptionRoom));
    }
}

void EditorFeature::beforeClose(const std::function<void()> &proceed)
{
    // proceed is handed on and not called here, so whether and when the closing goes on is up to
    // the list's files.
    m_files->keepWork(proceed);
}

bool EditorFeature::listEditable()
{
    // The refusal shows a toast, so this is more than a plain query. Handlers test their silent
    // conditions first, such as a missing selection, and ask this last.
    if (!CommandList->isReadOnly())
        return true;
    m_host.ShowTaost(m_host.LangString(QStringLiteral("Tmain.ListBusy")), 2);
    return false;
}

void EditorFeature::replaceLines(const QStringList &lines)
{
    // The LoadToList tag lets the undo entry name this replacement.
    CommandList->setLines(lines, CommandListHistory::Edit::LoadToList);
}

void EditorFeature::addtocmd(bool yesorno)
{
    // The result holds either a line to append or the key and duration of a toast that says why
    // nothing was added. m_lines is a member because Add keeps values from one call to the next.
    const CommandLines::AddResult result = m_lines.addtocmd(yesorno, m_host.panel().panelPose(), Edittime->text());
    if (result.added)
        CommandList->appendLine(result.line, CommandListHistory::Edit::Add);
    else
        m_host.ShowTaost(m_host.LangString(result.toastKey), result.toastSeconds);
}

QString EditorFeature::PanelLine() const
{
    // Needs the pose and the time alone, without the values m_lines keeps for Add, so inserting a
    // row does not disturb a following Add.
    return CommandLines::PanelLine(m_host.panel().panelPose(), Edittime->text());
}

void EditorFeature::InsertLine(const QString &line, CommandListHistory::Edit edit)
{
    // The model gets the selected row, which is negative when there is none, and answers with the
    // row to select afterwards.
    GridCmd->selectRow(CommandList->InsertLine(GridCmd->selectedRow(), line, edit));
}

void EditorFeature::btnaddcmdClick()
{
    if (!listEditable())
        return;
    // The argument is true just for the first row of an empty list.
    addtocmd(CommandList->count() == 0);
    // Moves the selection to the last row, unless it is there already, so the row just added is
    // the one shown.
    if (CommandList->count() > 0 && GridCmd->selectedRow() != CommandList->count() - 1)
        GridCmd->selectRow(CommandList->count() - 1);
}

void EditorFeature::btncmdInsertClick()
{
    if (listEditable())
        InsertLine(PanelLine());
}

void EditorFeature::btnchangcmdClick()
{
    const int row = GridCmd->selectedRow();
    // Without a selection nothing could change, so the method returns before listEditable() can
    // show its toast.
    if (row < 0 || !listEditable())
        return;
    const QString channels = CommandLines::panelChannels(m_host.panel().panelPose());
    // Five characters or fewer leave the row as it was. The length is tested before the time is
    // added, so the time does not count towards it.
    if (channels.size() > 5)
        CommandList->setLine(row, Protocol::withTime(channels, Edittime->text()), CommandListHistory::Edit::Change);
}

void EditorFeature::ItemCopyClick()
{
    // Copying does not change the list and therefore works while the list is locked.
    const int row = GridCmd->selectedRow();
    if (row >= 0)
        QGuiApplication::clipboard()->setText(CommandList->line(row));
}

void EditorFeature::ItemReplaceClick()
{
    const int row = GridCmd->selectedRow();
    if (row < 0 || !listEditable())
        return;
    // An empty or non-text clipboard leaves the row as it is.
    const QString text = QGuiApplication::clipboard()->text();
    if (!text.isEmpty())
        CommandList->setLine(row, text, CommandListHistory::Edit::Replace);
}

void EditorFeature::ItemDeleteClick()
{
    const int row = GridCmd->selectedRow();
    if (row < 0 || !listEditable())
        return;
    // The model answers with the row to select next, or a negative number when there is none.
    const int next = CommandList->deleteRow(row);
    if (next >= 0)
        GridCmd->selectRow(next);
}

void EditorFeature::itemclearClick()
{
    if (listEditable())
        CommandList->clear(CommandListHistory::Edit::Clear);
}

QString EditorFeature::soundName()
{
    // The name has to be exactly four characters after trimming: " 0001 " passes as "0001", while
    // "001" has three and brings the toast.
    const QString sound = trimControls(editmp3name->text());
    if (sound.size() == 4)
        return sound;
    m_host.ShowTaost(m_host.LangString(QStringLiteral("Tmain.mp3nameerro")), 2);
    // An empty name tells the caller that the user has already been informed, so callers just
    // stop.
    return {};
}

void EditorFeature::btnmp3palyClick()
{
    // A line sent live is passed through endLine() first; btnmp3palyaddClick() puts the same line
    // into the list without it.
    if (const QString sound = soundName(); !sound.isEmpty())
        m_host.link().sendLive(Protocol::endLine(Protocol::soundPlayLine(sound)));
}

void EditorFeature::btnmp3stopClick()
{
    // The name is checked but not used, since the stop line does not carry it.
    if (!soundName().isEmpty())
        m_host.link().sendLive(Protocol::endLine(Protocol::soundStopLine()));
}

void EditorFeature::btnmp3palyaddClick()
{
    // The name is checked first, so a bad name and a locked list do not bring two toasts for one
    // click.
    if (const QString sound = soundName(); !sound.isEmpty() && listEditable())
        InsertLine(Protocol::soundPlayLine(sound), CommandListHistory::Edit::SoundLine);
}

void EditorFeature::btnmp3stopaddClick()
{
    if (!soundName().isEmpty() && listEditable())
        InsertLine(Protocol::soundStopLine(), CommandListHistory::Edit::SoundLine);
}

void EditorFeature::Button2Click()
{
    const QString text = trimControls(delaytimes->text());
    bool ok = false;
    // Read as decimal, so the leading zeros of "0001" are harmless and give 1. Empty text, "1.5"
    // or a number beyond the range of int leaves ok false.
    const int n = text.toInt(&ok);
    if (!ok) {
        fxMessageDlg(m_host.messageLayer(), m_host.LangString(QStringLiteral("Tmain.NotAnInteger")).arg(text),
                     TMsgDlgType::mtError, msgDlgButtons({TMsgDlgBtn::mbOK}), TMsgDlgBtn::mbOK);
        return;
    }
    if (listEditable())
        InsertLine(Protocol::delayLine(n), CommandListHistory::Edit::DelayLine);
}

void EditorFeature::GridCmdClick()
{
    // Starting a running timer begins its 50 ms anew: clicks at 0 and 30 ms give one timeout at 80
    // ms, so quick clicks end in a single send.
    timergridbug.start();
}

void EditorFeature::timergridbugTimer()
{
    // The selection is read now and not at the click, so the row sent is the one selected last. It
    // can be gone by this time, for example after a deletion.
    const int row = GridCmd->selectedRow();
    if (row < 0)
        return;
    if (m_host.Debugmode())
        showRowCaption(row);
    m_host.panel().applyAndSend(CommandList->line(row));
}

void EditorFeature::showRowCaption(int row)
{
    // Rows count from 0 in the model but from 1 for the user, so row 0 reads "1".
    m_host.setCaption(QString::number(row + 1));
    // The file name and the unsaved mark come back when the monitor closes.
    if (QWidget *window = m_host.window()) {
        // This runs for each row sent in debug mode. The unique connection keeps repeats from
        // piling up, and Qt can recognise a repeat because the slot is a member function and not a
        // lambda.
        for (TDebugForm *monitor : window->findChildren<TDebugForm *>(Qt::FindDirectChildrenOnly))
            connect(monitor, &TDebugForm::closed, m_files, &ListFiles::updateCaption, Qt::UniqueConnection);
    }
}

void EditorFeature::connectPlayback()
{
    // The clock and the sends run on the link's thread; the window only shows what was
    // played.
    EnginePlayback::Window window;
    // These functions use the model and widgets, so they have to be called on the window's thread
    // and not on the one that sends.
    window.lines = [this] { return CommandList->lines(); };
    window.rowPlayed = [this](int row, const QString &line) { playRow(row, line); };
    window.showTime = [this](qint64 time) { Edittime->setText(QString::number(time)); };
    // The captions are renewed first, whatever the reason for the end. The last branch calls
    // LinkIsOpen() for the message it shows, and its answer is not used.
    window.ended = [this](HostPlayback::End end) {
        applyPlayCaptions();
        if (end == HostPlayback::End::Finished)
            m_host.ShowTaost(m_host.LangString(QStringLiteral("Tmain.PlayFinish")), 2);
        else if (end == HostPlayback::End::ListEmpty)
            m_host.ShowTaost(m_host.LangString(QStringLiteral("Tmain.Listisempty")), 2);
        else
            m_host.link().LinkIsOpen(); // says that no link is open
    };
    // The window struct is moved into TMplay below and must not be used after that.
    BoardLink &link = m_host.link();
    TMplay = new EnginePlayback(std::move(window), link.playbackWire(), link.links().engineThread(), this);
    // Edits while it plays reach the playing copy.
    for (auto signal : {&CommandListModel::rowsInserted, &CommandListModel::rowsRemoved})
        connect(CommandList, signal, TMplay, &EnginePlayback::listChanged);
    // These two signals carry other arguments than the pair in the loop, so they have different
    // types and are connected one by one.
    connect(CommandList, &CommandListModel::dataChanged, TMplay, &EnginePlayback::listChanged);
    connect(CommandList, &CommandListModel::modelReset, TMplay, &EnginePlayback::listChanged);
    // A download that takes the list owns the link: no row of the list may go out now.
    connect(CommandList, &CommandListModel::readOnlyChanged, this, [this](bool readOnly) {
        // Becoming editable again needs no action, and an idle playback gets no toast.
        if (readOnly && TMplay->isActive()) {
            stopPlay();
            m_host.ShowTaost(m_host.LangString(QStringLiteral("Tmain.ListBusy")), 2);
        }
    });

    connect(btnplay, &QPushButton::clicked, this, &EditorFeature::btnplayClick);
    connect(btncplay, &QPushButton::clicked, this, &EditorFeature::btncplayClick);
    // A lost link ends playback at once; the link's own toast tells why.
    LinkManager &links = m_host.link().links();
    // One lost link may bring several of these signals. That does no harm, since stopPlay()
    // returns at once when nothing is playing.
    connect(&links, &LinkManager::tcpLost, this, &EditorFeature::stopPlay);
    connect(&links, &LinkManager::serialLost, this, &EditorFeature::stopPlay);
    connect(&links, &LinkManager::serialStateChanged, this, [this](bool open) {
        if (!open)
            stopPlay();
    });
    // Under the playback's lock: no row leaves after the emergency stop's command.
    connect(&m_host.link(), &BoardLink::stopping, this, &EditorFeature::stopPlay);
}

void EditorFeature::btnplayClick()
{
    startOrStopPlay(false);
}

void EditorFeature::btncplayClick()
{
    startOrStopPlay(true);
}

QString EditorFeature::wireNote(const QString &line) const
{
    const qint32 baud = m_host.link().links().serialBaud();
    if (!LinkBudget::tooSlow(line, baud))
        return {};
    // Microseconds are rounded up to whole milliseconds, so the note does not understate the time:
    // 20001 gives 21000 / 1000 = 21, while 20000 stays 20.
    const qint64 wire = (LinkBudget::wireMicros(line, baud) + 999) / 1000;
    // The placeholders take the serial rate, the time needed on the wire and the row's own time,
    // in that order.
    return m_host.LangString(QStringLiteral("Tmain.RowSlowOnWire"))
        .arg(baud)
        .arg(wire)
        .arg(LinkBudget::ownMillis(line).value_or(0));
}

void EditorFeature::confirmLinkBudget(const std::function<void()> &goOn)
{
    // When no row is too slow, goOn() runs inside this call. Otherwise it waits for the answer and
    // does not run at all after No, so a caller puts everything that depends on it inside goOn.
    const qint32 baud = m_host.link().links().serialBaud();
    const QList<int> rows = LinkBudget::slowRows(CommandList->lines(), baud);
    if (rows.isEmpty()) {
        goOn();
        return;
    }
    const QString names = LinkBudget::rowNames(rows, m_host.LangString(QStringLiteral("Tmain.RowsAnd")),
                                                m_host.LangString(QStringLiteral("Tmain.RowsMore")));
    const QString key = rows.size() == 1 ? QStringLiteral("Tmain.LinkBudgetRow") : QStringLiteral("Tmain.LinkBudgetRows");
    // The first slow row is selected so that the user sees one of the rows in question.
    GridCmd->selectRow(rows.constFirst());
    // goOn is copied into the answer handler, because the caller's own function object may be gone
    // by the time the user answers.
    fxMessageDlg(m_host.messageLayer(), m_host.LangString(key).arg(baud).arg(names), TMsgDlgType::mtWarning,
                 msgDlgButtons({TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}), TMsgDlgBtn::mbYes,
                 [goOn](TMsgDlgBtn button) {
                     if (button == TMsgDlgBtn::mbYes)
                         goOn();
                 });
}

void EditorFeature::startOrStopPlay(bool cycle)
{
    // An empty list comes before the other checks, so a playback whose rows have all been removed
    // is stopped here too.
    if (CommandList->count() == 0) {
        stopPlay();
        m_host.ShowTaost(m_host.LangString(QStringLiteral("Tmain.Listisempty")), 2);
        return;
    }
    // LinkIsOpen() tells the user about a closed link itself, so no toast is added.
    if (!m_host.link().LinkIsOpen())
        return;
    // Either button stops a running playback. Pressing the cycle button during a single run
    // therefore stops it and does not switch it to cycling.
    if (TMplay->isActive()) {
        stopPlay();
        return;
    }
    // Rows sent into a download would end up in the board's file.
    if (!listEditable())
        return;
    // cycle is captured by value because this may run long after startOrStopPlay() has returned.
    confirmLinkBudget([this, cycle] {
        // The question may have stood a while: the link or the list may have moved on.
        if (!m_host.link().LinkIsOpen() || TMplay->isActive() || CommandList->count() == 0 || !listEditable())
            return;
        // Has to come before start(), since rows may go out from then on.
        m_host.link().syncGate();
        TMplay->start(cycle);
        applyPlayCaptions();
    });
}

void EditorFeature::stopPlay()
{
    // This check lets the link signals, the list lock and the buttons call stopPlay() without
    // knowing whether anything is playing.
    if (!TMplay->isActive())
        return;
    // The captions are read from TMplay's state, so they are renewed after the stop and not before
    // it.
    TMplay->stop();
    applyPlayCaptions();
}

void EditorFeature::editRowTime()
{
    // The cell's flags decide, as they do for a double click, so a row whose time is not editable
    // ignores F2.
    const int row = GridCmd->selectedRow();
    const QModelIndex cell = CommandList->index(row, CommandListModel::ColumnTime);
    if (row >= 0 && (CommandList->flags(cell) & Qt::ItemIsEditable))
        GridCmd->edit(cell);
}

void EditorFeature::applyPlayCaptions()
{
    // This also runs for a mere change of language, so m_playing holds the state last announced
    // and the signal goes out on a real change alone. It is updated before the signal, so a
    // listener that leads back here does not cause a second one.
    const bool active = TMplay && TMplay->isActive();
    if (active != m_playing) {
        m_playing = active;
        emit playbackChanged(active);
    }
    // A single run shows Stop on btnplay and leaves btncplay at its own caption; a cycling run
    // does the reverse. When idle, both show their own captions.
    const bool cycle = active && TMplay->Playxh();
    btnplay->setText(m_host.LangString(active && !cycle ? QStringLiteral("Tmain.Stop") : QStringLiteral("Tmain.Play")));
    btncplay->setText(m_host.LangString(cycle ? QStringLiteral("Tmain.Stop") : QStringLiteral("Tmain.CyclePlay")));
}

void EditorFeature::playRow(int row, const QString &line)
{
    // A download that began meanwhile owns the link: a row sent now would end up in
    // the board's file.
    if (!listEditable()) {
        stopPlay();
        return;
    }
    GridCmd->selectRow(row);
    {
        // The row has gone out from the link's thread; the panel only shows it.
        const auto quiet = m_host.link().applyQuietly();
        // quiet has to be alive during this call, or applying the line would not count as quiet.
        // It ends with the block, before rowPlayed, so listeners run without it.
        m_host.panel().CmdtoServoPosition(line);
    }
    emit rowPlayed(row);
}

void EditorFeature::MenueditClick()
{
    ShowMemoDataFrame();
}

void EditorFeature::GridCmdDblClick()
{
    ShowMemoDataFrame();
}

void EditorFeature::GridCmdCellDblClick()
{
    ShowMemoDataFrame();
}

// One text editor at a time: while one is open a further request is dropped without a toast. The
// global function is called with its leading colons because this method has the same name and
// would hide it.
void EditorFeature::ShowMemoDataFrame()
{
    // The editor replaces the whole list when it closes; not while a download reads it.
    if (TsvFormMemoData::MemoDataFrame() || !listEditable())
        return;
    ::ShowMemoDataFrame(m_host.messageLayer(), CommandList->lines(), [this](const QStringList &lines) {
        // Runs when the editor hands its text back, not when it opens, and replaces the list as a
        // single TextEditor edit.
        CommandList->setLines(lines, CommandListHistory::Edit::TextEditor);
        // The last line is selected: three lines select row 2, and an emptied list selects
        // nothing.
        if (!lines.isEmpty())
            GridCmd->selectRow(int(lines.size()) - 1);
    });
}

bool EditorFeature::historyMovable()
{
    // Playback reads the rows as it goes; they stay as they are until it stops.
    if (TMplay->isActive()) {
        // Playback is tested before the list's lock, so the user is told the nearer reason and
        // sees one toast.
        m_host.ShowTaost(m_host.LangString(QStringLiteral("Tmain.UndoWhilePlaying")), 2);
        return false;
    }
    return listEditable();
}

void EditorFeature::MenuUndoClick()
{
    // canUndo() is asked first, so the shortcut stays silent when there is nothing to undo, even
    // during playback.
    if (!CommandList->history().canUndo() || !historyMovable())
        return;
    // The step has to be taken before afterHistoryMove(), which asks the model which row it
    // changed.
    CommandList->history().undo();
    afterHistoryMove();
}

void EditorFeature::MenuRedoClick()
{
    if (!CommandList->history().canRedo() || !historyMovable())
        return;
    CommandList->history().redo();
    afterHistoryMove();
}

void EditorFeature::afterHistoryMove()
{
    // The row that changed back is shown, as it was when it changed.
    const int row = CommandList->lastChangedRow();
    // The step may have removed rows, so the changed row can lie past the new end; then the
    // selection is left alone.
    if (row >= 0 && row < CommandList->count())
        GridCmd->selectRow(row);
}

void EditorFeature::applyHistoryCaptions()
{
    const CommandListHistory &history = CommandList->history();
    // Builds the text of one entry. With nothing to undo or redo it returns the plain caption and
    // ignores edit and args, which is why they can be passed without a check.
    const auto caption = [this](bool can, CommandListHistory::Edit edit, const QStringList &args, const char *bare,
                                const char *named) {
        if (!can) // the entry's own caption row
            return TextTable::PickLangText(TextTable::builtIn().raw(TextTable::kOther, QString::fromLatin1(bare)),
                                           m_host.language());
        // The edit's own text is completed first and then placed into the undo or redo phrase.
        // Each arg() call fills the lowest numbered placeholder left, so the order of args
        // matters.
        QString what = m_host.LangString(CommandListHistory::editKey(edit));
        for (const QString &arg : args)
            what = what.arg(arg);
        return m_host.LangString(QString::fromLatin1(named)).arg(what);
    };
    // Disabling the action also turns off its shortcut, so the keys and the menu entry agree.
    MenuUndo->setEnabled(history.canUndo());
    MenuUndo->setText(
        caption(history.canUndo(), history.undoEdit(), history.undoArgs(), "Tmain.MenuUndo.Text", "Tmain.UndoEdit"));
    MenuRedo->setEnabled(history.canRedo());
    MenuRedo->setText(
        caption(history.canRedo(), history.redoEdit(), history.redoArgs(), "Tmain.MenuRedo.Text", "Tmain.RedoEdit"));
}
