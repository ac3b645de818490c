/*
 * Joins the servo panel to the board link and the stored settings. Panel clicks become protocol
 * commands sent through BoardLink; the replies to the read commands return through two receive
 * branches, which move the panel under applyQuietly so that the shown values are not sent out
 * again. Limits and channel setups belong to the link and reach the channels through listeners.
 * Lines and replies are applied to a copied PanelPose first, and the channels they name are then
 * written back. A profile replaces settings only after a backup has been saved.
 */
#include "panelfeature.h"

#include "settings/robotprofile.h"
#include "settings/settings.h"
#include "panel/channelsetupframe.h"
#include "panel/commandlines.h"
#include "panel/pwmread.h"
#include "link/boardlink.h"
#include "panel/colortext.h"
#include "panel/panelbranches.h"
#include "panel/panelstate.h"
#include "panel/referencestring.h"
#include "panel/servopanel.h"
#include "panel/stopkeys.h"
#include "panel/tfservo.h"
#include "ui/featurehost.h"
#include "ui/languagepass.h"
#include "ui/tmsgframe.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFile>
#include <QMenu>

PanelFeature::PanelFeature(FeatureHost &host, QObject *parent)
    : QObject(parent)
    , m_host(host)
{
    BoardLink &link = host.link();
    // The panel works on the link's own donotsend flag, so both sides see one state.
    m_panel = new ServoPanel(link.donotsendFlag());
    // The channels the saved layout hides are not seen at start: they build their parts
    // when first shown. The layout itself is applied with the other settings.
    QList<bool> shown(ServoPanel::kChannels + 1, true);
    // Channels without a saved entry stay shown; entry 0 of the list is unused because channels
    // count from 1.
    for (const PanelState::Entry &e : PanelState::parse(host.settings().value(Settings::kServoSet)))
        shown[e.channel] = e.shown;
    QList<int> hidden;
    for (int n = 1; n <= ServoPanel::kChannels; ++n) {
        if (!shown[n])
            hidden.append(n);
    }
    m_panel->CreateServos(ServoPanel::kChannels, 500, 2500, hidden);

    connect(m_panel, &ServoPanel::sendRequested, &link, &BoardLink::sendLive);
    connect(m_panel, &ServoPanel::moveRequested, &link, &BoardLink::sendLiveMove);
    connect(m_panel, &ServoPanel::poseRequested, &link, &BoardLink::sendLivePose);
    // The panel cannot see the link's queue of moves, so it gets a function to ask whether one is
    // still waiting.
    m_panel->setMovesPending([&link] { return link.links().liveMovePending(); });
    connect(m_panel, &ServoPanel::layoutSaved, this, [this](const QString &state) {
        m_host.reportSettingsWrite(m_host.settings().setValue(Settings::kServoSet, state));
    });
    connect(m_panel, &ServoPanel::imageChosen, this, [this](const QString &path) {
        m_host.reportSettingsWrite(m_host.settings().setValue(Settings::kImageUrl, path));
    });
    connect(m_panel, &ServoPanel::imageFailed, this, [this](const QString &path) {
        m_host.ShowTaost(m_host.LangString(QStringLiteral("Tmain.ImageLoadFailed")).arg(path), 3);
    });
    connect(m_panel, &ServoPanel::MenuReadCKClicked, this, &PanelFeature::MenuReadCKClick);
    connect(m_panel, &ServoPanel::MenuItem8Clicked, this, &PanelFeature::MenuItem8Click);
    connect(m_panel, &ServoPanel::MenuItem9Clicked, this, &PanelFeature::MenuItem9Click);
    connect(m_panel, &ServoPanel::btnreadpwmClicked, this, &PanelFeature::btnreadpwmClick);
    connect(m_panel, &ServoPanel::btnslClicked, this, &PanelFeature::btnslClick);
    connect(m_panel, &ServoPanel::btnstopClicked, this, &PanelFeature::btnstopClick);
    // F12 and Pause stop as the STOP button does, wherever the focus is.
    connect(new StopKeys(this), &StopKeys::pressed, this, &PanelFeature::btnstopClick);
    // A master-slider frame may still be waiting on its timer when the stop comes; without this it
    // would move the servos again afterwards.
    connect(&link, &BoardLink::stopping, m_panel, &ServoPanel::dropFrame);
    connect(m_panel, &ServoPanel::editbarnumDoubleClicked, this, &PanelFeature::EditbarnumRead);
    connect(m_panel, &ServoPanel::labDoubleClicked, this, &PanelFeature::ServoDblClick);
    connect(m_panel, &ServoPanel::limitsRequested, this, &PanelFeature::MenuLimitsClick);
    connect(&link, &BoardLink::identityChanged, this, &PanelFeature::applyIdentity);
    // Relative lines reach the board as offsets from the recorded references.
    link.limits().setReferenceSource(
        [this](int channel) { return m_panel->Servocankao()[std::size_t(channel)]; });
    // The channels stop at the limits the board is held to, whoever changes them.
    link.limits().setChangeListener([this](int channel) { followLimits(channel); });
    link.gate().setSetupListener([this](int channel) { followSetup(channel); });
    // Brings the channels to the limits in force now; the listener set above looks after later
    // changes.
    for (int n = 1; n <= ServoPanel::kChannels; ++n)
        followLimits(n);
    addProfileMenu();

    link.addBranch(std::make_unique<ReferenceReadBranch>([this](const QString &rest) { m_host.DebugLog(rest); },
                                                         [this](const QString &rest) {
                                                             // The board keeps references with their trim.
                                                             const QString untrimmed = m_host.link().gate().untrim(rest);
                                                             // The hold has to cover both calls below: the
                                                             // references go in first, then the same text moves
                                                             // the channels, and neither step may go back to the
                                                             // board as live moves.
                                                             const auto quiet = m_host.link().applyQuietly();
                                                             SetReferPosition(untrimmed);
                                                             CmdtoServoPosition(untrimmed);
                                                         }));
    link.addBranch(std::make_unique<PositionsReadBranch>([this](const QString &text) {
        // The servos report the trimmed pulse; the panel and Add work without trim.
        m_host.link().positionsReported(text);
        // The link has already been given the text as reported; only the panel gets the untrimmed
        // one. Without this hold the positions just read would be sent back as moves.
        const auto quiet = m_host.link().applyQuietly();
        pwmtoServoPosition(m_host.link().gate().untrim(text));
    }));
}

PanelFeature::~PanelFeature() = default;

// Access to the time box comes as two callbacks. The panel's live frames read their time through
// the same reader, and the methods that apply a line or a reply test m_showTime first, so they
// also work before this has been called.
void PanelFeature::setTimeBox(std::function<QString()> read, std::function<void(const QString &)> show)
{
    m_readTime = std::move(read);
    m_showTime = std::move(show);
    m_panel->setTimeTextSource(m_readTime);
}

// Brings the panel to its stored state: picture, angle display, colours, layout, references and,
// last, the channel setups. SetReferPosition computes its differences from the pulses the channels
// hold at that moment, so its place in the order matters.
void PanelFeature::loadAtStart()
{
    Settings &settings = m_host.settings();
    const QString image = settings.value(Settings::kImageUrl);
    // The stored text "Null" stands for no picture, and a path whose file is gone is passed over.
    if (image != QLatin1StringView("Null") && QFile::exists(image))
        m_panel->loadBackground(image);

    applyAngleDisplay();
    for (int n = 1; n <= ServoPanel::kChannels; ++n) {
        TFServo *servo = m_panel->servo(n);
        const QString text = settings.file().value(Settings::colorKey(n));
        // An empty or unreadable entry leaves the channel's present colour; the parts are
        // recoloured in either case.
        if (const std::optional<TAlphaColor> color = ColorText::fromText(text); color && !text.isEmpty())
            servo->SetServoColor(*color);
        servo->updatePartColors();
    }
    m_panel->XMLtoServoXY(true, settings.value(Settings::kServoSet));
    SetReferPosition(settings.value(Settings::kReferPosition));
    // The setups go to the gate, not to the panel; the channels' names and tips follow through
    // followSetup.
    settings.loadSetups(m_host.link().gate());
}

// Copies the link's range for one channel to its slider. It runs for each channel at construction
// and again from the limits' change listener; a channel without a servo is skipped and emits
// nothing.
void PanelFeature::followLimits(int channel)
{
    TFServo *servo = m_panel->servo(channel);
    if (!servo)
        return;
    const PulseLimits::Range range = m_host.link().limits().range(channel);
    {
        // A new limit holds the shown pulse inside it but never moves the servo by itself.
        const auto quiet = m_host.link().applyQuietly();
        servo->setLimits(range.minimum, range.maximum);
    }
    // Emitted after the block above has ended, so receivers do not run under its hold.
    emit limitsChanged();
}

void PanelFeature::applyAngleDisplay()
{
    const HeldSettings &held = m_host.held();
    m_panel->setAngleDisplay(held.ServoAngle, held.ServoShowAngle);
}

// Shows a channel's setup as its name and a tip with up to two lines. The setup is read back from
// the gate, which makes the gate the one source for what the panel displays.
void PanelFeature::followSetup(int channel)
{
    TFServo *servo = m_panel->servo(channel);
    if (!servo)
        return;
    const ChannelSetup setup = m_host.link().gate().setup(channel);
    QStringList tips;
    // A trim of 12 is shown as "+12" and one of -5 as "-5"; zero adds no line, so a channel
    // without trim or speed limit gets an empty tip.
    if (setup.trim != 0)
        tips << m_host.LangString(QStringLiteral("Tmain.ChannelTrimmed")).arg(setup.trim > 0 ? QStringLiteral("+%1").arg(setup.trim) : QString::number(setup.trim));
    if (setup.speed > 0)
        tips << m_host.LangString(QStringLiteral("Tmain.ChannelSpeedLimited")).arg(setup.speed);
    servo->setSetupMarks(setup.name, tips.join(u'\n'));
    emit limitsChanged();
}

// Opens the setup frame with the gate's present values. The answer goes to the gate first and then
// to the settings.
void PanelFeature::MenuLimitsClick(int channel)
{
    MotionGate &gate = m_host.link().gate();
    ShowChannelSetupFrame(m_host.messageLayer(), channel, gate.setup(channel), gate.softStart(),
                          [this](const QString &key) { return m_host.LangString(key); },
                          [this, channel](const ChannelSetup &setup, int softStart) {
                              // The callback captures only this and the channel and fetches the
                              // gate anew, so it does not depend on the locals of MenuLimitsClick.
                              MotionGate &gate = m_host.link().gate();
                              gate.setSetup(channel, setup);
                              gate.setSoftStart(softStart);
                              Settings &settings = m_host.settings();
                              // The setup is read back from the gate, so the settings store what
                              // the gate holds rather than what the frame handed over.
                              bool written = settings.setChannelSetup(channel, gate.setup(channel));
                              // Soft start is shared by the channels, so it is written only when
                              // it differs, and not at all once the channel's own write has
                              // failed. One report then covers both writes.
                              if (written && settings.softStart() != gate.softStart())
                                  written = settings.setValue(Settings::kSoftStart, QString::number(gate.softStart()));
                              m_host.reportSettingsWrite(written);
                          });
}

// Adds the profile actions to the panel's menu. The object name doubles as the first text until
// SetLanguage passes over the menu's actions.
void PanelFeature::addProfileMenu()
{
    QMenu *menu = m_panel->panelMenu();
    menu->addSeparator();
    const auto add = [menu](const char *name) {
        QAction *a = menu->addAction(QString::fromLatin1(name));
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    connect(add("MenuProfileLoad"), &QAction::triggered, this, [this] { askProfilePath(false); });
    connect(add("MenuProfileSave"), &QAction::triggered, this, [this] { askProfilePath(true); });
    connect(add("MenuProfileRestore"), &QAction::triggered, this, &PanelFeature::restoreProfileBackup);
}

void PanelFeature::askProfilePath(bool save)
{
    // Window-modal and answered by signal: the window goes on drawing and receiving.
    auto *dialog = new QFileDialog(m_host.window(),
                                   m_host.LangString(save ? QStringLiteral("Tmain.ProfileSaveTitle")
                                                          : QStringLiteral("Tmain.ProfileLoadTitle")),
                                   m_host.settings().lastFolder());
    dialog->setObjectName(save ? QStringLiteral("ProfileSaveDialog") : QStringLiteral("ProfileLoadDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setNameFilters({m_host.LangString(QStringLiteral("Tmain.FilterProfiles")) + QStringLiteral(" (*.ini)")});
    dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog->setDefaultSuffix(QStringLiteral("ini"));
    connect(dialog, &QFileDialog::fileSelected, this, [this, save](const QString &path) {
        // The folder is remembered before the profile is handled, so it is kept even when loading
        // or saving then fails. A cancelled dialog emits no fileSelected and changes nothing.
        m_host.reportSettingsWrite(m_host.settings().setLastFolderOf(path));
        if (save)
            saveProfile(path);
        else
            loadProfile(path);
    });
    dialog->open();
}

// The backup lies beside the settings file under one fixed name, so each new backup replaces the
// one before.
QString PanelFeature::profileBackupPath() const
{
    return QFileInfo(m_host.settings().file().path()).dir().filePath(RobotProfile::kBackupName);
}

void PanelFeature::saveProfile(const QString &path)
{
    QString error;
    if (RobotProfile::fromSettings(m_host.settings()).save(path, &error))
        m_host.ShowTaost(m_host.LangString(QStringLiteral("Tmain.ProfileSaved")).arg(QFileInfo(path).fileName()), 3);
    else
        m_host.ShowTaost(m_host.LangString(QStringLiteral("Tmain.ProfileNotSaved")).arg(path, error), 5);
}

// Reads the whole profile before anything is changed: an unreadable file ends in a toast and
// false, with the settings as they were.
bool PanelFeature::loadProfile(const QString &path)
{
    QString error;
    const std::optional<RobotProfile> profile = RobotProfile::load(path, &error);
    if (!profile) {
        m_host.ShowTaost(m_host.LangString(QStringLiteral("Tmain.ProfileNotLoaded")).arg(path, error), 5);
        return false;
    }
    return takeProfile(*profile, QFileInfo(path).fileName());
}

// Loads the backup like any other profile. It is in memory before takeProfile overwrites the same
// file with the present settings, so a second restore brings back the state from before the first.
bool PanelFeature::restoreProfileBackup()
{
    const QString path = profileBackupPath();
    if (!QFileInfo::exists(path)) {
        m_host.ShowTaost(m_host.LangString(QStringLiteral("Tmain.ProfileNoBackup")), 3);
        return false;
    }
    return loadProfile(path);
}

bool PanelFeature::takeProfile(const RobotProfile &profile, const QString &shownName)
{
    Settings &settings = m_host.settings();
    const QString backup = profileBackupPath();
    QString error;
    // Without a backup the step could not be undone: nothing changes then.
    const RobotProfile before = RobotProfile::fromSettings(settings);
    if (!before.save(backup, &error)) {
        m_host.ShowTaost(m_host.LangString(QStringLiteral("Tmain.ProfileNotSaved")).arg(backup, error), 5);
        return false;
    }
    const bool written = profile.applyTo(settings);
    m_host.reportSettingsWrite(written);
    // After a failed write the gate keeps the setups it has, and the backup saved above stays on
    // disk.
    if (!written)
        return false;
    // Writing the settings does not reach the gate by itself; it has to load the new setups before
    // they take effect.
    settings.loadSetups(m_host.link().gate());
    m_host.ShowTaost(m_host.LangString(QStringLiteral("Tmain.ProfileLoaded")).arg(shownName, backup), 5);
    return true;
}

void PanelFeature::SetLanguage(const LanguagePass &pass)
{
    pass.applyToMenu(m_panel->panelMenu()->actions());
    // The window's pass has worded the panel's and the channels' parts built so far; the
    // rest take it when they are built.
    m_panel->setLanguage(pass);
    for (int n = 1; n <= ServoPanel::kChannels; ++n) {
        if (TFServo *servo = m_panel->servo(n))
            servo->setLanguage(pass);
    }
    // Comes after the wording, so that the fit sees the new button texts.
    m_panel->fitButtons();
    m_panel->setPictureDialogTexts(m_host.LangString(QStringLiteral("Tmain.OpenDialogchoseimg.Title")),
                                   m_host.LangString(QStringLiteral("Tmain.FilterPictures")));
}

// Only collects key and text pairs for the caller to store. References are taken from hidden
// channels too, unlike in shownReferences.
void PanelFeature::saveAtShutdown(Values &values)
{
    QString references;
    for (int n = 1; n <= ServoPanel::kChannels; ++n)
        references += Protocol::servoGroup(n, m_panel->servo(n)->GetServoCK());
    values.append({Settings::kServoSet, m_panel->ServoXYtoString()});
    values.append({Settings::kReferPosition, references});
    for (int n = 1; n <= ServoPanel::kChannels; ++n)
        values.append({Settings::colorKey(n), ColorText::toText(m_panel->servo(n)->GetServoColor())});
}

// Takes a snapshot of the channels as plain values. Changing the pose does not move the panel; a
// caller has to write the pulses back, as CmdtoServoPosition does for the channels in its result.
PanelPose PanelFeature::panelPose() const
{
    PanelPose pose;
    for (int n = 1; n <= PanelPose::kChannels; ++n) {
        const TFServo *servo = m_panel->servo(n);
        ChannelPose &c = pose.ch[n];
        c.shown = m_panel->channelShown(n);
        c.P = servo->GetServoDQ();
        c.R = servo->GetServoCK();
        c.minimum = int(servo->values().Editbarnum().minimum());
        c.maximum = int(servo->values().Editbarnum().maximum());
    }
    return pose;
}

// Applies a servo line to the panel. With a reference of 1500, #1P+20T1000 moves channel 1 to 1520
// if its range allows that. Nothing is held back here, so callers take applyQuietly first when the
// changes must not go out as moves.
void PanelFeature::CmdtoServoPosition(const QString &temp)
{
    PanelPose pose = panelPose();
    const CommandLines::ApplyResult result = CommandLines::CmdtoServoPosition(temp, pose, m_panel->Servocankao());
    if (result.time && m_showTime)
        m_showTime(*result.time);
    for (int n : result.channels)
        m_panel->servo(n)->SetServoDQ(pose.ch[n].P);
}

// Shows a line on the panel and sends it. While the link is streaming the panel stays where it is,
// because the line will not reach the servos.
void PanelFeature::applyAndSend(const QString &line)
{
    BoardLink &link = m_host.link();
    if (link.streaming()) {
        link.sendLive(line); // says why it is held back
        return;
    }
    {
        // Keeps the channels' changes from going out as single moves beside the line itself. The
        // hold ends with this block, before SendData.
        const auto quiet = link.applyQuietly();
        CmdtoServoPosition(line);
    }
    link.SendData(Protocol::endLine(line));
}

void PanelFeature::showPose(const QList<std::pair<int, int>> &pulses, bool send)
{
    QList<int> channels;
    {
        const auto quiet = m_host.link().applyQuietly();
        for (const auto &[channel, pulse] : pulses) {
            // A number without a servo is passed over, so channels ends up with only those that
            // took a pulse.
            if (TFServo *servo = m_panel->servo(channel)) {
                servo->SetServoDQ(pulse);
                channels.append(channel);
            }
        }
    }
    // The hold must be gone by now: LiveSend::PoseChang emits nothing while donotsend is set.
    if (send)
        m_panel->sendPose(channels);
}

// Takes recorded references from a stored or received text; channels the text does not name keep
// theirs.
void PanelFeature::SetReferPosition(const QString &temp)
{
    for (const ReferenceString::Entry &e : ReferenceString::parse(temp)) {
        TFServo *servo = m_panel->servo(e.channel);
        // An entry of 2600 is held to 2500; with GetServoDQ at 2400, SetServoXD then gets -100.
        servo->SetServoCK(std::clamp(e.pulse, 500, 2500));
        servo->SetServoXD(servo->GetServoDQ() - servo->GetServoCK());
        // Read back from the servo so that both agree; relative lines take their offsets from this
        // array.
        m_panel->Servocankao()[e.channel] = servo->GetServoCK();
    }
}

// Follows the same path as CmdtoServoPosition for a position reply: PwmRead changes a copied pose,
// and only the channels it reports are written back. The caller holds live sending.
void PanelFeature::pwmtoServoPosition(const QString &temp)
{
    PanelPose pose = panelPose();
    const PwmRead::Result result = PwmRead::pwmtoServoPosition(temp, pose);
    if (result.time && m_showTime)
        m_showTime(*result.time);
    for (int n : result.channels)
        m_panel->servo(n)->SetServoDQ(pose.ch[n].P);
}

// Builds the groups in ascending channel order and leaves hidden channels out, so the store and
// return commands do not touch those.
QString PanelFeature::shownReferences() const
{
    QString references;
    for (int n = 1; n <= ServoPanel::kChannels; ++n) {
        if (m_panel->channelShown(n))
            references += Protocol::servoGroup(n, m_panel->servo(n)->GetServoCK());
    }
    return references;
}

// Only asks. The answer arrives later through ReferenceReadBranch, which sets the references and
// moves the panel.
void PanelFeature::MenuReadCKClick()
{
    m_host.link().SendData(Protocol::referenceRead());
}

// Makes the present pulses the new references: a shown channel at 1620 gets the reference 1620 and
// a difference of 0. Hidden channels are left alone.
void PanelFeature::MenuItem8Click()
{
    {
        const auto quiet = m_host.link().applyQuietly();
        for (int n = 1; n <= ServoPanel::kChannels; ++n) {
            if (!m_panel->channelShown(n))
                continue;
            TFServo *servo = m_panel->servo(n);
            servo->SetServoCK(servo->GetServoDQ());
            servo->SetServoXD(0);
        }
    }
    // Built after the loop so that it carries the new references; the same text goes to the
    // settings and to the board, and the board gets it even if the settings could not be written.
    const QString references = shownReferences();
    m_host.reportSettingsWrite(m_host.settings().setValue(Settings::kReferPosition, references));
    m_host.link().SendData(Protocol::referenceStore(references));
}

// Returns the shown channels to their references. The panel moves quietly and the board gets one
// command for them together instead of a move for each channel.
void PanelFeature::MenuItem9Click()
{
    const QString references = shownReferences();
    {
        const auto quiet = m_host.link().applyQuietly();
        CmdtoServoPosition(references);
    }
    m_host.link().SendData(Protocol::referenceReturn(references));
}

// The reply comes back through PositionsReadBranch, which does the moving of the panel.
void PanelFeature::btnreadpwmClick()
{
    m_host.link().SendData(Protocol::positionsReadAll());
}

void PanelFeature::btnslClick()
{
    m_host.link().SendData(Protocol::unlockAll());
}

void PanelFeature::btnstopClick()
{
    // Without a link the link's own toast says so.
    if (m_host.link().emergencyStop())
        m_host.ShowTaost(m_host.LangString(QStringLiteral("Tmain.AllStopped")), 2);
}

// Asks for one channel's position, but not in move mode, nor on a board whose identity lacks
// isuartboard.
void PanelFeature::EditbarnumRead(int channel)
{
    if (m_host.link().identity().isuartboard && !m_panel->isMoveMode())
        m_host.link().SendData(Protocol::positionRead(channel));
}

// Move mode decides what a double click means: inside it the channel's number is sent as a servo
// id, outside it the channel is unlocked.
void PanelFeature::ServoDblClick(int channel)
{
    if (!m_host.link().identity().isuartboard)
        return;
    if (m_panel->isMoveMode())
        m_host.link().SendData(Protocol::setServoId(channel));
    else
        m_host.link().SendData(Protocol::unlock(channel));
}

// Keeps the panel's bus servo buttons in step with the same flag that the double-click handlers
// test.
void PanelFeature::applyIdentity(const BoardIdentity &id)
{
    m_panel->setBusServoButtons(id.isuartboard);
}
