/*
 * Drives the connection bar: it turns the chosen device entry into a serial or TCP link through
 * LinkManager and shows what comes back. The constructor builds the widgets and starts Timerboot;
 * once the event loop runs, its tick fills the device list, restores the saved choice and starts
 * the demo or the link named at start. loadAtStart() has to come before that tick. Clicks go
 * through ToggleLink(), which only asks for a change; results arrive later as signals that set the
 * button, boxes and messages. A demo session leaves the saved settings untouched.
 */
#include "linkfeature.h"

#include "settings/settings.h"
#include "link/boardlink.h"
#include "link/demoboard.h"
#include "link/devicecombobox.h"
#include "link/deviceentries.h"
#include "link/portdiagnosis.h"
#include "link/signallamp.h"
#include "link/tdebugform.h"
#include "ui/featurehost.h"
#include "ui/texttable.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSerialPortInfo>
#include <QStyle>

using namespace std::chrono_literals;

namespace {
QList<DeviceEntries::PortDescriptor> systemPorts()
{
    QList<DeviceEntries::PortDescriptor> ports;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        ports.append({info.systemLocation(), info.description()});
    return ports;
}
} // namespace

LinkFeature::LinkFeature(FeatureHost &host, const LinkTarget &start, QWidget *bar, QObject *parent)
    : QObject(parent)
    , m_host(host)
    , m_start(start)
    , m_bar(bar)
{
    // These entries join the system's ports at each rebuild of the list. connectFromCommandLine()
    // may add one more.
    m_extraEntries = DeviceEntries::splitExtraPaths(qEnvironmentVariable("KORVAND_EXTRA_PORTS"));

    ComboBoxDeviceName = new DeviceComboBox(bar);
    ComboBoxDeviceName->setObjectName(QStringLiteral("ComboBoxDeviceName"));
    ComboBoxDeviceName->setGeometry(4, 4, 95, 22);
    ComboBoxDeviceName->view()->setMinimumWidth(350);
    connect(ComboBoxDeviceName, &DeviceComboBox::aboutToShowPopup, this, &LinkFeature::RefreshList);
    connect(ComboBoxDeviceName, &QComboBox::currentIndexChanged, this, &LinkFeature::ComboBoxDeviceNameChange);

    ComboBoxDeviceBaud = new QComboBox(bar);
    ComboBoxDeviceBaud->setObjectName(QStringLiteral("ComboBoxDeviceBaud"));
    ComboBoxDeviceBaud->setGeometry(104, 4, 83, 22);
    ComboBoxDeviceBaud->addItems(DeviceEntries::baudRates());

    ButtonOpenClose = new QPushButton(bar);
    ButtonOpenClose->setObjectName(QStringLiteral("ButtonOpenClose"));
    ButtonOpenClose->setGeometry(191, 4, 88, 22);
    connect(ButtonOpenClose, &QPushButton::clicked, this, &LinkFeature::ToggleLink);

    // Rectcp takes the place of the baud box, so one of the two is shown at a time. It ends at 104
    // + 212 = 316, which is why the button moves to 320 for TCP, against 191 beside the baud box,
    // which ends at 187.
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
    Rectcp->hide();
    // Enter in either box connects; it never drops a link that is open or opening.
    for (QLineEdit *box : {EditHost, Editport})
        connect(box, &QLineEdit::returnPressed, this, &LinkFeature::connectFromBoxes);
    // Qt skips hidden widgets when Tab is pressed, so this one chain serves both the serial and
    // the TCP layout.
    QWidget::setTabOrder(ComboBoxDeviceName, ComboBoxDeviceBaud);
    QWidget::setTabOrder(ComboBoxDeviceBaud, EditHost);
    QWidget::setTabOrder(EditHost, Editport);
    QWidget::setTabOrder(Editport, ButtonOpenClose);

    Labelver = new QLabel;
    Labelver->setObjectName(QStringLiteral("Labelver"));
    LabelDemo = new QLabel;
    LabelDemo->setObjectName(QStringLiteral("LabelDemo"));
    LabelDemo->hide();
    ColorBoxRX = new SignalLamp(QStringLiteral("RX"), QColor(0xFF, 0, 0), QColor(0x80, 0, 0));
    ColorBoxRX->setObjectName(QStringLiteral("ColorBoxRX"));
    ColorBoxTX = new SignalLamp(QStringLiteral("TX"), QColor(0, 0xFF, 0), QColor(0, 0x80, 0));
    ColorBoxTX->setObjectName(QStringLiteral("ColorBoxTX"));
    // This also clears Labelver, so it has to come after both the button and that label exist.
    applyButtonLook(false);

    BoardLink &link = host.link();
    LinkManager &links = link.links();
    connect(&links, &LinkManager::serialStateChanged, this, &LinkFeature::ShowSerialState);
    connect(&links, &LinkManager::serialLost, this, &LinkFeature::onSerialLost);
    connect(&links, &LinkManager::tcpConnectFinished, this, &LinkFeature::onTcpConnectFinished);
    connect(&links, &LinkManager::serialOpenFinished, this, &LinkFeature::onSerialOpenFinished);
    connect(&links, &LinkManager::tcpLost, this, &LinkFeature::onTcpLost);
    connect(&links, &LinkManager::bytesReceived, ColorBoxRX, &SignalLamp::pulse);
    connect(&links, &LinkManager::bytesSent, ColorBoxTX, &SignalLamp::pulse);
    connect(&link, &BoardLink::identityChanged, this, &LinkFeature::applyIdentity);
    connect(&link, &BoardLink::identityMissing, this, [this] {
        if (!m_shutdown)
            m_host.ShowTaost(m_host.LangString(QStringLiteral("Tmain.NoIdentity")), 3);
    });
    connect(&link, &BoardLink::sent, this, [this](const QString &text) {
        if (m_debugmode && m_debugForm)
            m_debugForm->appendSent(text);
    });
    connect(&link, &BoardLink::received, this, [this](const QString &chunk) {
        if (m_debugmode && m_debugForm)
            m_debugForm->appendReceived(chunk);
    });

    // A single tick that cannot come before the event loop runs. TimerbootTimer() then reads
    // Comportname and Comportbaud, which loadAtStart() fills.
    Timerboot.setSingleShot(true);
    Timerboot.setInterval(100ms);
    connect(&Timerboot, &QTimer::timeout, this, &LinkFeature::TimerbootTimer);
    Timerboot.start();

    // Not started here: StatusBarDblClick() starts it with the debug form, and TimerDockTimer()
    // stops it when the form is no longer in use.
    TimerDock.setInterval(20ms);
    connect(&TimerDock, &QTimer::timeout, this, &LinkFeature::TimerDockTimer);
}

LinkFeature::~LinkFeature()
{
    shutdown();
}

// The destructor calls this again. The flag goes up first, so handlers that test it stay quiet
// about links that end during the close; the form is disconnected before it closes, so its
// closed() no longer reaches this object.
void LinkFeature::shutdown()
{
    m_shutdown = true;
    if (m_debugForm) {
        m_debugForm->disconnect(this);
        m_debugForm->close();
    }
}

// Host and port go straight into their boxes, but the device and baud are only remembered: the
// device list is still empty until TimerbootTimer() builds it.
void LinkFeature::loadAtStart()
{
    Settings &settings = m_host.settings();
    EditHost->setText(settings.tcpHost());
    Editport->setText(settings.tcpPort());
    Comportname = settings.com();
    Comportbaud = settings.baud();
}

// The order matters: applyButtonLook() clears the version when the link is closed, so the test
// after it finds text only while a link is open.
void LinkFeature::SetLanguage(const LanguagePass &pass)
{
    Q_UNUSED(pass)
    LabelDemo->setText(m_host.LangString(QStringLiteral("Tmain.DemoBoard")));
    // The window's pass gives the connect button its "Connect" row; keep it true to the link.
    applyButtonLook(m_host.link().isOpen());
    // A version on show is worded anew.
    if (!Labelver->text().isEmpty())
        applyIdentity(m_host.link().identity());
}

void LinkFeature::applyButtonLook(bool connected)
{
    ButtonOpenClose->setText(
        m_host.LangString(connected ? QStringLiteral("Tmain.DisConnect") : QStringLiteral("Tmain.Connect")));
    ButtonOpenClose->setProperty("look", connected ? QStringLiteral("disConnectbtn") : QStringLiteral("Connectbtn"));
    // A style sheet rule that selects on a dynamic property is not applied again when the property
    // changes; unpolishing and polishing forces it.
    ButtonOpenClose->style()->unpolish(ButtonOpenClose);
    ButtonOpenClose->style()->polish(ButtonOpenClose);
    // A version shown without a link would belong to whatever board was there before.
    if (!connected)
        Labelver->clear();
}

void LinkFeature::applyIdentity(const BoardIdentity &id)
{
    Labelver->setText(m_host.LangString(QStringLiteral("Tmain.Fver")) + QStringLiteral(" : ") + id.firmwareversion);
}

void LinkFeature::RefreshList()
{
    // Re-read the system's ports but keep the user's choice when it is still there.
    const QString previous = ComboBoxDeviceName->currentText();
    {
        // Clearing and filling the box moves its current index, and each move would run
        // ComboBoxDeviceNameChange(), which closes the serial port when it meets the TCP entry.
        // With signals blocked, the passing states go unnoticed.
        const QSignalBlocker block(ComboBoxDeviceName);
        ComboBoxDeviceName->clear();
        ComboBoxDeviceName->addItems(DeviceEntries::build(systemPorts(), m_extraEntries));
        // Filling an empty box selects its first item, so "nothing chosen" has to be restored as
        // -1. findText() also gives -1 when the former choice has gone.
        ComboBoxDeviceName->setCurrentIndex(previous.isEmpty() ? -1 : ComboBoxDeviceName->findText(previous));
    }
    // The blocked signals told nobody of a lost choice, so the handler is called by hand, and only
    // when the text really differs.
    if (ComboBoxDeviceName->currentText() != previous)
        ComboBoxDeviceNameChange();
}

void LinkFeature::TimerbootTimer()
{
    {
        const QSignalBlocker block(ComboBoxDeviceName);
        // With no current text, RefreshList() has no former choice to keep and leaves the box
        // unselected for the preselection below.
        ComboBoxDeviceName->setCurrentIndex(-1);
    }
    RefreshList();
    QStringList entries;
    for (int i = 0; i < ComboBoxDeviceName->count(); ++i)
        entries << ComboBoxDeviceName->itemText(i);
    ComboBoxDeviceName->setCurrentIndex(DeviceEntries::preselect(entries, Comportname, true));
    selectBaud(Comportbaud);
    // setCurrentIndex() emits nothing when the index stays the same, for example -1 to -1, so the
    // layout is set explicitly. A second run after a real change gives the same result.
    ComboBoxDeviceNameChange();
    if (m_start.demo)
        startDemo();
    else
        connectFromCommandLine();
}

// Only starts the simulator. The link follows in connectToDemo() once ready() brings the port
// number; a failure ends in a message and no link.
void LinkFeature::startDemo()
{
    const QString program = DemoBoard::findSimulator(QCoreApplication::applicationDirPath());
    if (program.isEmpty()) {
        m_host.ShowTaost(m_host.LangString(QStringLiteral("Tmain.DemoNoSimulator")), 5);
        return;
    }
    m_demo = new DemoBoard(this);
    connect(m_demo, &DemoBoard::ready, this, &LinkFeature::connectToDemo);
    connect(m_demo, &DemoBoard::failed, this, [this](const QString &why) {
        if (!m_shutdown)
            m_host.ShowTaost(m_host.LangString(QStringLiteral("Tmain.DemoFailed")).arg(why), 5);
    });
    m_demo->start(program);
}

void LinkFeature::connectToDemo(quint16 port)
{
    if (m_shutdown)
        return;
    LabelDemo->show();
    const QString entry = QString(DeviceEntries::kTcpEntry);
    // ToggleLink() reads host and port from the boxes, so they are filled before it is called. The
    // simulator is reached over loopback.
    EditHost->setText(QStringLiteral("127.0.0.1"));
    Editport->setText(QString::number(port));
    ComboBoxDeviceName->setCurrentIndex(ComboBoxDeviceName->findText(entry));
    ComboBoxDeviceNameChange();
    ToggleLink();
}

void LinkFeature::selectBaud(const QString &baud)
{
    QStringList rates;
    for (int i = 0; i < ComboBoxDeviceBaud->count(); ++i)
        rates << ComboBoxDeviceBaud->itemText(i);
    // A saved rate that is not in the list falls back to the first, so a port always
    // opens at a defined rate.
    ComboBoxDeviceBaud->setCurrentIndex(std::max(0, DeviceEntries::preselect(rates, baud, false)));
}

// A TCP target wins over a device; with neither, the saved choice stays selected but unopened.
// Because the link is opened through ToggleLink(), a target given here is also saved, just as if
// the user had picked it.
void LinkFeature::connectFromCommandLine()
{
    QString entry;
    if (m_start.tcp) {
        entry = QString(DeviceEntries::kTcpEntry);
        EditHost->setText(m_start.host);
        Editport->setText(QString::number(m_start.port));
    } else if (!m_start.device.isEmpty()) {
        entry = m_start.device;
        if (!m_start.baud.isEmpty()) {
            // The rate is read back from the box when the port opens, so one missing from the list
            // is added rather than replaced by the first.
            if (ComboBoxDeviceBaud->findText(m_start.baud) < 0)
                ComboBoxDeviceBaud->addItem(m_start.baud);
            ComboBoxDeviceBaud->setCurrentIndex(ComboBoxDeviceBaud->findText(m_start.baud));
        }
    } else {
        return;
    }
    int index = -1;
    // The target may be given as the full entry text or as its bare port name. The loop ends at
    // the first match.
    for (int i = 0; i < ComboBoxDeviceName->count() && index < 0; ++i) {
        const QString text = ComboBoxDeviceName->itemText(i);
        if (text == entry || DeviceEntries::portName(text) == entry)
            index = i;
    }
    if (index < 0) {
        // A device the system does not list, such as a pseudo-terminal.
        m_extraEntries << entry;
        RefreshList();
        index = ComboBoxDeviceName->findText(entry);
    }
    ComboBoxDeviceName->setCurrentIndex(index);
    ComboBoxDeviceNameChange();
    ToggleLink();
}

// Switches the bar between its serial and TCP layouts; an entry of kind None leaves the layout as
// it is. It opens nothing, but choosing TCP closes the serial port. The reverse needs no such
// step, as the device box is disabled while TCP is connected.
void LinkFeature::ComboBoxDeviceNameChange()
{
    switch (DeviceEntries::classify(ComboBoxDeviceName->currentText())) {
    case DeviceEntries::Kind::ComPort:
    case DeviceEntries::Kind::DevicePath:
        ComboBoxDeviceBaud->show();
        Rectcp->hide();
        ButtonOpenClose->move(191, 4);
        ColorBoxRX->show();
        ColorBoxTX->show();
        break;
    case DeviceEntries::Kind::Tcp:
        m_host.link().links().closeSerial();
        Rectcp->move(104, 0);
        Rectcp->show();
        ButtonOpenClose->move(320, 4);
        ComboBoxDeviceBaud->hide();
        ColorBoxRX->hide();
        ColorBoxTX->hide();
        break;
    case DeviceEntries::Kind::None:
        break;
    }
}

void LinkFeature::ToggleLink()
{
    // Opening and closing both make the shown version stale. applyIdentity() fills it again when a
    // board answers.
    Labelver->clear();
    if (ComboBoxDeviceName->currentIndex() < 0)
        return;
    const QString entry = ComboBoxDeviceName->currentText();
    switch (DeviceEntries::classify(entry)) {
    case DeviceEntries::Kind::ComPort:
    case DeviceEntries::Kind::DevicePath:
        toggleSerial(entry);
        break;
    case DeviceEntries::Kind::Tcp:
        toggleTcp();
        break;
    case DeviceEntries::Kind::None:
        break;
    }
}

void LinkFeature::connectFromBoxes()
{
    // ToggleLink() would close an open link, hence the first test. The disabled button marks a TCP
    // attempt that is still running.
    if (!m_host.link().isOpen() && ButtonOpenClose->isEnabled())
        ToggleLink();
}

void LinkFeature::toggleSerial(const QString &entry)
{
    if (entry.isEmpty())
        return;
    LinkManager &links = m_host.link().links();
    // A click while the port is still opening counts as a close, so it calls off the attempt. The
    // outcome of an opening comes later: ShowSerialState() for the state, onSerialOpenFinished()
    // for a failure.
    if (links.serialOpen() || links.serialOpening())
        links.closeSerial();
    else
        links.openSerial(DeviceEntries::portName(entry), ComboBoxDeviceBaud->currentText().toInt());
    Settings &settings = m_host.settings();
    // The choice is saved on closing as well as on opening, and without waiting for the outcome.
    // If the device cannot be written, the baud is not tried, and the one result reported is a
    // failure.
    if (!m_start.demo)
        m_host.reportSettingsWrite(settings.setCom(entry) && settings.setBaud(ComboBoxDeviceBaud->currentText()));
}

void LinkFeature::showOpenFailure(const QString &port, const LinkManager::OpenResult &result)
{
    // The same diagnosis as the doctor's: who holds the port, which group is missing and
    // whether a new login would bring it.
    const SystemPortFacts facts;
    const PortDiagnosis::Check check = PortDiagnosis(facts).openFailure(port, result.error, result.detail);
    // A finding holds a text key and its arguments, so it is worded in the current language here.
    // The fix is optional and follows the finding after a space.
    const auto word = [this](const PortFinding &f) { return TextTable::filled(m_host.LangString(f.key), f.args); };
    QString text = word(check.finding);
    if (check.fix)
        text += u' ' + word(*check.fix);
    m_host.ShowTaost(text, 5);
}

// Has three cases: a connected link is closed, a running attempt is left alone, and otherwise a
// new attempt starts if the port number is valid.
void LinkFeature::toggleTcp()
{
    LinkManager &links = m_host.link().links();
    if (links.tcpConnected()) {
        links.disconnectTcp();
        // The engine closes a TCP link on request without emitting tcpLost(), so the widgets are
        // reset here.
        showTcpState(false);
    } else if (!links.tcpConnecting()) {
        bool ok = false;
        const uint port = Editport->text().trimmed().toUInt(&ok);
        // Text such as "70000" parses well but exceeds the range, and the cast to quint16 would
        // turn it into 4464. Empty or negative input already fails in toUInt().
        if (!ok || port == 0 || port > 65535) {
            m_host.ShowTaost(m_host.LangString(QStringLiteral("Tmain.TcpPortInvalid")), 2);
        } else {
            // The attempt runs in the background; the window stays live meanwhile.
            ButtonOpenClose->setEnabled(false);
            ComboBoxDeviceName->setEnabled(false);
            Rectcp->setEnabled(false);
            links.connectTcp(EditHost->text().trimmed(), quint16(port));
        }
    }
    // A demo session is a trial: the saved link stays the user's own.
    Settings &settings = m_host.settings();
    if (!m_start.demo)
        m_host.reportSettingsWrite(settings.setTcpHost(EditHost->text()) && settings.setTcpPort(Editport->text()));
}

// Success needs nothing here, since ShowSerialState() updates the widgets.
void LinkFeature::onSerialOpenFinished(const QString &port, const LinkManager::OpenResult &result)
{
    if (!result.ok())
        showOpenFailure(port, result);
}

void LinkFeature::onTcpConnectFinished(bool connected)
{
    // toggleTcp() disabled the button for the attempt. It comes back whatever the result: to
    // disconnect after a success, to try again after a failure.
    ButtonOpenClose->setEnabled(true);
    showTcpState(connected);
    if (!connected)
        m_host.ShowTaost(m_host.LangString(QStringLiteral("Tmain.TCPConnectFailed")), 2);
    else if (!m_start.demo) // a demo session leaves the saved link alone
        m_host.reportSettingsWrite(m_host.settings().setCom(QString(DeviceEntries::kTcpEntry)));
}

void LinkFeature::onTcpLost()
{
    if (m_shutdown)
        return;
    showTcpState(false);
    m_host.ShowTaost(m_host.LangString(QStringLiteral("Tmain.TcpConnectionLost")), 2);
}

// While connected, the device box and address boxes are locked, so the choice on show stays that
// of the open link. The button is left alone, as it is the way to disconnect.
void LinkFeature::showTcpState(bool connected)
{
    applyButtonLook(connected);
    ComboBoxDeviceName->setEnabled(!connected);
    Rectcp->setEnabled(!connected);
}

void LinkFeature::ShowSerialState(bool open)
{
    if (m_shutdown)
        return;
    applyButtonLook(open);
    ComboBoxDeviceName->setEnabled(!open);
    // The rate is read only when the port is opened, so a change made while it is open would have
    // no effect.
    ComboBoxDeviceBaud->setEnabled(!open);
}

void LinkFeature::onSerialLost(const QString &portName)
{
    if (!m_shutdown)
        m_host.ShowTaost(m_host.LangString(QStringLiteral("Tmain.PortLost")).arg(portName), 2);
}

void LinkFeature::DebugLog(const QString &text)
{
    if (m_debugmode && m_debugForm)
        m_debugForm->appendLogLine(text);
}

// Works as a switch: one double-click opens the debug form, the next closes it. Closing the form
// itself also clears m_debugmode, through closed(), so the next double-click opens a new one.
void LinkFeature::StatusBarDblClick()
{
    if (m_debugmode) {
        m_debugmode = false;
        if (m_debugForm)
            m_debugForm->close();
        return;
    }
    m_debugmode = true;
    QWidget *window = m_host.window();
    m_debugForm = new TDebugForm(window);
    connect(m_debugForm, &TDebugForm::closed, this, [this] { m_debugmode = false; });
    m_debugForm->show();
    m_debugForm->move(window->frameGeometry().left() + window->frameGeometry().width(), window->frameGeometry().top());
    TimerDock.start();
}

void LinkFeature::TimerDockTimer()
{
    // Ending the polling here means that whatever ends debug mode need not know of the timer.
    if (!m_debugmode || !m_debugForm) {
        TimerDock.stop();
        return;
    }
    QWidget *window = m_host.window();
    const QRect outer = window->frameGeometry();
    // Polled 50 times a second, so the form follows the window as it is moved or resized. With the
    // frame's left edge at 100 and an inner width of 800, the form lands at 903. The height is the
    // inner one, because resize() also sets a size without the frame.
    m_debugForm->move(outer.left() + window->width() + 3, outer.top());
    m_debugForm->resize(m_debugForm->width(), window->height());
}
