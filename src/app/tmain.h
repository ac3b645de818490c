#pragma once

#include "app/appoptions.h"
#include "settings/settings.h"
#include "link/boardlink.h"
#include "ui/featurehost.h"
#include "ui/progressdisplay.h"

#include <QMainWindow>
#include <QTimer>

#include <memory>
#include <vector>

class BoardSettingsFeature;
class EditorFeature;
class Feature;
class HelpFeature;
class LinkFeature;
class MessageLayer;
class PanelFeature;
class QAction;
class QLabel;
class QMenu;
class QSlider;
class QSplitter;
class SplitterKeeper;
class QTabWidget;
class QWidget;
class StorageFeature;
class TimelineFeature;

// The one main window. It assembles the menus, tabs and status bar, owns the shared
// state, and offers the feature modules, which hold the handlers, one narrow interface.
class Tmain final : public QMainWindow, public FeatureHost
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Tmain)

public:
    explicit Tmain(const AppOptions &options, QWidget *parent = nullptr);
    ~Tmain() override;

    QString FLanguage;      // "zh-CN", "zh-TW" or "English"; anything else reads as English
    bool FDisableUpdate = false;

    // FeatureHost
    BoardLink &link() override { return m_link; }
    Settings &settings() override { return m_settings; }
    HeldSettings &held() override { return m_held; }
    void reportSettingsWrite(bool ok) override;
    QString language() const override { return FLanguage; }
    QString LangString(const QString &key) const override;
    void ShowTaost(const QString &msg, int seconds) override;
    MessageLayer *messageLayer() const override { return pMsg; }
    QWidget *window() override { return this; }
    QAction *menuEntry(MenuEntry entry) const override;
    ProgressDisplay &progress() override { return *m_progress; }
    QLabel *keyLabel() const override { return labPS2key; }
    PanelFeature &panel() override { return *m_panelFeature; }
    bool Debugmode() const override;
    void DebugLog(const QString &text) override;
    void setCaption(const QString &caption) override;
    void showCommandTab() override;

    LinkFeature &linkFeature() const { return *m_linkFeature; }
    EditorFeature &editor() const { return *m_editor; }
    StorageFeature &storage() const { return *m_storage; }
    BoardSettingsFeature &boardSettings() const { return *m_boardSettings; }
    HelpFeature &help() const { return *m_help; }
    TimelineFeature &timeline() const { return *m_timeline; }

    // The first-run check (does config.ini exist) has yet to run.
    bool firstRunCheckPending() const override { return Timer1.isActive(); }

    // Language (tmain_language.cpp)
    void SetLanguage();
    void MenuChineseCNClick();
    void MenuChineseTWClick();
    void MenuEnglishClick();

    // A logout or Ctrl+C: the window closes without asking about unsaved work.
    void closeWithoutAsking();
    void closeForRestart(const std::function<bool()> &startNext) override;

signals:
    // The window was closed (its close box, File > Exit, a restart, a termination
    // signal); the app ends.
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
    void buildFeatures();
    void centreOnScreen();

    // Start-up and shutdown (tmain_settings.cpp)
    void LoadSettings();
    // A settings file that could not be read or cannot be saved, said once the window
    // is on screen.
    void reportSettingsAtStart();
    void deleteUpdateBackup();
    void FormClose();
    void MenuexitClick();
    // Runs done once every feature from index first on has settled its unsaved work.
    void settleFeatures(std::size_t first, std::function<void()> done);

    // Language (tmain_language.cpp)
    void applyStartLanguage();
    void Timer1Timer();
    void chooseLanguage(const QString &language);

    AppOptions m_options;
    Settings m_settings;
    HeldSettings m_held;
    BoardLink m_link;
    bool m_shutdownSaved = false; // saved for a restart: the close neither asks nor saves again
    bool m_closeSettled = false; // unsaved work saved or given up: the close goes ahead
    QTimer Timer1;          // the first-run check

    // Features, in the order their language passes and shutdown saves run.
    std::unique_ptr<LinkFeature> m_linkFeature;
    std::unique_ptr<PanelFeature> m_panelFeature;
    std::unique_ptr<EditorFeature> m_editor;
    std::unique_ptr<TimelineFeature> m_timeline;
    std::unique_ptr<StorageFeature> m_storage;
    std::unique_ptr<BoardSettingsFeature> m_boardSettings;
    std::unique_ptr<HelpFeature> m_help;
    std::vector<Feature *> m_features;

    // Menu bar
    QMenu *Menu_file = nullptr;
    QMenu *Menu_tool = nullptr;
    QMenu *Menu_help = nullptr;
    QMenu *MenuLang = nullptr;
    QHash<MenuEntry, QAction *> m_entries;
    QAction *MenuChineseCN = nullptr;
    QAction *MenuChineseTW = nullptr;
    QAction *MenuEnglish = nullptr;

    QWidget *ToolBar1 = nullptr;
    QSlider *m_trackBar = nullptr; // the panel's master slider, placed at the bar's right
    QTabWidget *TabControl1 = nullptr;
    QSplitter *m_splitter = nullptr;
    SplitterKeeper *m_splitterKeeper = nullptr;
    SplitterKeeper *m_commandSplitterKeeper = nullptr;

    // Status bar
    QWidget *StatusBar = nullptr;
    QLabel *labPS2key = nullptr;
    QLabel *Label8 = nullptr;
    std::unique_ptr<ProgressDisplay> m_progress;

    MessageLayer *pMsg = nullptr;
};
