// Start-up and shutdown of the main window: loading config.ini into the features, and
// the save when the window closes.
#include "tmain.h"

#include "app/splitterkeeper.h"
#include "editor/editorfeature.h"
#include "link/linkfeature.h"
#include "panel/panelfeature.h"
#include "storage/storagefeature.h"
#include "timeline/timelinefeature.h"
#include "ui/tmsgframe.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <memory>

void Tmain::LoadSettings()
{
    m_linkFeature->loadAtStart();
    m_storage->loadAtStart();
    m_panelFeature->loadAtStart();
    m_splitterKeeper = new SplitterKeeper(
        m_splitter, m_settings, [this](bool ok) { reportSettingsWrite(ok); }, this);
    m_splitterKeeper->restore();
    m_timeline->loadAtStart();
    m_commandSplitterKeeper = new SplitterKeeper(
        m_editor->commandSplitter(), m_settings, [this](bool ok) { reportSettingsWrite(ok); }, this,
        Settings::kCommandSplitterSizes);
    m_commandSplitterKeeper->restore();
}

void Tmain::reportSettingsAtStart()
{
    const ConfigFile::Health health = m_settings.file().health();
    if (health.problem == ConfigFile::Problem::None)
        return;
    // The window is not on screen yet; the box follows any other start-up message.
    QTimer::singleShot(0, this, [this, health] {
        afterMessageBoxes(this, [this, health] {
            const QString path = m_settings.file().path();
            QString what;
            switch (health.problem) {
            case ConfigFile::Problem::None:
                return;
            case ConfigFile::Problem::Unreadable:
                what = LangString(QStringLiteral("Tmain.SettingsUnreadable")).arg(path, health.reason);
                break;
            case ConfigFile::Problem::TooLarge:
                what = LangString(QStringLiteral("Tmain.SettingsTooLarge"))
                           .arg(path, QString::number(ConfigFile::kMaxBytes / (1024 * 1024)));
                break;
            case ConfigFile::Problem::Binary:
                what = LangString(QStringLiteral("Tmain.SettingsBinary")).arg(path);
                break;
            case ConfigFile::Problem::ReadOnly:
                what = LangString(QStringLiteral("Tmain.SettingsReadOnly")).arg(path);
                break;
            case ConfigFile::Problem::FolderUnwritable:
                what = LangString(QStringLiteral("Tmain.SettingsFolderUnwritable")).arg(QFileInfo(path).absolutePath());
                break;
            }
            const QString then = health.keptAs.isEmpty()
                                     ? LangString(QStringLiteral("Tmain.SettingsNotSaved"))
                                     : LangString(QStringLiteral("Tmain.SettingsKeptAside")).arg(health.keptAs);
            fxMessageDlg(pMsg, what + u'\n' + then, TMsgDlgType::mtWarning, msgDlgButtons({TMsgDlgBtn::mbOK}),
                         TMsgDlgBtn::mbOK);
        });
    });
}

void Tmain::deleteUpdateBackup()
{
    // Left beside the executable by an online update; a failure is of no consequence.
    QFile::remove(QCoreApplication::applicationFilePath() + QStringLiteral(".~bak"));
}

void Tmain::FormClose()
{
    FDisableUpdate = true;
    Feature::Values values;
    for (Feature *feature : m_features)
        feature->saveAtShutdown(values);
    reportSettingsWrite(m_settings.setValues(values));
}

void Tmain::MenuexitClick()
{
    // Exit is closing the window: the same questions, the same save.
    close();
}

void Tmain::closeForRestart(const std::function<bool()> &startNext)
{
    settleFeatures(0, [this, startNext] {
        FormClose();
        // The new program reads the settings just saved; nothing is written after it
        // has started. When it could not start, this window stays.
        if (!startNext())
            return;
        m_shutdownSaved = true;
        close();
    });
}

void Tmain::settleFeatures(std::size_t first, std::function<void()> done)
{
    if (first >= m_features.size()) {
        done();
        return;
    }
    m_features[first]->beforeClose([this, first, done] { settleFeatures(first + 1, done); });
}

void Tmain::closeWithoutAsking()
{
    m_closeSettled = true;
    close();
}

void Tmain::closeEvent(QCloseEvent *event)
{
    if (!m_closeSettled && !m_shutdownSaved) {
        // Settled at once when nothing asks; after a question the window is closed
        // again, since a close() from inside this handler would be ignored.
        auto later = std::make_shared<bool>(false);
        auto settledNow = std::make_shared<bool>(false);
        settleFeatures(0, [this, later, settledNow] {
            if (*later)
                closeWithoutAsking();
            else
                *settledNow = true;
        });
        *later = true;
        if (!*settledNow) {
            event->ignore();
            return;
        }
        m_closeSettled = true;
    }
    if (!m_shutdownSaved)
        FormClose();
    m_linkFeature->shutdown();
    event->accept();
    emit closed();
}
