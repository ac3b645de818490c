// The command list tab: its button bar, the grid and its menu, and every command that
// edits the list or applies a row to the panel.
#include "tmain.h"

#include "editor/commandlines.h"
#include "editor/commandlistmodel.h"
#include "panel/servopanel.h"
#include "panel/tfservo.h"
#include "ui/digitkeyfilter.h"
#include "ui/listgrid.h"
#include "ui/texttable.h"
#include "ui/tmsgframe.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

using namespace std::chrono_literals;

namespace {

// Blanks and control characters at both ends go, as the sound and delay boxes need.
QString trimControls(const QString &text)
{
    // Cuts every code unit up to and including the space from both ends, so a tab, "0001" and a
    // line break give "0001". Blanks inside the text stay. Text made only of such characters gives
    // an empty string, as both loops stop where begin meets end.
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin] <= u' ')
        ++begin;
    while (end > begin && text[end - 1] <= u' ')
        --end;
    return text.mid(begin, end - begin);
}

} // namespace

void Tmain::buildCommandTab(QWidget *tabcmd)
{
    CommandList = new CommandListModel(this);

    auto *bar = new QWidget(tabcmd);
    bar->setObjectName(QStringLiteral("Layoutcmdbar"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 3, 4, 3);
    row->setSpacing(4);

    // The three helpers below create a part and append it to the row at once, so the order of the
    // calls is the order on screen. A null colour leaves the part to the window's style sheet.
    const auto label = [&](const char *name, const QString &designed, const char *colour) {
        auto *l = new QLabel(designedCaption(QString::fromLatin1(name), designed), bar);
        l->setObjectName(QString::fromLatin1(name));
        if (colour)
            l->setStyleSheet(QStringLiteral("color: %1;").arg(QLatin1StringView(colour)));
        row->addWidget(l);
        return l;
    };
    const auto edit = [&](const char *name, const char *text, int width, const char *colour) {
        auto *e = new QLineEdit(QString::fromLatin1(text), bar);
        e->setObjectName(QString::fromLatin1(name));
        e->setFixedSize(width, 20);
        // Reads m_digitKeys when the helper is called, not when it is defined.
        e->installEventFilter(m_digitKeys);
        if (colour)
            e->setStyleSheet(QStringLiteral("color: %1;").arg(QLatin1StringView(colour)));
        row->addWidget(e);
        return e;
    };
    const auto button = [&](const char *name, const QString &designed, int width, const char *colour) {
        auto *b = new QPushButton(designedCaption(QString::fromLatin1(name), designed), bar);
        b->setObjectName(QString::fromLatin1(name));
        b->setFixedHeight(20);
        // A width of 0 means the button may grow with its caption, but never below 56. The
        // captions come from a lookup and can differ in length.
        if (width > 0)
            b->setFixedWidth(width);
        else
            b->setMinimumWidth(56);
        // A click leaves the keyboard focus where it was, for example in the time box.
        b->setFocusPolicy(Qt::NoFocus);
        if (colour)
            b->setStyleSheet(QStringLiteral("color: %1;").arg(QLatin1StringView(colour)));
        row->addWidget(b);
        return b;
    };

    // Must be created before the first edit() call, which installs it on the new box.
    m_digitKeys = new DigitKeyFilter(this);
    label("labtime", QStringLiteral("时间"), nullptr);
    Edittime = edit("Edittime", "1000", 42, nullptr);
    label("Label1", QStringLiteral("ms"), nullptr);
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
    button("btnmp3led", QStringLiteral("MP3"), 0, "coral");
    editmp3name = edit("editmp3name", "0001", 40, "coral");
    auto *btnmp3paly = button("btnmp3paly", QStringLiteral("播放"), 0, "coral");
    auto *btnmp3palyadd = button("btnmp3palyadd", QStringLiteral("V"), 20, "coral");
    auto *btnmp3stop = button("btnmp3stop", QStringLiteral("停止"), 0, "coral");
    auto *btnmp3stopadd = button("btnmp3stopadd", QStringLiteral("V"), 20, "coral");
    row->addStretch(1);
    // Their features come with playback and the download to the board.
    for (QPushButton *b : {btndown, btnplay, btncplay})
        b->setEnabled(false);

    GridCmd = new ListGrid(tabcmd);
    GridCmd->setObjectName(QStringLiteral("GridCmd"));
    GridCmd->setModel(CommandList);
    GridCmd->setFirstColumnWidth(41);
    // The colours are written as alpha, red, green, blue: opaque blue for the number column and
    // opaque black for the data.
    GridCmd->setColumnColor(CommandListModel::ColumnIdent, QColor::fromRgba(0xFF0000FF));
    GridCmd->setColumnColor(CommandListModel::ColumnCmd, QColor::fromRgba(0xFF000000));
    CommandList->setHeader(CommandListModel::ColumnIdent,
                           designedHeader(QStringLiteral("ColumnIdent"), QStringLiteral("序号")));
    CommandList->setHeader(CommandListModel::ColumnCmd, designedHeader(QStringLiteral("ColumnCmd"), QStringLiteral("数据")));
    // Needed for customContextMenuRequested, which is connected below; under the default policy Qt
    // does not emit it.
    GridCmd->setContextMenuPolicy(Qt::CustomContextMenu);

    auto *column = new QVBoxLayout(tabcmd);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(bar);
    column->addWidget(GridCmd, 1);

    MenuCMD = new QMenu(this);
    MenuCMD->setObjectName(QStringLiteral("MenuCMD"));
    Menuedit = addMenuAction(MenuCMD, QStringLiteral("Menuedit"), QStringLiteral("编辑"), false);
    QAction *ItemCopy = addMenuAction(MenuCMD, QStringLiteral("ItemCopy"), QStringLiteral("复制"), true);
    QAction *ItemReplace = addMenuAction(MenuCMD, QStringLiteral("ItemReplace"), QStringLiteral("替换"), true);
    QAction *ItemDelete = addMenuAction(MenuCMD, QStringLiteral("ItemDelete"), QStringLiteral("删除"), true);
    QAction *itemclear = addMenuAction(MenuCMD, QStringLiteral("itemclear"), QStringLiteral("清空"), true);
    MenuCMD->addSeparator();
    addMenuAction(MenuCMD, QStringLiteral("Menuinputtxtxd"), QStringLiteral("导入txt(相对)文件"), false);
    addMenuAction(MenuCMD, QStringLiteral("Menuinputtxtwz"), QStringLiteral("导入txt(完整)文件"), false);
    addMenuAction(MenuCMD, QStringLiteral("Menuopentxtxd"), QStringLiteral("打开txt(相对)文件"), false);
    addMenuAction(MenuCMD, QStringLiteral("MenuChangetoxd"), QStringLiteral("转换成相对命令"), false);

    connect(btnaddcmd, &QPushButton::clicked, this, &Tmain::btnaddcmdClick);
    connect(btnchangcmd, &QPushButton::clicked, this, &Tmain::btnchangcmdClick);
    connect(btncmdInsert, &QPushButton::clicked, this, &Tmain::btncmdInsertClick);
    connect(Button2, &QPushButton::clicked, this, &Tmain::Button2Click);
    connect(btnmp3paly, &QPushButton::clicked, this, &Tmain::btnmp3palyClick);
    connect(btnmp3palyadd, &QPushButton::clicked, this, &Tmain::btnmp3palyaddClick);
    connect(btnmp3stop, &QPushButton::clicked, this, &Tmain::btnmp3stopClick);
    connect(btnmp3stopadd, &QPushButton::clicked, this, &Tmain::btnmp3stopaddClick);
    connect(ItemCopy, &QAction::triggered, this, &Tmain::ItemCopyClick);
    connect(ItemReplace, &QAction::triggered, this, &Tmain::ItemReplaceClick);
    connect(ItemDelete, &QAction::triggered, this, &Tmain::ItemDeleteClick);
    connect(itemclear, &QAction::triggered, this, &Tmain::itemclearClick);
    // A scroll area reports this position in the coordinates of its viewport, so it is mapped from
    // the viewport. Mapping from the grid itself would shift the menu by the header and frame.
    connect(GridCmd, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { MenuCMD->popup(GridCmd->viewport()->mapToGlobal(pos)); });
    connect(GridCmd, &ListGrid::rowClicked, this, &Tmain::GridCmdClick);

    // A row click only starts this timer; the work is done in timergridbugTimer() 50 ms later.
    timergridbug.setSingleShot(true);
    timergridbug.setInterval(50ms);
    connect(&timergridbug, &QTimer::timeout, this, &Tmain::timergridbugTimer);

    connectPlayback();
}

// Looks up a key such as "Tmain.ColumnIdent.Header" and takes its zh-CN text whatever the current
// language is. An empty result falls back to the caption given by the caller.
QString Tmain::designedHeader(const QString &name, const QString &fallback) const
{
    const QString text = TextTable::PickLangText(
        TextTable::builtIn().raw(TextTable::kOther, QStringLiteral("Tmain.") + name + QStringLiteral(".Header")),
        QStringLiteral("zh-CN"));
    return text.isEmpty() ? fallback : text;
}

// Takes a copy of all channels at this moment, so the line builders work on plain values and later
// changes on the panel do not reach it. Channels count from 1, and index 0 is not filled here.
PanelPose Tmain::panelPose() const
{
    PanelPose pose;
    for (int n = 1; n <= PanelPose::kChannels; ++n) {
        const TFServo *servo = m_panel->servo(n);
        ChannelPose &c = pose.ch[n];
        c.shown = m_panel->channelShown(n);
        c.P = servo->GetServoDQ();
        c.R = servo->GetServoCK();
        c.minimum = int(servo->values().Editbarnum().minimum());
        c.maximum = int(servo->values().Editbarnum().maximum());
    }
    return pose;
}

// Shows a toast when it refuses, so callers test their silent conditions first and ask this last.
// Every command that changes the list has to pass through it before touching the model.
bool Tmain::listEditable()
{
    if (!CommandList->isReadOnly())
        return true;
    ShowTaost(LangString(QStringLiteral("Tmain.ListBusy")), 2);
    return false;
}

// Ends in one of two ways: a finished line is appended, or the toast named by the result explains
// why not. The caller has already checked that the list may be edited.
void Tmain::addtocmd(bool yesorno)
{
    QStringList added;
    const CommandLines::AddResult result = m_lines.addtocmd(yesorno, panelPose(), Edittime->text(), added);
    if (result.added)
        AddCmd(result.line);
    else
        ShowTaost(LangString(result.toastKey), result.toastSeconds);
}

void Tmain::AddCmd(const QString &ACmd)
{
    CommandList->appendLine(ACmd);
}

QString Tmain::PanelLine() const
{
    return CommandLines::PanelLine(panelPose(), Edittime->text());
}

void Tmain::CmdtoServoPosition(const QString &temp)
{
    // The call below changes this copy, not the panel. Only the channels it lists are then written
    // back, so servos the line does not mention keep their positions. The time box changes only if
    // the line carried a time.
    PanelPose pose = panelPose();
    const CommandLines::ApplyResult result = CommandLines::CmdtoServoPosition(temp, pose, m_panel->Servocankao());
    if (result.time)
        Edittime->setText(*result.time);
    for (int n : result.channels)
        m_panel->servo(n)->SetServoDQ(pose.ch[n].P);
}

// The model receives the selected row, which is negative when none is selected, and returns the
// row the line ended up in; that row becomes the selection. Callers check listEditable() first.
void Tmain::InsertLine(const QString &line)
{
    GridCmd->selectRow(CommandList->InsertLine(GridCmd->selectedRow(), line));
}

void Tmain::btnaddcmdClick()
{
    if (!listEditable())
        return;
    // The flag is true only for the first line of an empty list.
    addtocmd(CommandList->count() == 0);
    // Selects the last row even when addtocmd() refused. With three rows and the first selected, a
    // successful add selects index 3 and a refused one index 2. An empty list has nothing to
    // select.
    if (CommandList->count() > 0 && GridCmd->selectedRow() != CommandList->count() - 1)
        GridCmd->selectRow(CommandList->count() - 1);
}

void Tmain::btncmdInsertClick()
{
    if (listEditable())
        InsertLine(PanelLine());
}

void Tmain::btnchangcmdClick()
{
    const int row = GridCmd->selectedRow();
    if (row < 0 || !listEditable())
        return;
    const QString channels = CommandLines::panelChannels(panelPose());
    // Channel text of five characters or fewer leaves the row unchanged. If the text is "#1P1500"
    // and the time box holds 1000, the row becomes "#1P1500T1000".
    if (channels.size() > 5)
        CommandList->setLine(row, channels + u'T' + Edittime->text());
}

void Tmain::ItemCopyClick()
{
    // Copying changes nothing, so it also works while the list is read-only.
    const int row = GridCmd->selectedRow();
    if (row >= 0)
        QGuiApplication::clipboard()->setText(CommandList->line(row));
}

void Tmain::ItemReplaceClick()
{
    const int row = GridCmd->selectedRow();
    if (row < 0 || !listEditable())
        return;
    // An empty or non-text clipboard leaves the row as it is.
    const QString text = QGuiApplication::clipboard()->text();
    if (!text.isEmpty())
        CommandList->setLine(row, text);
}

void Tmain::ItemDeleteClick()
{
    const int row = GridCmd->selectedRow();
    if (row < 0 || !listEditable())
        return;
    // The model returns the row to select next, or a negative number when there is none, as after
    // deleting the only row.
    const int next = CommandList->deleteRow(row);
    if (next >= 0)
        GridCmd->selectRow(next);
}

void Tmain::itemclearClick()
{
    if (listEditable())
        CommandList->clear();
}

// Accepts exactly four characters after trimming: "0001" passes, "12" does not. An empty result
// means the user has already seen the toast, so callers just stop.
QString Tmain::soundName()
{
    const QString name = trimControls(editmp3name->text());
    if (name.size() == 4)
        return name;
    ShowTaost(LangString(QStringLiteral("Tmain.mp3nameerro")), 2);
    return {};
}

void Tmain::btnmp3palyClick()
{
    if (const QString name = soundName(); !name.isEmpty())
        SendData(QStringLiteral("#MP3=") + name + QStringLiteral("\r\n"));
}

void Tmain::btnmp3stopClick()
{
    // The name only decides whether the command goes out; its text is not part of it.
    if (!soundName().isEmpty())
        SendData(QStringLiteral("#MP3-Pause\r\n"));
}

void Tmain::btnmp3palyaddClick()
{
    // The name is tested first, so a bad one shows its own toast and listEditable() is not asked.
    // The stored row has no line end, unlike the text sent by btnmp3palyClick();
    // timergridbugTimer() adds it when the row is sent.
    if (const QString name = soundName(); !name.isEmpty() && listEditable())
        InsertLine(QStringLiteral("#MP3=") + name);
}

void Tmain::btnmp3stopaddClick()
{
    if (!soundName().isEmpty() && listEditable())
        InsertLine(QStringLiteral("#MP3-Pause"));
}

void Tmain::Button2Click()
{
    const QString text = trimControls(delaytimes->text());
    bool ok = false;
    // The number is parsed and written anew, so "0001" is stored as "#Delay=1". An empty box, or a
    // number too large for an int, ends in the error dialog.
    const int n = text.toInt(&ok);
    if (!ok) {
        fxMessageDlg(pMsg, QStringLiteral("'%1' is not a valid integer value").arg(text), TMsgDlgType::mtError,
                     msgDlgButtons({TMsgDlgBtn::mbOK}), TMsgDlgBtn::mbOK);
        return;
    }
    if (listEditable())
        InsertLine(QStringLiteral("#Delay=") + QString::number(n));
}

void Tmain::GridCmdClick()
{
    // start() on a running timer begins the wait again: clicks at 0 and 30 ms lead to one run at
    // about 80 ms, for the row selected by then.
    timergridbug.start();
}

void Tmain::timergridbugTimer()
{
    timergridbug.stop();
    // The selection is read now, not at the click, and may be gone after a delete or clear in
    // between.
    const int row = GridCmd->selectedRow();
    if (row < 0)
        return;
    if (Debugmode)
        setWindowTitle(QString::number(row + 1));
    const QString line = CommandList->line(row);
    // The flag is up only while the panel takes over the row's positions, and it has to come down
    // again on every path. The row itself follows afterwards as one complete line.
    m_dispatcher.state().donotsend = true;
    CmdtoServoPosition(line);
    m_dispatcher.state().donotsend = false;
    SendData(line + QStringLiteral("\r\n"));
}
