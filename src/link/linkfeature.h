#pragma once

#include "link/linkmanager.h"
#include "link/linktarget.h"
#include "link/tdebugform.h"
#include "ui/feature.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

class DemoBoard;
class DeviceComboBox;
class FeatureHost;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class SignalLamp;

struct BoardIdentity;

// The tool bar's link controls: the device and baud lists, the TCP address, the
// connect button, the RX/TX lamps, the firmware label and the debug monitor.
class LinkFeature final : public QObject, public Feature
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LinkFeature)

public:
    // Builds its controls on bar (the window's tool bar) and the lamps and label for
    // the status bar.
    LinkFeature(FeatureHost &host, const LinkTarget &start, QWidget *bar, QObject *parent = nullptr);
    ~LinkFeature() override;

    QLabel *versionLabel() const { return Labelver; }
    // Says that the link drives the simulated board of --demo; hidden otherwise.
    QLabel *demoLabel() const { return LabelDemo; }
    SignalLamp *rxLamp() const { return ColorBoxRX; }
    SignalLamp *txLamp() const { return ColorBoxTX; }
    TDebugForm *debugForm() const { return m_debugForm; }
    bool Debugmode() const { return m_debugmode; }

    // The saved device and baud, read once at start.
    void loadAtStart();
    void SetLanguage(const LanguagePass &pass) override;
    // The window is going away: the monitor goes with it and late link events are
    // not shown any more.
    void shutdown();

    void RefreshList();
    void ToggleLink();
    // Enter in the host or port box: connects unless a link is open or opening.
    void connectFromBoxes();
    void DebugLog(const QString &text);
    void StatusBarDblClick();

private:
    void TimerbootTimer();
    void ComboBoxDeviceNameChange();
    void ShowSerialState(bool open);
    void showTcpState(bool connected);
    void toggleSerial(const QString &entry);
    // A port that did not open: what the system says about it, and the fix.
    void showOpenFailure(const QString &port, const LinkManager::OpenResult &result);
    void toggleTcp();
    void onTcpConnectFinished(bool connected);
    void onSerialOpenFinished(const QString &port, const LinkManager::OpenResult &result);
    void onTcpLost();
    void onSerialLost(const QString &portName);
    void connectFromCommandLine();
    void startDemo();
    void connectToDemo(quint16 port);
    void selectBaud(const QString &baud);
    void TimerDockTimer();
    void applyButtonLook(bool connected);
    void applyIdentity(const BoardIdentity &id);

    FeatureHost &m_host;
    LinkTarget m_start;
    QWidget *m_bar;
    QString Comportname; // saved device entry, used once at start
    QString Comportbaud; // saved baud rate, used once at start
    QStringList m_extraEntries; // device paths from the environment or --connect
    bool m_debugmode = false;
    bool m_shutdown = false;
    QTimer Timerboot;
    QTimer TimerDock;

    DeviceComboBox *ComboBoxDeviceName = nullptr;
    QComboBox *ComboBoxDeviceBaud = nullptr;
    QPushButton *ButtonOpenClose = nullptr;
    QWidget *Rectcp = nullptr;
    QLineEdit *EditHost = nullptr;
    QLineEdit *Editport = nullptr;
    QLabel *Labelver = nullptr;
    QLabel *LabelDemo = nullptr;
    DemoBoard *m_demo = nullptr;
    SignalLamp *ColorBoxRX = nullptr;
    SignalLamp *ColorBoxTX = nullptr;
    QPointer<TDebugForm> m_debugForm;
};
