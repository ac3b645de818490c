#pragma once

#include "app/appoptions.h"
#include "app/settings.h"
#include "link/linkmanager.h"
#include "link/protocol.h"
#include "link/receivedispatcher.h"
#include "link/tdebugform.h"

#include <QMainWindow>
#include <QPointer>
#include <QTimer>

class DeviceComboBox;
class MessageLayer;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QWidget;
class SignalLamp;

// The one main window. It owns the shared state and wires the subsystems together;
// each subsystem's handlers live in their own tmain_*.cpp file.
class Tmain final : public QMainWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Tmain)

public:
    explicit Tmain(const AppOptions &options, QWidget *parent = nullptr);
    ~Tmain() override;

    // Shared state
    QString FLanguage;     // "zh-CN", "zh-TW" or "English"; anything else reads as English
    bool Debugmode = false; // the debug monitor is open
    bool FDisableUpdate = false;

    // Link manager
    void SendData(const QString &data);
    bool LinkIsOpen();
    void RefreshList();
    void ToggleLink();
    void DebugLog(const QString &text);

    // Texts and toasts
    QString LangString(const QString &key) const;
    void ShowTaost(const QString &msg, int seconds);
    // Reports a settings write that did not reach the disk.
    void reportSettingsWrite(bool ok);

    const BoardIdentity &identity() const { return m_identity; }
    ReceiveDispatcher &dispatcher() { return m_dispatcher; }
    LinkManager &links() { return m_links; }
    Settings &settings() { return m_settings; }
    TDebugForm *debugForm() const { return m_debugForm; }
    MessageLayer *messageLayer() const { return pMsg; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Construction (tmain.cpp)
    void buildMenus();
    QWidget *buildToolBar();
    QWidget *buildCentral();
    QWidget *buildStatusBar();
    QAction *addMenuAction(QMenu *menu, const QString &name, const QString &fallback, bool enabled);
    QString designedCaption(const QString &name, const QString &fallback) const;
    void centreOnScreen();
    void applyButtonLook(bool connected);

    // Link handlers (tmain_link.cpp)
    void TimerbootTimer();
    void ComboBoxDeviceNameChange();
    void ShowSerialState(bool open);
    void showTcpState(bool connected);
    void toggleSerial(const QString &entry);
    void toggleTcp();
    void onTcpConnectFinished(bool connected);
    void onTcpLost();
    void onSerialLost(const QString &portName);
    void connectFromCommandLine();
    void selectBaud(const QString &baud);
    void StatusBarDblClick();
    void TimerDockTimer();
    int commandRowCount() const;

    // Receiving (tmain_receive.cpp)
    void installReplyBranches();
    void scheduleRXdata();
    void RXdataTimer();
    void identitytimerTimer();
    void applyIdentity(const BoardIdentity &id);

    AppOptions m_options;
    Settings m_settings;
    LinkManager m_links;
    ReceiveDispatcher m_dispatcher;
    BoardIdentity m_identity;
    QString Comportname; // saved device entry, used once at start
    QString Comportbaud; // saved baud rate, used once at start
    QStringList m_extraEntries; // device paths from the environment or --connect
    bool m_rxTickQueued = false;

    QTimer Timerboot;
    QTimer RXdata;
    QTimer identitytimer;
    QTimer TimerDock;

    // Menu bar
    QMenu *Menu_file = nullptr;
    QMenu *Menu_tool = nullptr;
    QMenu *Menu_help = nullptr;
    QMenu *MenuLang = nullptr;
    QAction *Menumpu6050 = nullptr;
    QAction *Menunrf24l01 = nullptr;
    QAction *MenuChineseCN = nullptr;
    QAction *MenuChineseTW = nullptr;
    QAction *MenuEnglish = nullptr;

    // Tool bar
    DeviceComboBox *ComboBoxDeviceName = nullptr;
    QComboBox *ComboBoxDeviceBaud = nullptr;
    QPushButton *ButtonOpenClose = nullptr;
    QWidget *Rectcp = nullptr;
    QLineEdit *EditHost = nullptr;
    QLineEdit *Editport = nullptr;

    // Servo panel buttons
    QPushButton *btnsl = nullptr;
    QPushButton *btnreadpwm = nullptr;
    QPushButton *btnstop = nullptr;
    QTabWidget *TabControl1 = nullptr;

    // Status bar
    QWidget *StatusBar = nullptr;
    QProgressBar *ProgressBar = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *labPS2key = nullptr;
    QLabel *Labelver = nullptr;
    QLabel *Label8 = nullptr;
    SignalLamp *ColorBoxRX = nullptr;
    SignalLamp *ColorBoxTX = nullptr;

    MessageLayer *pMsg = nullptr;
    QPointer<TDebugForm> m_debugForm;
};
