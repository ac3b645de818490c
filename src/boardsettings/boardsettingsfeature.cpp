/*
 * Wires the board settings into the window. The constructor builds the controller from callbacks
 * into the host and its link, then gives the link the controller's confirmation watch and reply
 * branches, so the controller has to exist before either is taken. Menu clicks go through
 * dialogs(), which makes the dialog opener at its first use. Identity replies reveal the entries
 * that depend on the board model, and a language change goes both to the opener and to the dialogs
 * already open.
 */
#include "boardsettingsfeature.h"

#include "settings/settings.h"
#include "boardsettings/boardsettingscontroller.h"
#include "boardsettings/boardsettingsdialogs.h"
#include "boardsettings/tsvformmpu6050.h"
#include "boardsettings/tsvformnrf24.h"
#include "boardsettings/tsvformoptions.h"
#include "boardsettings/tsvformps2.h"
#include "link/boardlink.h"
#include "panel/panelfeature.h"
#include "ui/featurehost.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>

BoardSettingsFeature::BoardSettingsFeature(FeatureHost &host, QObject *parent)
    : QObject(parent), m_host(host)
{
    BoardSettingsController::Host h;
    // The callbacks capture this, which is sound because the feature owns the controller that
    // keeps them. They ask the host for its link at each call instead of holding on to it.
    h.send = [this](const QString &command) { m_host.link().SendData(command); };
    h.linkIsOpen = [this] { return m_host.link().LinkIsOpen(); };
    h.notify = [this](const Notice &notice) {
        QString text = m_host.LangString(notice.key);
        // Each pass fills the lowest-numbered place marker left, so the order of the arguments
        // counts: "%1 of %2" with "3" and "12" becomes "3 of %2", then "3 of 12".
        for (const QString &arg : notice.args)
            text = text.arg(arg);
        m_host.ShowTaost(text, notice.seconds);
    };
    h.identity = [this] { return m_host.link().identity(); };
    h.settings = SettingsAccess(m_host.held(), m_host.settings());
    // set.ini lives beside config.ini.
    h.settingsFolder = QFileInfo(m_host.settings().file().path()).absolutePath();
    // This is the link's own state, not a copy: the controller sees the same pending read as the
    // dispatcher.
    h.receive = &m_host.link().state();
    h.connected = [this] { return m_host.link().isOpen(); };
    h.waits = [this] { return m_host.link().replyWaits(); };
    m_controller = std::make_unique<BoardSettingsController>(std::move(h));
    m_host.link().watch(m_controller->confirmationWatch());
    // Ownership of each branch moves on to the link here. The returned vector is a temporary that
    // the loop keeps alive until it ends.
    for (auto &branch : m_controller->takeBranches())
        m_host.link().addBranch(std::move(branch));

    connect(m_controller.get(), &BoardSettingsController::ps2KeyEvent, this, [this](const QString &keyText) {
        if (QLabel *label = m_host.keyLabel()) {
            // The board's text, never markup.
            label->setTextFormat(Qt::PlainText);
            label->setText(keyText);
        }
    });
    connect(&m_host.link(), &BoardLink::identityChanged, this, &BoardSettingsFeature::identityReplied);
    // The angle display shows as chosen at once, not after a restart.
    connect(m_controller.get(), &BoardSettingsController::hostOptionsStored, this,
            [this] { m_host.panel().applyAngleDisplay(); });

    const auto wire = [this](FeatureHost::MenuEntry entry, void (BoardSettingsFeature::*click)()) {
        // A window without this entry is passed over, so a missing action disables nothing else.
        if (QAction *a = m_host.menuEntry(entry)) {
            a->setEnabled(true);
            connect(a, &QAction::triggered, this, click);
        }
    };
    wire(FeatureHost::MenuEntry::Options, &BoardSettingsFeature::MenusettingClick);
    wire(FeatureHost::MenuEntry::Ps2, &BoardSettingsFeature::Menups2Click);
    wire(FeatureHost::MenuEntry::Mpu6050, &BoardSettingsFeature::Menumpu6050Click);
    wire(FeatureHost::MenuEntry::Nrf24, &BoardSettingsFeature::Menunrf24l01Click);
}

// Defined here because the unique_ptr members need the complete controller and dialogs types to
// delete them. The dialogs member is declared last and so goes first, while the controller it
// refers to still exists.
BoardSettingsFeature::~BoardSettingsFeature() = default;

BoardSettingsDialogs &BoardSettingsFeature::dialogs()
{
    // The language is read at this moment, so a change made before the first use is already
    // included.
    if (!m_dialogs)
        m_dialogs = std::make_unique<BoardSettingsDialogs>(m_host.messageLayer(), *m_controller, m_host.language());
    return *m_dialogs;
}

void BoardSettingsFeature::identityReplied(const BoardIdentity &identity)
{
    // Entries appear for a model that has the device and stay for the run.
    if (identity.has2216) {
        if (QAction *a = m_host.menuEntry(FeatureHost::MenuEntry::Nrf24))
            a->setVisible(true);
    }
    // A board with only isuartboard set gets the fall-sensor entry alone; one with has2216 gets
    // both entries.
    if (identity.has2216 || identity.isuartboard) {
        if (QAction *a = m_host.menuEntry(FeatureHost::MenuEntry::Mpu6050))
            a->setVisible(true);
    }
}

void BoardSettingsFeature::SetLanguage(const LanguagePass &pass)
{
    Q_UNUSED(pass)
    const QString language = m_host.language();
    // Without an opener there is nothing to tell, as dialogs() reads the current language when it
    // makes one. The opener's language covers later dialogs only, so each open frame is told
    // separately below.
    if (m_dialogs)
        m_dialogs->setLanguage(language);
    if (TsvFormOptions *f = TsvFormOptions::OptionsFrame())
        f->setLanguage(language);
    if (TsvFormPs2 *f = TsvFormPs2::Ps2Frame())
        f->setLanguage(language);
    if (TsvFormMPU6050 *f = TsvFormMPU6050::MPU6050Frame())
        f->setLanguage(language);
    if (TsvFormNrf24 *f = TsvFormNrf24::Nrf24Frame())
        f->setLanguage(language);
}

void BoardSettingsFeature::MenusettingClick()
{
    dialogs().ShowOptionsFrame();
}

void BoardSettingsFeature::Menups2Click()
{
    dialogs().ShowPs2Frame();
}

void BoardSettingsFeature::Menumpu6050Click()
{
    dialogs().ShowMPU6050Frame();
}

void BoardSettingsFeature::Menunrf24l01Click()
{
    dialogs().ShowNrf24Frame();
}
