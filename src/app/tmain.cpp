/*
 * Builds the main window and keeps the small services its features call back for. Menus, tool bar
 * and status bar come first, because the features are handed parts of them or reach them through
 * the host interface. The features come next, and then the central splitter, which is filled with
 * widgets the features own. After that the settings are loaded, a file named at start is opened
 * and a short timer is left running for the first-run check. The remaining methods mostly forward:
 * toasts to the message layer, debug calls to the link feature, text keys to the table in the
 * current language.
 */
#include "tmain.h"

#include "settings/apppaths.h"
#include "app/splitterkeeper.h"
#include "boardsettings/boardsettingsfeature.h"
#include "editor/actionfilenames.h"
#include "editor/editorfeature.h"
#include "editor/listfiles.h"
#include "link/linkfeature.h"
#include "link/signallamp.h"
#include "panel/panelfeature.h"
#include "panel/servopanel.h"
#include "storage/storagefeature.h"
#include "timeline/timelinefeature.h"
#include "ui/designed.h"
#include "ui/listgrid.h"
#include "ui/messagelayer.h"
#include "ui/msgtaost.h"
#include "ui/panecycle.h"
#include "ui/texttable.h"
#include "update/helpfeature.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProgressBar>
#include <QScreen>
#include <QSlider>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace std::chrono_literals;

namespace {
// Rules with # match object names, so the names set in the build methods must stay as they are.
// Rules with [look] match a dynamic property, so one button can change its colours by changing
// that property. The disabled rule stands before the redbtn rule yet still wins over it, because
// its extra pseudo-state makes it more specific.
const char *kStyleSheet = R"(
QPushButton[look="Connectbtn"] { background: #2f9e44; color: white; border: 1px solid #2b8a3e; border-radius: 3px; }
QPushButton[look="Connectbtn"]:hover { background: #37b24d; }
QPushButton[look="disConnectbtn"] { background: #e03131; color: white; border: 1px solid #c92a2a; border-radius: 3px; }
QPushButton[look="disConnectbtn"]:hover { background: #f03e3e; }
QPushButton[look]:disabled { background: #adb5bd; border-color: #adb5bd; }
QPushButton[look="redbtn"] { background: #e03131; color: white; border: 1px solid #c92a2a; border-radius: 3px; padding: 2px 8px; }
QWidget#ToolBar1 { background: #f1f3f5; border-bottom: 1px solid #dee2e6; }
QWidget#StatusBar { background: #f1f3f5; border-top: 1px solid #dee2e6; }
QWidget#ServopanelX { background: white; }
QLabel#labPS2key { color: #ff4500; font-size: 15px; }
QLabel#Label8 { color: #555555; }
QPushButton:focus { border: 2px solid #1c7ed6; border-radius: 3px; }
)";

QString name(const char *objectName)
{
    return QString::fromLatin1(objectName);
}
} // namespace

Tmain::Tmain(const AppOptions &options, QWidget *parent)
    : QMainWindow(parent)
    , m_options(options)
    , m_settings(AppPaths::configDir(options.configDir) + QStringLiteral("/config.ini"))
{
    // The features read a few hundred keys while they are built: one reading serves them.
    const ConfigFile::ReadBatch readOnce(m_settings.file());
    setObjectName(name("Tmain"));
    QApplication::setApplicationName(name("KORVAND"));
    setWindowTitle(ActionFileNames::maincaption());
    // Language and held settings are filled before any feature is built, since each feature gets
    // this window as its host and may ask for both in its constructor.
    FLanguage = m_settings.language();
    m_held = m_settings.held();

    buildMenus();
    auto *client = new QWidget;
    auto *column = new QVBoxLayout(client);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildToolBar());
    // Built before the features, which put their labels and lamps into its row, but added to the
    // column only after the central area so that it ends up at the bottom.
    QWidget *statusBar = buildStatusBar();
    buildFeatures();
    column->addWidget(buildCentral(), 1);
    column->addWidget(statusBar);
    setCentralWidget(client);
    // Until here messageLayer() returns null, so a feature must not fetch the layer in its
    // constructor and keep it.
    pMsg = new MessageLayer(this);
    // One sheet, set once the widgets are in place: each part moved into a styled window
    // would be styled anew, the panel's hundreds of channel parts each time.
    setStyleSheet(QString::fromLatin1(kStyleSheet) + ServoPanel::styleSheet());
    // F6 and Shift+F6 between the panel, the list, its command bar and the tool bar.
    new PaneCycle(this, {m_panelFeature->panel(), m_editor->commandGrid(),
                         m_editor->commandTab()->findChild<QWidget *>(name("Layoutcmdbar")), ToolBar1});

    connect(&m_link, &BoardLink::mustLink, this, [this] { ShowTaost(LangString(name("Tmain.MustLink")), 2); });
    connect(&m_link, &BoardLink::liveSendHeld, this,
            [this] { ShowTaost(LangString(name("Tmain.LiveSendHeld")), 2); });

    LoadSettings();
    reportSettingsAtStart();
    deleteUpdateBackup();
    // The file is opened after LoadSettings(), so it is read with the stored settings already in
    // place.
    if (!m_options.file.isEmpty())
        m_editor->files().openAtStart(m_options.file);
    TabControl1->setCurrentIndex(0);
    applyStartLanguage();

    // Single shot matters for more than firing once: firstRunCheckPending() reads isActive(),
    // which turns false when the timer fires. A repeating timer would leave the check pending for
    // good.
    Timer1.setSingleShot(true);
    Timer1.setInterval(500ms);
    connect(&Timer1, &QTimer::timeout, this, &Tmain::Timer1Timer);
    Timer1.start();

    // The size must be set before centring, which works from size(). The splitter's starting sizes
    // in buildCentral() count on the same 680.
    resize(1000, 680);
    centreOnScreen();
}

// Members are destroyed after this body, and the base class deletes the remaining child widgets
// later still. Left to that order, the central widgets would outlive the features and m_link, so
// they are deleted by hand here.
Tmain::~Tmain()
{
    FDisableUpdate = true;
    m_linkFeature->shutdown();
    // The widgets go while the features and the board link they point to still live.
    delete takeCentralWidget();
}

void Tmain::buildFeatures()
{
    // Children of the window as well, so that the window's object tree shows them.
    m_linkFeature = std::make_unique<LinkFeature>(*this, m_options.connect, ToolBar1, this);
    // Each feature has a unique_ptr and a Qt parent. The unique_ptr goes first, and a destroyed
    // QObject takes itself off its parent's list, so nothing is deleted twice.
    m_panelFeature = std::make_unique<PanelFeature>(*this, this);
    // The editor must exist before the timeline and the storage, which both take a reference to
    // it.
    m_editor = std::make_unique<EditorFeature>(*this, this);
    m_timeline = std::make_unique<TimelineFeature>(*this, *m_editor, this);
    m_storage = std::make_unique<StorageFeature>(*this, *m_editor, this);
    m_boardSettings = std::make_unique<BoardSettingsFeature>(*this, this);
    m_help = std::make_unique<HelpFeature>(*this, this);
    m_help->setHomeLabel(Label8);
    // The timeline before the editor: a preview it shows is dropped before the editor
    // asks about unsaved rows.
    m_features = {m_linkFeature.get(),  m_timeline.get(),      m_editor.get(), m_storage.get(),
                  m_panelFeature.get(), m_boardSettings.get(), m_help.get()};

    // The master slider lives at the tool bar's right; the lamps and the version in the
    // status bar.
    m_trackBar = m_panelFeature->panel()->TrackBar1();
    // setParent() hides a widget, which is why show() follows.
    m_trackBar->setParent(ToolBar1);
    // 205 is the slider's 200 plus a margin of 5. The bar has not been laid out yet, so this place
    // is provisional; eventFilter() anchors the slider again at each resize of the bar.
    m_trackBar->setGeometry(ToolBar1->width() - 205, 10, 200, 12);
    m_trackBar->show();
    auto *row = static_cast<QHBoxLayout *>(StatusBar->layout());
    // The row holds progress bar, percentage, key label, stretch and Label8 at 0 to 4. Inserting
    // at 3 and then at 4 puts both labels in front of the stretch, on the left; the lamps are
    // appended after Label8. Adding a widget in buildStatusBar() shifts these indexes.
    row->insertWidget(3, m_linkFeature->versionLabel());
    row->insertWidget(4, m_linkFeature->demoLabel());
    row->addWidget(m_linkFeature->rxLamp());
    row->addWidget(m_linkFeature->txLamp());
}

// Gives null for an entry that buildMenus() did not register.
QAction *Tmain::menuEntry(MenuEntry entry) const
{
    return m_entries.value(entry);
}

void Tmain::buildMenus()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(name("MenuBar1"));
    const auto menu = [bar](const char *objectName, const QString &designed) {
        QMenu *m = bar->addMenu(Designed::caption(name(objectName), designed));
        m->setObjectName(name(objectName));
        return m;
    };
    // Entries whose features are not here yet stay visible but disabled.
    const auto entry = [this](QMenu *m, MenuEntry e, const char *objectName, const QString &designed) {
        // The last argument is the enabled state: false here, true for entries handled by the
        // window itself, such as exit and the languages. Storing the action lets a feature reach
        // it later through menuEntry().
        QAction *a = Designed::addAction(m, name(objectName), designed, false);
        m_entries.insert(e, a);
        return a;
    };

    Menu_file = menu("Menu_file", QStringLiteral("文件"));
    // Spelled out rather than taken from the platform's key bindings, which leave some
    // of them empty on some desktops.
    entry(Menu_file, MenuEntry::Open, "Menuopen", QStringLiteral("打开"))->setShortcut(Qt::CTRL | Qt::Key_O);
    entry(Menu_file, MenuEntry::Save, "Menusave", QStringLiteral("保存"))->setShortcut(Qt::CTRL | Qt::Key_S);
    entry(Menu_file, MenuEntry::SaveAs, "Menusaveas", QStringLiteral("另存为"))
        ->setShortcut(Qt::CTRL | Qt::SHIFT | Qt::Key_S);
    entry(Menu_file, MenuEntry::Close, "Menuclose", QStringLiteral("关闭"))->setShortcut(Qt::CTRL | Qt::Key_W);
    Menu_file->addSeparator();
    QAction *exit = Designed::addAction(Menu_file, name("Menuexit"), QStringLiteral("退出"), true);
    exit->setShortcut(Qt::CTRL | Qt::Key_Q);
    connect(exit, &QAction::triggered, this, &Tmain::MenuexitClick);

    Menu_tool = menu("Menu_tool", QStringLiteral("工具"));
    entry(Menu_tool, MenuEntry::Options, "Menusetting", QStringLiteral("选项"));
    entry(Menu_tool, MenuEntry::Ps2, "Menups2", QStringLiteral("PS2设置"));
    // Shown only once a board has said it offers them and their dialogs exist.
    entry(Menu_tool, MenuEntry::Mpu6050, "Menumpu6050", QStringLiteral("MPU6050设置"))->setVisible(false);
    entry(Menu_tool, MenuEntry::Nrf24, "Menunrf24l01", QStringLiteral("Nrf24L01设置"))->setVisible(false);
    Menu_tool->addSeparator();
    MenuLang = Menu_tool->addMenu(Designed::caption(name("MenuLang"), QStringLiteral("语言")));
    MenuLang->setObjectName(name("MenuLang"));
    MenuChineseCN = Designed::addAction(MenuLang, name("MenuChineseCN"), QStringLiteral("简体中文"), true);
    MenuChineseTW = Designed::addAction(MenuLang, name("MenuChineseTW"), QStringLiteral("繁体中文"), true);
    MenuEnglish = Designed::addAction(MenuLang, name("MenuEnglish"), QStringLiteral("English"), true);
    // The three are in no action group, so Qt does not keep their marks exclusive: a click toggles
    // just the clicked entry, and code has to set the others.
    for (QAction *a : {MenuChineseCN, MenuChineseTW, MenuEnglish})
        a->setCheckable(true);
    connect(MenuChineseCN, &QAction::triggered, this, &Tmain::MenuChineseCNClick);
    connect(MenuChineseTW, &QAction::triggered, this, &Tmain::MenuChineseTWClick);
    connect(MenuEnglish, &QAction::triggered, this, &Tmain::MenuEnglishClick);

    Menu_help = menu("Menu_help", QStringLiteral("帮助"));
    entry(Menu_help, MenuEntry::SoftHelp, "softhelp", QStringLiteral("软件说明"));
    entry(Menu_help, MenuEntry::HardHelp, "hardhelp", QStringLiteral("硬件说明"));
    entry(Menu_help, MenuEntry::Home, "Menuhome", QStringLiteral("主页"));
    entry(Menu_help, MenuEntry::Update, "MenuUpdate", QStringLiteral("在线升级"));
    entry(Menu_help, MenuEntry::About, "Menuabout", QStringLiteral("关于"));
    Menu_help->addSeparator();
    entry(Menu_help, MenuEntry::Association, "Menufileguanlian", QStringLiteral("文件关联"));
}

QWidget *Tmain::buildToolBar()
{
    ToolBar1 = new QWidget;
    // The filter is active before the slider exists, so eventFilter() has to test m_trackBar for
    // null.
    ToolBar1->installEventFilter(this);
    ToolBar1->setObjectName(name("ToolBar1"));
    ToolBar1->setAttribute(Qt::WA_StyledBackground);
    ToolBar1->setFixedHeight(30);
    return ToolBar1;
}

QWidget *Tmain::buildCentral()
{
    TabControl1 = new QTabWidget;
    TabControl1->setObjectName(name("TabControl1"));
    TabControl1->tabBar()->setFixedHeight(24);
    // The command list must stay the first page: the constructor and showCommandTab() select it by
    // index 0.
    TabControl1->addTab(m_editor->commandTab(), Designed::caption(name("Tabcmd"), QStringLiteral("动作列表")));
    TabControl1->addTab(m_storage->fileTab(), Designed::caption(name("Tabfile"), QStringLiteral("文件")));
    // No fixed minimum: the tab area takes what its pages need, the list's three rows
    // among them.

    auto *splitter = m_splitter = new QSplitter(Qt::Vertical);
    splitter->setObjectName(name("Splitter"));
    splitter->setHandleWidth(8);
    // Dragging the handle stops at a part's minimum size instead of hiding the part.
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(m_panelFeature->panel());
    splitter->addWidget(TabControl1);
    // A taller window gives both parts room: the panel for its picture, the list rows.
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 1);
    // The panel gets 680 - 24 - 30 - 8 - 210 - 29 = 379 and the tabs 210. The 30, 8 and 29 repeat
    // the heights of tool bar, handle and status bar, so change them together. If the real height
    // differs, QSplitter shares it out in proportion.
    splitter->setSizes({680 - 24 - 30 - 8 - 210 - 29, 210});
    return splitter;
}

QWidget *Tmain::buildStatusBar()
{
    StatusBar = new QWidget;
    StatusBar->setObjectName(name("StatusBar"));
    StatusBar->setAttribute(Qt::WA_StyledBackground);
    StatusBar->setFixedHeight(29);
    StatusBar->installEventFilter(this);

    auto *ProgressBar = new QProgressBar;
    ProgressBar->setObjectName(name("ProgressBar"));
    ProgressBar->setFixedWidth(290);
    ProgressBar->setTextVisible(false);
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);
    auto *Label2 = new QLabel(QStringLiteral("0%"));
    Label2->setObjectName(name("Label2"));
    // Must be set before buildFeatures(), because progress() dereferences it without a test.
    m_progress = std::make_unique<ProgressDisplay>(ProgressBar, Label2);
    labPS2key = new QLabel;
    labPS2key->setObjectName(name("labPS2key"));
    Label8 = new QLabel(QStringLiteral("Powered by MERIDAX"));
    Label8->setObjectName(name("Label8"));
    Label8->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto *row = new QHBoxLayout(StatusBar);
    row->setContentsMargins(6, 2, 6, 2);
    row->setSpacing(8);
    row->addWidget(ProgressBar);
    row->addWidget(Label2);
    row->addWidget(labPS2key);
    row->addStretch(1);
    row->addWidget(Label8);
    return StatusBar;
}

// Uses the available area, which leaves out task bars and docks. On a free area of 1920 by 1080 at
// the origin, a window of 1000 by 680 lands at 460, 200. Without a screen the window stays where
// it is.
void Tmain::centreOnScreen()
{
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect r(QPoint(), size());
        r.moveCenter(screen->availableGeometry().center());
        move(r.topLeft());
    }
}

bool Tmain::eventFilter(QObject *watched, QEvent *event)
{
    // The resize is only observed and passed on. With a bar 1000 wide and the slider 200 wide, x
    // becomes 795, which leaves 5 at the right.
    if (watched == ToolBar1 && event->type() == QEvent::Resize && m_trackBar)
        m_trackBar->move(ToolBar1->width() - m_trackBar->width() - 5, 10); // anchored top-right
    // Double-clicks that a child such as a label ignores travel up to the status bar and arrive
    // here too. Returning true ends their handling.
    if (watched == StatusBar && event->type() == QEvent::MouseButtonDblClick) {
        m_linkFeature->StatusBarDblClick();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

QString Tmain::LangString(const QString &key) const
{
    return TextTable::builtIn().LangString(key, FLanguage);
}

void Tmain::reportSettingsWrite(bool ok)
{
    // Success stays silent. Path and error go in through one arg() call, so a percent sign with a
    // digit in the path is not taken for a placeholder.
    if (!ok)
        ShowTaost(LangString(name("Tmain.SettingsWriteFailed")).arg(m_settings.file().path(), m_settings.lastError()),
                  3);
}

void Tmain::ShowTaost(const QString &msg, int seconds)
{
    TMsgTaost::ShowTaost(pMsg, msg, seconds);
}

// m_linkFeature is null until buildFeatures() has made it. It is made first, so the features built
// after it may already call this and DebugLog() in their constructors.
bool Tmain::Debugmode() const
{
    return m_linkFeature->Debugmode();
}

void Tmain::DebugLog(const QString &text)
{
    m_linkFeature->DebugLog(text);
}

void Tmain::setCaption(const QString &caption)
{
    setWindowTitle(caption);
}

void Tmain::showCommandTab()
{
    TabControl1->setCurrentIndex(0);
}
