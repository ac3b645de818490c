/*
 * Connects the Help menu and the home label to the actions behind them. The constructor fills gaps
 * in Process from the running application, then wires each menu entry the host offers to its click
 * method. Page clicks go through openPage to OpenWebPage, which filters the address before the
 * desktop sees it. The update and about frames are created elsewhere; this class supplies their
 * message layer and, for updates, the settings and the restart callback.
 */
#include "helpfeature.h"

#include "settings/settings.h"
#include "ui/featurehost.h"
#include "ui/tmsgframe.h"
#include "update/tsvformabout.h"
#include "update/updateversion.h"

#include <QAction>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QMouseEvent>

namespace {
constexpr int kToastSeconds = 2;
}

HelpFeature::HelpFeature(FeatureHost &host, QObject *parent)
    : HelpFeature(host, Process{}, parent)
{
}

// m_association reads its folders from m_process, so m_process must stay declared before it in the
// class.
HelpFeature::HelpFeature(FeatureHost &host, Process process, QObject *parent)
    : QObject(parent)
    , m_host(host)
    , m_process(std::move(process))
    , m_association(m_process.folders)
{
    // The two are replaced together: a given executable keeps its arguments even when that list is
    // empty. mid(1) drops the program name, which Qt puts first.
    if (m_process.executable.isEmpty()) {
        m_process.executable = QCoreApplication::applicationFilePath();
        m_process.arguments = QCoreApplication::arguments().mid(1);
    }
    if (!m_process.openUrl)
        m_process.openUrl = [](const QUrl &url) { return QDesktopServices::openUrl(url); };

    // An entry the host does not have is skipped, so its click method is simply never triggered
    // from the menu.
    const auto wire = [this](FeatureHost::MenuEntry entry, void (HelpFeature::*click)()) {
        if (QAction *a = m_host.menuEntry(entry)) {
            a->setEnabled(true);
            connect(a, &QAction::triggered, this, click);
        }
    };
    wire(FeatureHost::MenuEntry::SoftHelp, &HelpFeature::softhelpClick);
    wire(FeatureHost::MenuEntry::HardHelp, &HelpFeature::hardhelpClick);
    wire(FeatureHost::MenuEntry::Home, &HelpFeature::MenuhomeClick);
    wire(FeatureHost::MenuEntry::Update, &HelpFeature::MenuUpdateClick);
    wire(FeatureHost::MenuEntry::About, &HelpFeature::MenuaboutClick);
    wire(FeatureHost::MenuEntry::Association, &HelpFeature::MenufileguanlianClick);
}

void HelpFeature::SetLanguage(const LanguagePass &pass)
{
    Q_UNUSED(pass)
    // The about frame shows the program's name only, the same in every language.
    if (TsvFormUpdate *frame = TsvFormUpdate::CurrentUpdateFrame())
        frame->SetLanguage(m_host.language());
}

void HelpFeature::setHomeLabel(QLabel *label)
{
    // The old label must lose the filter before it is replaced, or it would go on sending its
    // events here. Passing null just unhooks it.
    if (m_homeLabel)
        m_homeLabel->removeEventFilter(this);
    m_homeLabel = label;
    if (label) {
        label->setCursor(Qt::PointingHandCursor);
        label->installEventFilter(this);
    }
}

bool HelpFeature::eventFilter(QObject *watched, QEvent *event)
{
    // The type is tested before the cast, which is valid only for mouse events. A left release is
    // consumed; other events take the default path.
    if (watched == m_homeLabel && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        Label8Click();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

bool HelpFeature::OpenWebPage(const QString &address)
{
    const QUrl url = WebPages::openableUrl(address);
    if (url.isEmpty())
        return false;
    // Without a browser the user still gets the address, to open elsewhere (Ctrl+C
    // copies it); whatever a started browser reports is its own affair.
    if (!m_process.openUrl(url))
        fxMessageDlg(m_host.messageLayer(), m_host.LangString(QStringLiteral("Tmain.NoBrowser")).arg(url.toString()),
                     TMsgDlgType::mtInformation, msgDlgButtons({TMsgDlgBtn::mbOK}), TMsgDlgBtn::mbOK);
    // True means the address was acceptable, not that a browser opened; false is returned only
    // when openableUrl rejects it.
    return true;
}

void HelpFeature::openPage(WebPages::Page page)
{
    OpenWebPage(m_host.settings().value(WebPages::settingKey(page)));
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
    // The leading "::" picks the free function, which the member of the same name would otherwise
    // hide.
    return ::ShowAbout(m_host.messageLayer());
}

void HelpFeature::MenufileguanlianClick()
{
    const FileAssociation::Result result = m_association.registerForUser(m_process.executable, m_host.language());
    if (result.ok) {
        m_host.ShowTaost(m_host.LangString(QStringLiteral("Tmain.FileAssociationsOK")), kToastSeconds);
        return;
    }
    // Passing both texts to one arg() call fills them in a single pass, so a "%1" inside a path is
    // not taken for a placeholder.
    fxMessageDlg(m_host.messageLayer(),
                 m_host.LangString(QStringLiteral("Tmain.FileAssociationsFailed")).arg(result.reason, result.folder),
                 TMsgDlgType::mtError, msgDlgButtons({TMsgDlgBtn::mbOK}), TMsgDlgBtn::mbOK);
}

void HelpFeature::MenuUpdateClick()
{
    // The guard is here and not in ShowUpdate, so code calling ShowUpdate directly is not held
    // back by it.
    if (m_host.firstRunCheckPending())
        return;
    ShowUpdate(true);
}

// Reads the settings afresh on each call, so a changed update address takes effect the next time
// ShowUpdate builds a configuration.
UpdateProcess::Config HelpFeature::updateConfig() const
{
    UpdateProcess::Config config;
    config.listUrl = QUrl(m_host.settings().value(Settings::kUpdateUrl).trimmed());
    config.publicKey = m_host.settings().value(Settings::kUpdatePublicKey);
    config.ownVersion = UpdateVersion::FileVersionText();
    config.executable = m_process.executable;
    config.arguments = m_process.arguments;
    return config;
}

TsvFormUpdate *HelpFeature::ShowUpdate(bool visible)
{
    // The frame gets copies of the language and configuration, but restart captures this, so the
    // feature must still exist when it is called. A later language change reaches an open frame
    // through SetLanguage.
    TsvFormUpdate::Host host;
    host.language = m_host.language();
    host.config = updateConfig();
    // The close is settled first (questions, settings), then the new program starts.
    host.restart = [this](const std::function<bool()> &startNew) { m_host.closeForRestart(startNew); };
    return ::ShowUpdate(m_host.messageLayer(), std::move(host), visible);
}
