#pragma once

#include "settings/settings.h"
#include "support/layerwindow.h"
#include "ui/featurehost.h"
#include "ui/texttable.h"

#include <QAction>
#include <QHash>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdlib>

// The window as the Help feature sees it: a layer to open frames on, its own
// config.ini in a scratch folder, the Help menu's entries and the toasts shown. The
// board, the panel and the progress bar are no business of the feature.
class HelpHost final : public FeatureHost
{
public:
    HelpHost()
        : m_settings(m_dir.filePath(QStringLiteral("config.ini")))
    {
        for (MenuEntry e : {MenuEntry::SoftHelp, MenuEntry::HardHelp, MenuEntry::Home, MenuEntry::Update,
                            MenuEntry::About, MenuEntry::Association}) {
            auto *a = new QAction(&shell.main);
            a->setEnabled(false);
            entries.insert(e, a);
        }
    }

    LayerWindow shell;
    QString lang = QStringLiteral("English");
    bool firstRunPending = false;
    QStringList toasts;
    QHash<MenuEntry, QAction *> entries;

    BoardLink &link() override { std::abort(); }
    Settings &settings() override { return m_settings; }
    HeldSettings &held() override { std::abort(); }
    void reportSettingsWrite(bool) override {}
    QString language() const override { return lang; }
    QString LangString(const QString &key) const override { return TextTable::builtIn().LangString(key, lang); }
    void ShowTaost(const QString &msg, int) override { toasts << msg; }
    MessageLayer *messageLayer() const override { return shell.layer; }
    QWidget *window() override { return &shell.main; }
    QAction *menuEntry(MenuEntry entry) const override { return entries.value(entry); }
    ProgressDisplay &progress() override { std::abort(); }
    QLabel *keyLabel() const override { return nullptr; }
    PanelFeature &panel() override { std::abort(); }
    bool Debugmode() const override { return false; }
    void DebugLog(const QString &) override {}
    void setCaption(const QString &) override {}
    void showCommandTab() override {}
    bool firstRunCheckPending() const override { return firstRunPending; }

private:
    QTemporaryDir m_dir;
    Settings m_settings;
};
