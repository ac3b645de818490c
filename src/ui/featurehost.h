#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class BoardLink;
class MessageLayer;
class PanelFeature;
class ProgressDisplay;
class QAction;
class QLabel;
class Settings;
struct HeldSettings;

// The main window as the feature modules see it: the board, the settings, texts and
// toasts, the layer that dialog frames open on, the menu entries that features own,
// the status bar, the servo panel and the debug log.
class FeatureHost
{
public:
    // Menu-bar entries whose handlers live in a feature.
    enum class MenuEntry
    {
        Open,
        Save,
        SaveAs,
        Close,
        Options,
        Ps2,
        Mpu6050,
        Nrf24,
        SoftHelp,
        HardHelp,
        Home,
        Update,
        About,
        Association,
    };

    virtual ~FeatureHost() = default;

    virtual BoardLink &link() = 0;
    virtual Settings &settings() = 0;
    // The settings values loaded at start and held for the run.
    virtual HeldSettings &held() = 0;
    // A toast with the reason when a settings write did not reach the disk.
    virtual void reportSettingsWrite(bool ok) = 0;

    // "zh-CN", "zh-TW" or "English" (FLanguage).
    virtual QString language() const = 0;
    virtual QString LangString(const QString &key) const = 0;
    virtual void ShowTaost(const QString &msg, int seconds) = 0;
    virtual MessageLayer *messageLayer() const = 0;
    virtual QWidget *window() = 0;

    virtual QAction *menuEntry(MenuEntry entry) const = 0;
    virtual ProgressDisplay &progress() = 0;
    // The status bar's key label (labPS2key).
    virtual QLabel *keyLabel() const = 0;
    virtual PanelFeature &panel() = 0;

    virtual bool Debugmode() const = 0;
    virtual void DebugLog(const QString &text) = 0;
    // The window caption; the design shows the selected row's number in debug mode.
    virtual void setCaption(const QString &caption) = 0;
    // Brings the command list's tab to the front.
    virtual void showCommandTab() = 0;
    // The window's first-run check, shortly after the start, has yet to run.
    virtual bool firstRunCheckPending() const = 0;
    // Settles the close as closing the window does (unsaved work asked about, the
    // settings saved), then runs startNext; when that returns true the window closes
    // without saving again. Kept work (Cancel) runs nothing. A host with nothing to
    // settle starts at once.
    virtual void closeForRestart(const std::function<bool()> &startNext)
    {
        if (startNext())
            window()->close();
    }
};
