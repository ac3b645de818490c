// The link manager's handlers of the main window: device list, connect button,
// sending, and the debug monitor.
#include "tmain.h"

#include "editor/commandlistmodel.h"

#include "link/devicecombobox.h"
#include "link/deviceentries.h"
#include "link/signallamp.h"
#include "link/tdebugform.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSerialPortInfo>

namespace {
// Pairs each port's system location with its description, the form DeviceEntries::build takes. On
// Linux the location is the full device path, such as /dev/ttyUSB0, not the bare name.
QList<DeviceEntries::PortDescriptor> systemPorts()
{
    QList<DeviceEntries::PortDescriptor> ports;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        ports.append({info.systemLocation(), info.description()});
    return ports;
}
} // namespace

// Signals stay blocked while the box is emptied and refilled, so the passing states cause no
// reaction. The change handler is then called by hand, and only if the shown entry really differs.
void Tmain::RefreshList()
{
    // Re-read the system's ports but keep the user's choice when it is still there.
    const QString previous = ComboBoxDeviceName->currentText();
    {
        const QSignalBlocker block(ComboBoxDeviceName);
        ComboBoxDeviceName->clear();
        // m_extraEntries goes into each rebuild, so a device named on the command line outlives
        // later refreshes.
        ComboBoxDeviceName->addItems(DeviceEntries::build(systemPorts(), m_extraEntries));
        // findText returns -1 when the former port has gone, which leaves the box without a
        // selection.
        ComboBoxDeviceName->setCurrentIndex(previous.isEmpty() ? -1 : ComboBoxDeviceName->findText(previous));
    }
    if (ComboBoxDeviceName->currentText() != previous)
        ComboBoxDeviceNameChange();
}

// Runs once, as it stops its own timer first. The saved port and rate are chosen before the
// command line is applied, so command-line values win.
void Tmain::TimerbootTimer()
{
    Timerboot.stop();
    {
        // With the selection cleared, RefreshList finds no former choice to restore, and the saved
        // port can be preselected below.
        const QSignalBlocker block(ComboBoxDeviceName);
        ComboBoxDeviceName->setCurrentIndex(-1);
    }
    RefreshList();
    QStringList entries;
    for (int i = 0; i < ComboBoxDeviceName->count(); ++i)
        entries << ComboBoxDeviceName->itemText(i);
    ComboBoxDeviceName->setCurrentIndex(DeviceEntries::preselect(entries, Comportname, true));
    selectBaud(Comportbaud);
    ComboBoxDeviceNameChange();
    connectFromCommandLine();
}

// The rates are copied in row order, so the index that preselect returns is also the row in the
// box.
void Tmain::selectBaud(const QString &baud)
{
    QStringList rates;
    for (int i = 0; i < ComboBoxDeviceBaud->count(); ++i)
        rates << ComboBoxDeviceBaud->itemText(i);
    // A saved rate that is not in the list falls back to the first, so a port always
    // opens at a defined rate.
    ComboBoxDeviceBaud->setCurrentIndex(std::max(0, DeviceEntries::preselect(rates, baud, false)));
}

// TCP takes precedence over a device when both are given; with neither, the saved choice stands
// and nothing is opened.
void Tmain::connectFromCommandLine()
{
    QString entry;
    if (m_options.connectTcp) {
        entry = QString(DeviceEntries::kTcpEntry);
        // Host and port go through the edit fields because toggleTcp reads, checks and saves them
        // from there.
        EditHost->setText(m_options.connectHost);
        Editport->setText(QString::number(m_options.connectPort));
    } else if (!m_options.connectDevice.isEmpty()) {
        entry = m_options.connectDevice;
        if (!m_options.baud.isEmpty()) {
            // Unlike in selectBaud, a rate missing from the list is added rather than replaced by
            // the first one.
            if (ComboBoxDeviceBaud->findText(m_options.baud) < 0)
                ComboBoxDeviceBaud->addItem(m_options.baud);
            ComboBoxDeviceBaud->setCurrentIndex(ComboBoxDeviceBaud->findText(m_options.baud));
        }
    } else {
        return;
    }
    int index = -1;
    // Both the full entry text and the bare port name match; the first hit ends the search.
    for (int i = 0; i < ComboBoxDeviceName->count() && index < 0; ++i) {
        const QString text = ComboBoxDeviceName->itemText(i);
        if (text == entry || DeviceEntries::portName(text) == entry)
            index = i;
    }
    if (index < 0) {
        // A device the system does not list, such as a pseudo-terminal.
        m_extraEntries << entry;
        // The rebuild brings the new entry into the box, where findText can then look it up.
        RefreshList();
        index = ComboBoxDeviceName->findText(entry);
    }
    ComboBoxDeviceName->setCurrentIndex(index);
    ComboBoxDeviceNameChange();
    // This is a toggle, so it counts on no link being open yet: an open one would be closed here.
    ToggleLink();
}

// Serial entries show the baud box and the lamps, TCP shows the host fields in their place and
// moves the button right to make room. An unrecognised entry leaves the layout as it was.
void Tmain::ComboBoxDeviceNameChange()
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
        // Choosing TCP ends a serial link at once, before any connection attempt.
        m_links.closeSerial();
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

// One button opens and closes, depending on the link's present state. The firmware label is
// cleared first because it described the former link; applyIdentity fills it again from the next
// reply.
void Tmain::ToggleLink()
{
    Labelver->clear();
    if (ComboBoxDeviceName->currentIndex() >= 0) {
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
    // With no link up there is no board to ask. For TCP the timer is started later, in
    // onTcpConnectFinished.
    if (!m_links.tcpConnected() && !m_links.serialOpen())
        identitytimer.stop();
}

// The port is opened by the name cut from the entry, while the settings keep the whole entry text.
void Tmain::toggleSerial(const QString &entry)
{
    if (entry.isEmpty())
        return;
    if (m_links.serialOpen()) {
        m_links.closeSerial();
    } else {
        const QString port = DeviceEntries::portName(entry);
        const LinkManager::OpenResult r = m_links.openSerial(port, ComboBoxDeviceBaud->currentText().toInt());
        switch (r.error) {
        case LinkManager::OpenError::None:
            break;
        case LinkManager::OpenError::Permission:
            ShowTaost(LangString(QStringLiteral("Tmain.PortNoPermission")).arg(port), 3);
            break;
        case LinkManager::OpenError::NotFound:
            ShowTaost(LangString(QStringLiteral("Tmain.PortNotFound")).arg(port), 3);
            break;
        case LinkManager::OpenError::Busy:
            ShowTaost(LangString(QStringLiteral("Tmain.PortBusy")).arg(port), 3);
            break;
        case LinkManager::OpenError::Other:
            ShowTaost(LangString(QStringLiteral("Tmain.PortOpenFailed")).arg(port, r.detail), 3);
            break;
        }
    }
    // Reached after closing and after a failed open too, so the last choice is remembered in each
    // case. Both writes give a single report.
    reportSettingsWrite(m_settings.setCom(entry) && m_settings.setBaud(ComboBoxDeviceBaud->currentText()));
    if (m_links.serialOpen())
        identitytimer.start();
}

// Disconnects when connected, does nothing while an attempt is running, and otherwise starts one.
// Host and port are saved in all three cases.
void Tmain::toggleTcp()
{
    if (m_links.tcpConnected()) {
        m_links.disconnectTcp();
        showTcpState(false);
    } else if (!m_links.tcpConnecting()) {
        bool ok = false;
        const uint port = Editport->text().trimmed().toUInt(&ok);
        // The range is checked before the cast to quint16, which would wrap: 70000 would become
        // port 4464.
        if (!ok || port == 0 || port > 65535) {
            ShowTaost(LangString(QStringLiteral("Tmain.TcpPortInvalid")), 2);
        } else {
            // The attempt runs in the background; the window stays live meanwhile.
            ButtonOpenClose->setEnabled(false);
            // These controls stay locked until onTcpConnectFinished, which must therefore run
            // after failures as well.
            ComboBoxDeviceName->setEnabled(false);
            Rectcp->setEnabled(false);
            m_links.connectTcp(EditHost->text().trimmed(), quint16(port));
        }
    }
    reportSettingsWrite(m_settings.setTcpHost(EditHost->text()) && m_settings.setTcpPort(Editport->text()));
}

// Lifts the lock set by toggleTcp. The TCP entry is saved as the device only after a success,
// whereas toggleSerial saves its entry either way.
void Tmain::onTcpConnectFinished(bool connected)
{
    ButtonOpenClose->setEnabled(true);
    showTcpState(connected);
    if (connected) {
        reportSettingsWrite(m_settings.setCom(QString(DeviceEntries::kTcpEntry)));
        identitytimer.start();
    } else {
        ShowTaost(LangString(QStringLiteral("Tmain.TCPConnectFailed")), 2);
    }
}

void Tmain::onTcpLost()
{
    identitytimer.stop();
    // FormClose sets this flag; from then on a lost link changes no controls and shows no toast.
    if (FDisableUpdate)
        return;
    showTcpState(false);
    ShowTaost(LangString(QStringLiteral("Tmain.TcpConnectionLost")), 2);
}

// The entry cannot be changed while connected, so the button still refers to the link that is
// open.
void Tmain::showTcpState(bool connected)
{
    applyButtonLook(connected);
    ComboBoxDeviceName->setEnabled(!connected);
    Rectcp->setEnabled(!connected);
}

void Tmain::ShowSerialState(bool open)
{
    if (FDisableUpdate)
        return;
    applyButtonLook(open);
    ComboBoxDeviceName->setEnabled(!open);
    ComboBoxDeviceBaud->setEnabled(!open);
}

// Only stops the query and tells the user; the button and the boxes are set in ShowSerialState.
void Tmain::onSerialLost(const QString &portName)
{
    identitytimer.stop();
    if (!FDisableUpdate)
        ShowTaost(LangString(QStringLiteral("Tmain.PortLost")).arg(portName), 2);
}

// More than a query: without a link it shows the toast itself, so callers can simply return.
bool Tmain::LinkIsOpen()
{
    if (m_links.isOpen())
        return true;
    ShowTaost(LangString(QStringLiteral("Tmain.MustLink")), 2);
    return false;
}

int Tmain::commandRowCount() const
{
    return CommandList->count();
}

// The echo is dropped only if a download runs and the list has 200 rows or more; 199 rows are
// still echoed.
void Tmain::SendData(const QString &data)
{
    // A long download would slow down as the echo memo grows; it skips the echo.
    if (Debugmode && m_debugForm && (!m_dispatcher.state().DownStart || commandRowCount() < 200))
        m_debugForm->appendSent(data);
    if (!m_links.send(data))
        ShowTaost(LangString(QStringLiteral("Tmain.MustLink")), 2);
}

void Tmain::requestFileList()
{
    SendData(QStringLiteral("#FList#Flist\r\n"));
    m_dispatcher.state().readfilelist = true;
}

void Tmain::DebugLog(const QString &text)
{
    if (Debugmode && m_debugForm)
        m_debugForm->appendLogLine(text);
}

void Tmain::StatusBarDblClick()
{
    if (Debugmode) {
        Debugmode = false;
        if (m_debugForm)
            m_debugForm->close();
        return;
    }
    Debugmode = true;
    m_debugForm = new TDebugForm(this);
    // Closing the monitor from its own window ends debug mode too, so the next double click opens
    // it again.
    connect(m_debugForm, &TDebugForm::closed, this, [this] { Debugmode = false; });
    m_debugForm->show();
    m_debugForm->move(frameGeometry().left() + frameGeometry().width(), frameGeometry().top());
    TimerDock.start();
}

void Tmain::TimerDockTimer()
{
    if (!Debugmode || !m_debugForm) {
        TimerDock.stop();
        return;
    }
    const QRect outer = frameGeometry();
    // A frame starting at 100 with a width of 800 puts the monitor at 903, leaving a small gap.
    m_debugForm->move(outer.left() + width() + 3, outer.top());
    m_debugForm->resize(m_debugForm->width(), height());
}
