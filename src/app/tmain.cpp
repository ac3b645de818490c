#include "tmain.h"

#include "app/apppaths.h"
#include "link/deviceentries.h"
#include "link/devicecombobox.h"
#include "link/signallamp.h"
#include "link/tdebugform.h"
#include "panel/servopanel.h"
#include "panel/tfservo.h"
#include "ui/messagelayer.h"
#include "ui/msgtaost.h"
#include "ui/texttable.h"

#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QSlider>
#include <QTabBar>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace std::chrono_literals;

namespace {
const QStringList kBaudRates = {QStringLiteral("9600"),   QStringLiteral("19200"),  QStringLiteral("38400"),
                                QStringLiteral("57600"),  QStringLiteral("115200"), QStringLiteral("128000"),
                                QStringLiteral("230400"), QStringLiteral("256000"), QStringLiteral("921600"),
                                QStringLiteral("1000000")};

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
)";
} // namespace

Tmain::Tmain(const AppOptions &options, QWidget *parent)
    : QMainWindow(parent)
    , m_options(options)
    , m_settings(AppPaths::configDir(options.configDir) + QStringLiteral("/config.ini"))
{
    setObjectName(QStringLiteral("Tmain"));
    QApplication::setApplicationName(QStringLiteral("KORVAND"));
    setWindowTitle(QStringLiteral("KORVAND V") + QStringLiteral(KORVAND_VERSION));
    setStyleSheet(QString::fromLatin1(kStyleSheet));
    m_extraEntries = DeviceEntries::splitExtraPaths(qEnvironmentVariable("KORVAND_EXTRA_PORTS"));

    buildMenus();
    auto *client = new QWidget;
    auto *column = new QVBoxLayout(client);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildToolBar());
    column->addWidget(buildCentral(), 1);
    column->addWidget(buildStatusBar());
    setCentralWidget(client);
    pMsg = new MessageLayer(this);

    m_panel->CreateServos(32, 500, 2500);
    LoadSettings();
    deleteUpdateBackup();
    // The action file named on the command line (m_options.file) opens here once the
    // window can read action files.
    Rectcp->hide();
    TabControl1->setCurrentIndex(0);
    applyButtonLook(false);
    applyStartLanguage();

    connect(&m_links, &LinkManager::serialStateChanged, this, &Tmain::ShowSerialState);
    connect(&m_links, &LinkManager::serialLost, this, &Tmain::onSerialLost);
    connect(&m_links, &LinkManager::tcpConnectFinished, this, &Tmain::onTcpConnectFinished);
    connect(&m_links, &LinkManager::tcpLost, this, &Tmain::onTcpLost);
    connect(&m_links, &LinkManager::dataArrived, this, &Tmain::scheduleRXdata);
    connect(&m_links, &LinkManager::bytesReceived, ColorBoxRX, &SignalLamp::pulse);
    connect(&m_links, &LinkManager::bytesSent, ColorBoxTX, &SignalLamp::pulse);
    connectPanel();

    installReplyBranches();

    Timerboot.setSingleShot(true);
    Timerboot.setInterval(100ms);
    connect(&Timerboot, &QTimer::timeout, this, &Tmain::TimerbootTimer);
    Timerboot.start();

    Timer1.setSingleShot(true);
    Timer1.setInterval(500ms);
    connect(&Timer1, &QTimer::timeout, this, &Tmain::Timer1Timer);
    Timer1.start();

    RXdata.setInterval(80ms);
    connect(&RXdata, &QTimer::timeout, this, &Tmain::RXdataTimer);
    RXdata.start();

    identitytimer.setSingleShot(true);
    identitytimer.setInterval(200ms);
    identitytimer.setTimerType(Qt::PreciseTimer);
    connect(&identitytimer, &QTimer::timeout, this, &Tmain::identitytimerTimer);

    TimerDock.setInterval(20ms);
    connect(&TimerDock, &QTimer::timeout, this, &Tmain::TimerDockTimer);

    resize(1000, 680);
    centreOnScreen();
}

Tmain::~Tmain()
{
    FDisableUpdate = true;
    if (m_debugForm)
        m_debugForm->disconnect(this);
}

QString Tmain::designedCaption(const QString &name, const QString &fallback) const
{
    // The windows are designed in Simplified Chinese; the table holds those captions.
    const QString text = TextTable::PickLangText(
        TextTable::builtIn().raw(TextTable::kOther, QStringLiteral("Tmain.") + name + QStringLiteral(".Text")),
        QStringLiteral("zh-CN"));
    return text.isEmpty() ? fallback : text;
}

QAction *Tmain::addMenuAction(QMenu *menu, const QString &name, const QString &fallback, bool enabled)
{
    QAction *a = menu->addAction(designedCaption(name, fallback));
    a->setObjectName(name);
    a->setEnabled(enabled);
    return a;
}

void Tmain::buildMenus()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("MenuBar1"));

    Menu_file = bar->addMenu(designedCaption(QStringLiteral("Menu_file"), QStringLiteral("文件")));
    Menu_file->setObjectName(QStringLiteral("Menu_file"));
    // Entries whose features are not here yet stay visible but disabled.
    addMenuAction(Menu_file, QStringLiteral("Menuopen"), QStringLiteral("打开"), false);
    addMenuAction(Menu_file, QStringLiteral("Menusave"), QStringLiteral("保存"), false);
    addMenuAction(Menu_file, QStringLiteral("Menusaveas"), QStringLiteral("另存为"), false);
    addMenuAction(Menu_file, QStringLiteral("Menuclose"), QStringLiteral("关闭"), false);
    Menu_file->addSeparator();
    QAction *exit = addMenuAction(Menu_file, QStringLiteral("Menuexit"), QStringLiteral("退出"), true);
    connect(exit, &QAction::triggered, this, &Tmain::MenuexitClick);

    Menu_tool = bar->addMenu(designedCaption(QStringLiteral("Menu_tool"), QStringLiteral("工具")));
    Menu_tool->setObjectName(QStringLiteral("Menu_tool"));
    addMenuAction(Menu_tool, QStringLiteral("Menusetting"), QStringLiteral("选项"), false);
    addMenuAction(Menu_tool, QStringLiteral("Menups2"), QStringLiteral("PS2设置"), false);
    Menumpu6050 = addMenuAction(Menu_tool, QStringLiteral("Menumpu6050"), QStringLiteral("MPU6050设置"), false);
    Menunrf24l01 = addMenuAction(Menu_tool, QStringLiteral("Menunrf24l01"), QStringLiteral("Nrf24L01设置"), false);
    // Shown only once a board has said it offers them.
    Menumpu6050->setVisible(false);
    Menunrf24l01->setVisible(false);
    Menu_tool->addSeparator();
    MenuLang = Menu_tool->addMenu(designedCaption(QStringLiteral("MenuLang"), QStringLiteral("语言")));
    MenuLang->setObjectName(QStringLiteral("MenuLang"));
    MenuChineseCN = addMenuAction(MenuLang, QStringLiteral("MenuChineseCN"), QStringLiteral("简体中文"), true);
    MenuChineseTW = addMenuAction(MenuLang, QStringLiteral("MenuChineseTW"), QStringLiteral("繁体中文"), true);
    MenuEnglish = addMenuAction(MenuLang, QStringLiteral("MenuEnglish"), QStringLiteral("English"), true);
    for (QAction *a : {MenuChineseCN, MenuChineseTW, MenuEnglish})
        a->setCheckable(true);
    connect(MenuChineseCN, &QAction::triggered, this, &Tmain::MenuChineseCNClick);
    connect(MenuChineseTW, &QAction::triggered, this, &Tmain::MenuChineseTWClick);
    connect(MenuEnglish, &QAction::triggered, this, &Tmain::MenuEnglishClick);

    Menu_help = bar->addMenu(designedCaption(QStringLiteral("Menu_help"), QStringLiteral("帮助")));
    Menu_help->setObjectName(QStringLiteral("Menu_help"));
    addMenuAction(Menu_help, QStringLiteral("softhelp"), QStringLiteral("软件说明"), false);
    addMenuAction(Menu_help, QStringLiteral("hardhelp"), QStringLiteral("硬件说明"), false);
    addMenuAction(Menu_help, QStringLiteral("Menuhome"), QStringLiteral("主页"), false);
    addMenuAction(Menu_help, QStringLiteral("MenuUpdate"), QStringLiteral("在线升级"), false);
    addMenuAction(Menu_help, QStringLiteral("Menuabout"), QStringLiteral("关于"), false);
    Menu_help->addSeparator();
    addMenuAction(Menu_help, QStringLiteral("Menufileguanlian"), QStringLiteral("文件关联"), false);
}

QWidget *Tmain::buildToolBar()
{
    auto *bar = new QWidget;
    ToolBar1 = bar;
    bar->installEventFilter(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setFixedHeight(30);

    ComboBoxDeviceName = new DeviceComboBox(bar);
    ComboBoxDeviceName->setObjectName(QStringLiteral("ComboBoxDeviceName"));
    ComboBoxDeviceName->setGeometry(4, 4, 95, 22);
    ComboBoxDeviceName->view()->setMinimumWidth(350);
    connect(ComboBoxDeviceName, &DeviceComboBox::aboutToShowPopup, this, &Tmain::RefreshList);
    connect(ComboBoxDeviceName, &QComboBox::currentIndexChanged, this, &Tmain::ComboBoxDeviceNameChange);

    ComboBoxDeviceBaud = new QComboBox(bar);
    ComboBoxDeviceBaud->setObjectName(QStringLiteral("ComboBoxDeviceBaud"));
    ComboBoxDeviceBaud->setGeometry(104, 4, 83, 22);
    ComboBoxDeviceBaud->addItems(kBaudRates);

    ButtonOpenClose = new QPushButton(bar);
    ButtonOpenClose->setObjectName(QStringLiteral("ButtonOpenClose"));
    ButtonOpenClose->setGeometry(191, 4, 88, 22);
    connect(ButtonOpenClose, &QPushButton::clicked, this, &Tmain::ToggleLink);

    Rectcp = new QWidget(bar);
    Rectcp->setObjectName(QStringLiteral("Rectcp"));
    Rectcp->setGeometry(104, 0, 212, 30);
    auto *ipLabel = new QLabel(QStringLiteral("IP :"), Rectcp);
    ipLabel->setGeometry(0, 4, 22, 22);
    EditHost = new QLineEdit(Rectcp);
    EditHost->setObjectName(QStringLiteral("EditHost"));
    EditHost->setGeometry(22, 4, 104, 22);
    auto *portLabel = new QLabel(QStringLiteral("Port :"), Rectcp);
    portLabel->setGeometry(130, 4, 34, 22);
    Editport = new QLineEdit(Rectcp);
    Editport->setObjectName(QStringLiteral("Editport"));
    Editport->setGeometry(164, 4, 46, 22);
    return bar;
}

QWidget *Tmain::buildCentral()
{
    m_panel = new ServoPanel(m_dispatcher.state().donotsend);

    TabControl1 = new QTabWidget;
    TabControl1->setObjectName(QStringLiteral("TabControl1"));
    TabControl1->tabBar()->setFixedHeight(24);
    auto *tabcmd = new QWidget;
    tabcmd->setObjectName(QStringLiteral("Tabcmd"));
    auto *tabfile = new QWidget;
    tabfile->setObjectName(QStringLiteral("Tabfile"));
    buildCommandTab(tabcmd);
    buildFileTab(tabfile);
    TabControl1->addTab(tabcmd, designedCaption(QStringLiteral("Tabcmd"), QStringLiteral("动作列表")));
    TabControl1->addTab(tabfile, designedCaption(QStringLiteral("Tabfile"), QStringLiteral("文件")));
    TabControl1->setMinimumHeight(80); // the tab area never collapses below this

    auto *splitter = new QSplitter(Qt::Vertical);
    splitter->setObjectName(QStringLiteral("Splitter"));
    splitter->setHandleWidth(8);
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(m_panel);
    splitter->addWidget(TabControl1);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);
    splitter->setSizes({680 - 24 - 30 - 8 - 210 - 29, 210});
    return splitter;
}

QWidget *Tmain::buildStatusBar()
{
    StatusBar = new QWidget;
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setAttribute(Qt::WA_StyledBackground);
    StatusBar->setFixedHeight(29);
    StatusBar->installEventFilter(this);

    ProgressBar = new QProgressBar;
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setFixedWidth(290);
    ProgressBar->setTextVisible(false);
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);
    Label2 = new QLabel(QStringLiteral("0%"));
    Label2->setObjectName(QStringLiteral("Label2"));
    labPS2key = new QLabel;
    labPS2key->setObjectName(QStringLiteral("labPS2key"));
    Labelver = new QLabel;
    Labelver->setObjectName(QStringLiteral("Labelver"));
    Label8 = new QLabel(QStringLiteral("Powered by MERIDAX"));
    Label8->setObjectName(QStringLiteral("Label8"));
    Label8->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ColorBoxRX = new SignalLamp(QStringLiteral("RX"), QColor(0xFF, 0, 0), QColor(0x80, 0, 0));
    ColorBoxRX->setObjectName(QStringLiteral("ColorBoxRX"));
    ColorBoxTX = new SignalLamp(QStringLiteral("TX"), QColor(0, 0xFF, 0), QColor(0, 0x80, 0));
    ColorBoxTX->setObjectName(QStringLiteral("ColorBoxTX"));

    auto *row = new QHBoxLayout(StatusBar);
    row->setContentsMargins(6, 2, 6, 2);
    row->setSpacing(8);
    row->addWidget(ProgressBar);
    row->addWidget(Label2);
    row->addWidget(labPS2key);
    row->addWidget(Labelver);
    row->addStretch(1);
    row->addWidget(Label8);
    row->addWidget(ColorBoxRX);
    row->addWidget(ColorBoxTX);
    return StatusBar;
}

void Tmain::centreOnScreen()
{
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect r(QPoint(), size());
        r.moveCenter(screen->availableGeometry().center());
        move(r.topLeft());
    }
}

void Tmain::applyButtonLook(bool connected)
{
    ButtonOpenClose->setText(LangString(connected ? QStringLiteral("Tmain.DisConnect") : QStringLiteral("Tmain.Connect")));
    ButtonOpenClose->setProperty("look", connected ? QStringLiteral("disConnectbtn") : QStringLiteral("Connectbtn"));
    ButtonOpenClose->style()->unpolish(ButtonOpenClose);
    ButtonOpenClose->style()->polish(ButtonOpenClose);
}

bool Tmain::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ToolBar1 && event->type() == QEvent::Resize && m_trackBar)
        m_trackBar->move(ToolBar1->width() - m_trackBar->width() - 5, 10); // anchored top-right
    if (watched == StatusBar && event->type() == QEvent::MouseButtonDblClick) {
        StatusBarDblClick();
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
    if (!ok)
        ShowTaost(LangString(QStringLiteral("Tmain.SettingsWriteFailed"))
                      .arg(m_settings.file().path(), m_settings.lastError()),
                  3);
}

void Tmain::ShowTaost(const QString &msg, int seconds)
{
    TMsgTaost::ShowTaost(pMsg, msg, seconds);
}
