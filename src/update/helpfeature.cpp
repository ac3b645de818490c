#include "helpfeature.h"

#include "app/settings.h"
#include "ui/texttable.h"
#include "update/tsvformabout.h"
#include "update/updateversion.h"

#include <QDesktopServices>

namespace {
constexpr int kToastSeconds = 2;
}

HelpFeature::HelpFeature(Host host, QObject *parent)
    : QObject(parent)
    , m_host(std::move(host))
    , m_association(m_host.folders)
{
    if (!m_host.openUrl)
        m_host.openUrl = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
}

bool HelpFeature::OpenWebPage(const QString &address)
{
    const QUrl url = WebPages::openableUrl(address);
    if (url.isEmpty())
        return false;
    // Whatever the desktop then reports is its own affair.
    m_host.openUrl(url);
    return true;
}

void HelpFeature::openPage(WebPages::Page page)
{
    OpenWebPage(m_host.setting(WebPages::settingKey(page)));
}

void HelpFeature::softhelpClick()
{
    openPage(WebPages::Page::SoftHelp);
}

void HelpFeature::hardhelpClick()
{
    openPage(WebPages::Page::HardHelp);
}

void HelpFeature::MenuhomeClick()
{
    openPage(WebPages::Page::Home);
}

void HelpFeature::Label8Click()
{
    openPage(WebPages::Page::Home);
}

void HelpFeature::MenuaboutClick()
{
    ShowAbout();
}

TsvFormAbout *HelpFeature::ShowAbout()
{
    return ::ShowAbout(m_host.layer);
}

void HelpFeature::MenufileguanlianClick()
{
    const QString language = m_host.language();
    const FileAssociation::Result result = m_association.registerForUser(m_host.executable, language);
    if (result.ok || !m_host.ShowTaost)
        return;
    const QString text = TextTable::builtIn().LangString(result.messageKey, language);
    m_host.ShowTaost(text + u'\n' + result.reason, kToastSeconds);
}

void HelpFeature::MenuUpdateClick()
{
    if (m_host.firstRunDone && !m_host.firstRunDone())
        return;
    ShowUpdate(true);
}

UpdateProcess::Config HelpFeature::updateConfig() const
{
    UpdateProcess::Config config;
    config.listUrl = QUrl(m_host.setting(Settings::kUpdateUrl).trimmed());
    config.publicKey = m_host.setting(Settings::kUpdatePublicKey);
    config.ownVersion = UpdateVersion::FileVersionText();
    config.executable = m_host.executable;
    config.arguments = m_host.arguments;
    return config;
}

TsvFormUpdate *HelpFeature::ShowUpdate(bool visible)
{
    TsvFormUpdate::Host host;
    host.language = m_host.language();
    host.config = updateConfig();
    host.restart = m_host.quit;
    return ::ShowUpdate(m_host.layer, std::move(host), visible);
}
