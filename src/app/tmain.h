#pragma once

#include "app/appoptions.h"
#include "app/settings.h"
#include "editor/commandlines.h"
#include "editor/panelpose.h"
#include "link/linkmanager.h"
#include "link/protocol.h"
#include "link/receivedispatcher.h"
#include "link/tdebugform.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>

class BoardFileModel;
class CommandListModel;
class DeviceComboBox;
class DigitKeyFilter;
class HostPlayback;
class LanguagePass;
class ListDownload;
class ListGrid;
class MessageLayer;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QSlider;
class QPushButton;
class QTabWidget;
class QWidget;
class ServoPanel;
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
    // Asks the board for its file list; the dispatcher then expects the answer.
    void requestFileList();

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
    ServoPanel *panel() const { return m_panel; }
    MessageLayer *messageLayer() const { return pMsg; }
    // The settings values held for the whole run (key -> text), as loaded at start.
    QString currentSetting(const QString &key) const { return m_current.value(key); }

    // Start-up and shutdown (tmain_settings.cpp)
    void SetReferPosition(const QString &temp);

    // Command list (tmain_commands.cpp)
    CommandListModel *commandList() const { return CommandList; }
    ListGrid *commandGrid() const { return GridCmd; }
    QLineEdit *timeBox() const { return Edittime; }
    void addtocmd(bool yesorno);
    void AddCmd(const QString &ACmd);
    QString PanelLine() const;
    // Moves the panel to a line's pose; the caller sets donotsend and sends.
    void CmdtoServoPosition(const QString &temp);
    void InsertLine(const QString &line);
    void btnaddcmdClick();
    void btncmdInsertClick();
    void btnchangcmdClick();
    void ItemCopyClick();
    void ItemReplaceClick();
    void ItemDeleteClick();
    void itemclearClick();
    void btnmp3palyClick();
    void btnmp3stopClick();
    void btnmp3palyaddClick();
    void btnmp3stopaddClick();
    void Button2Click();
    void GridCmdClick();
    void timergridbugTimer();

    // Playback and the list editor (tmain_playback.cpp)
    void btnplayClick();
    void btncplayClick();
    void MenueditClick();
    void GridCmdDblClick();
    void GridCmdCellDblClick();
    void ShowMemoDataFrame();
    HostPlayback *playback() const { return TMplay; }
private:
    void connectPlayback();
    void startOrStopPlay(bool cycle);
    void playRow(int row, const QString &line);
    void stopPlay();
    void applyPlayCaptions();
    HostPlayback *TMplay = nullptr;
public:

    // Reference positions and the servos' own commands (tmain_panel.cpp)
    void MenuReadCKClick();
    void MenuItem8Click();
    void MenuItem9Click();
    void btnreadpwmClick();
    void btnslClick();
    void btnstopClick();
    void EditbarnumRead(int channel);
    void ServoDblClick(int channel);
    void pwmtoServoPosition(const QString &temp);

    // Language (tmain_language.cpp)
    void SetLanguage();
    void MenuChineseCNClick();
    void MenuChineseTWClick();
    void MenuEnglishClick();

signals:
    // The window was closed by its close box or a termination signal; the app ends.
    void closed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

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

    // Start-up and shutdown (tmain_settings.cpp)
    void LoadSettings();
    void deleteUpdateBackup();
    void FormClose();
    void MenuexitClick();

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

    void applyStartLanguage();
    void Timer1Timer();
    void chooseLanguage(const QString &language);

    // Servo panel (tmain_panel.cpp)
    void connectPanel();
    PanelPose panelPose() const;

    // Command list (tmain_commands.cpp)
    void buildCommandTab(QWidget *tabcmd);
    QString designedHeader(const QString &name, const QString &fallback) const;
    // False, with a toast, while the list is being sent to the board.
    bool listEditable();
    // The sound-file name, or empty after the toast when it is not 4 characters.
    QString soundName();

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
    QHash<QString, QString> m_current;
    bool m_rxTickQueued = false;
    bool m_exiting = false; // File > Exit: no save at shutdown

    QTimer Timerboot;
    QTimer Timer1; // the first-run check
    QTimer RXdata;
    QTimer identitytimer;
    QTimer TimerDock;
    QTimer timergridbug; // a click on the list is read 50 ms later

    // Command list
    CommandLines m_lines; // Servopointtemp1/2 of Add
    CommandListModel *CommandList = nullptr;
    ListGrid *GridCmd = nullptr;
    QMenu *MenuCMD = nullptr;
    QAction *Menuedit = nullptr;
    DigitKeyFilter *m_digitKeys = nullptr;
    QLineEdit *Edittime = nullptr;
    QLineEdit *delaytimes = nullptr;
    QLineEdit *editmp3name = nullptr;
    QPushButton *btnaddcmd = nullptr;
    QPushButton *btnchangcmd = nullptr;
    QPushButton *btncmdInsert = nullptr;
    QPushButton *btndown = nullptr;
    QPushButton *btnplay = nullptr;
    QPushButton *btncplay = nullptr;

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
    QWidget *ToolBar1 = nullptr;
    QSlider *m_trackBar = nullptr; // the panel's master slider, placed at the bar's right
    DeviceComboBox *ComboBoxDeviceName = nullptr;
    QComboBox *ComboBoxDeviceBaud = nullptr;
    QPushButton *ButtonOpenClose = nullptr;
    QWidget *Rectcp = nullptr;
    QLineEdit *EditHost = nullptr;
    QLineEdit *Editport = nullptr;

    ServoPanel *m_panel = nullptr;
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

    // Batch download of files (tmain_upload.cpp)
public:
    void MenuUpFileClick();

private:
    std::unique_ptr<ReplyBranch> batchDownloadBranch();
    bool linkCarriesText(const QString &text) const;
    void showUpFileProgress(int percent);

    // Board storage (tmain_storage.cpp)
public:
    BoardFileModel *boardFiles() const { return FileList; }
    CommandListModel *readData() const { return ReadData; }
    // Fills the file grid from a JSON file list; a text that is no JSON leaves it as
    // it is, a JSON text that is no file list is reported.
    void readfilename(const QString &Data);
    void btndownClick();
    void menufileRefreshClick();
    void MenufilerenameClick();
    void menufilerunClick();
    void MenuinputcmdClick();
    void MenufileopenClick();
    void MenufiledelClick();
    void MenufiledelallClick();
    void menufilesetofflineClick();
    void menufilenosetofflineClick();
    void btnopenwithcmdClick();
    void MenureadfilecopyClick();
    void MenuItem13Click();

private:
    void buildFileTab(QWidget *tabfile);
    void installStorageBranches();
    void applyStorageHeaders(const LanguagePass &pass);
    QString storedFileList() const;
    // The selected file's name when one is selected and can go into a command.
    bool selectedBoardFile(QString &name);
    // Run and set-offline: prefix + base + "GC" + times.
    void runStoredFile(const QString &prefix);
    // False, with a toast, for typed text that would not stay one command line.
    bool typedTextUsable(const QString &text);

    ListDownload *m_download = nullptr;
    BoardFileModel *FileList = nullptr;
    CommandListModel *ReadData = nullptr;
    ListGrid *GridFile = nullptr;
    ListGrid *StringGrid1 = nullptr;
    QMenu *MenuFile = nullptr;
    QMenu *Menureaddata = nullptr;
    QAction *MenuUpFile = nullptr;
    QPushButton *btnopenwithcmd = nullptr;
    QElapsedTimer m_formatStarted;
    QElapsedTimer m_rowShown; // when the download last selected its row
};
