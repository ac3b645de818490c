/*
 * Turns clicks on the board's settings into link commands, and the board's answers into stored
 * values, notices and signals. The constructor builds the reply branches and takeBranches hands
 * them to the receiving side; their callbacks capture this controller, so it has to outlive them.
 * The confirmed commands run in two halves: a click sends the command and arms the m_confirm
 * watchdog, then the branch that recognises the answer disarms it and reports success. Values live
 * both in the host's held settings and in its written file, and the handlers differ in which of
 * the two they update at the click and which at the reply.
 */
#include "boardsettingscontroller.h"

#include "settings/settings.h"
#include "baudreplybranch.h"
#include "boardsnapshot.h"
#include "commandtext.h"
#include "keyeventbranch.h"
#include "mpuformat.h"
#include "mpureadingbranch.h"
#include "settingsreadbranch.h"
#include "link/markerbranch.h"

#include <QDir>

namespace {
Notice toast(const char *key, int seconds = 2)
{
    return Notice{QString::fromLatin1(key), {}, seconds};
}
} // namespace

BoardSettingsController::BoardSettingsController(Host host, QObject *parent)
    : QObject(parent), m_host(std::move(host))
{
    SettingsReadBranch::Hooks read;
    read.completed = [this](const QStringList &entries) { snapshotCompleted(entries); };
    read.noSettings = [this] { notify(toast("TsvFormOptions.ReadSetNoSettings", 3)); };
    read.timedOut = [this] { notify(toast("TsvFormOptions.ReadSetTimeOut", 3)); };
    read.tooLong = [this] { notify(toast("TsvFormOptions.ReadSetTooLong", 3)); };
    read.nowMs = m_host.nowMs;
    // Passed as a function rather than a number, so the wait is worked out when the branch asks
    // and follows whatever the host returns then.
    read.silenceMs = [this] { return qint64(waits().settingsRead.count()); };
    connect(&m_confirm, &ReplyWatchdog::expired, this, [this](ReplyWatchdog::Cause cause) {
        // A lost link says so itself.
        if (cause == ReplyWatchdog::Cause::Silence)
            notify(toast("Tmain.NoReply", 3));
    });
    auto readBranch = std::make_unique<SettingsReadBranch>(std::move(read));
    // The plain pointer has to be taken before the move, which leaves readBranch null. It stays
    // good after takeBranches too, since only ownership moves and not the object, but it lasts no
    // longer than the branch does.
    m_read = readBranch.get();
    m_branches.push_back(std::move(readBranch));

    // The gate looks at m_optionsOpen at the time of the call, because setDialogGates fills it in
    // after construction. Until then it answers false and baud replies are passed over.
    m_branches.push_back(std::make_unique<BaudReplyBranch>(
        [this] { return m_optionsOpen && m_optionsOpen(); },
        [this](int uart, const QString &rateText) { baudReplied(uart, rateText); }));
    m_branches.push_back(
        std::make_unique<MarkerBranch>(DispatchStep::Ps2Stored, Protocol::kPs2Stored, [this] {
            m_confirm.disarm();
            // The second toast takes the first one's place, as the board's own tool does.
            notify(toast("Tmain.PS2SetOK"));
            notify(toast("Tmain.SetOK"));
        }));
    m_branches.push_back(
        std::make_unique<KeyEventBranch>([this](const QString &keyText) { emit ps2KeyEvent(keyText); }));
    // The buzzer's state reaches the file only here, once the board has answered, while
    // CheckBoxFMQClick has already changed the value in memory. If the write fails, its notice
    // takes the place of the success toast.
    m_branches.push_back(
        std::make_unique<MarkerBranch>(DispatchStep::BuzzerOff, Protocol::kBuzzerOff, [this] {
            m_confirm.disarm();
            const auto failed = m_host.settings.write({{Settings::kFMQ, QStringLiteral("0")}});
            notify(failed ? *failed : toast("Tmain.FMQDISABLE"));
        }));
    m_branches.push_back(std::make_unique<MarkerBranch>(DispatchStep::BuzzerOn, Protocol::kBuzzerOn, [this] {
        m_confirm.disarm();
        const auto failed = m_host.settings.write({{Settings::kFMQ, QStringLiteral("1")}});
        notify(failed ? *failed : toast("Tmain.FMQENABLE"));
    }));
    m_branches.push_back(std::make_unique<MarkerBranch>(DispatchStep::NrfStored, Protocol::kNrfStored,
                                                        [this] {
                                                            m_confirm.disarm();
                                                            notify(toast("Tmain.Nrf24L01OK"));
                                                        }));
    m_branches.push_back(std::make_unique<MarkerBranch>(DispatchStep::MpuStored, Protocol::kMpuStored,
                                                        [this] {
                                                            m_confirm.disarm();
                                                            notify(toast("Tmain.MPU6050OK"));
                                                        }));
    m_branches.push_back(std::make_unique<MpuReadingBranch>(
        [this] { return m_mpuOpen && m_mpuOpen(); },
        [this](const QString &pitch, const QString &roll, const QString &yaw) {
            emit mpuReading(pitch, roll, yaw);
        }));
}

BoardSettingsController::~BoardSettingsController() = default;

std::vector<std::unique_ptr<ReplyBranch>> BoardSettingsController::takeBranches()
{
    // Leaves m_branches empty, so a second call returns no branches instead of null pointers.
    return std::exchange(m_branches, {});
}

void BoardSettingsController::setDialogGates(std::function<bool()> optionsOpen, std::function<bool()> mpuOpen)
{
    m_optionsOpen = std::move(optionsOpen);
    m_mpuOpen = std::move(mpuOpen);
}

void BoardSettingsController::send(const QString &command) const
{
    if (m_host.send)
        m_host.send(command);
}

ReplyWaits BoardSettingsController::waits() const
{
    return m_host.waits ? m_host.waits() : ReplyWaits{};
}

void BoardSettingsController::awaitConfirmation()
{
    // A host without a connected callback counts as connected. With the link down the watchdog is
    // not armed, so no "no reply" notice follows a command that could not be answered.
    if (!m_host.connected || m_host.connected())
        m_confirm.arm(waits().confirmation);
}

void BoardSettingsController::notify(const Notice &notice) const
{
    if (m_host.notify)
        m_host.notify(notice);
}

// Lets the result of a settings write be passed straight in: an empty optional means success and
// shows nothing.
void BoardSettingsController::notify(const std::optional<Notice> &notice) const
{
    if (notice)
        notify(*notice);
}

// Settings snapshot

void BoardSettingsController::btnreadallsetClick()
{
    // Without a link nothing would answer: the read is not left pending.
    if (m_host.linkIsOpen && !m_host.linkIsOpen())
        return;
    // The branch is started before the command goes out, so that it is already collecting when the
    // first bytes of the answer arrive.
    if (m_host.receive)
        m_read->start(*m_host.receive);
    send(Protocol::ReadSettings());
}

bool BoardSettingsController::readPending() const
{
    return m_host.receive && m_host.receive->readsetbtn;
}

// Runs when the read branch has the whole list. Each step goes ahead even if an earlier one
// failed, and the first problem met is the one shown: set.ini, then the settings write, then
// refused values.
void BoardSettingsController::snapshotCompleted(const QStringList &entries)
{
    const QByteArray setIni = BoardSnapshot::setIniBytes(entries);
    QString error;
    std::optional<Notice> problem;
    if (!BoardSnapshot::writeSetIni(m_host.settingsFolder, setIni, &error))
        problem = Notice{QStringLiteral("Tmain.SettingsWriteFailed"),
                         {QDir(m_host.settingsFolder).filePath(BoardSnapshot::kFileName), error},
                         3};

    // Applied from the very bytes set.ini got, so a failed write cannot bring back an
    // older snapshot.
    const BoardSnapshot::Applied applied = BoardSnapshot::ApplyBoardSettings(setIni);
    BoardSnapshot::hold(applied.values, m_host.settings.held());
    // The write sits in the initialiser, so it runs whether or not there is a problem already;
    // only its notice is dropped in that case.
    if (const auto failed = m_host.settings.write(applied.values); failed && !problem)
        problem = failed;
    if (!applied.refused.isEmpty() && !problem)
        problem = Notice{QStringLiteral("TsvFormOptions.BoardValueUnsafe"),
                         {applied.refused.join(QStringLiteral(", "))},
                         3};
    emit boardValuesApplied(applied.values);
    // One toast shows at a time: a problem rather than "Read complete".
    notify(problem ? *problem : toast("Tmain.ReadSetOK"));
}

// Options dialog

OptionsRules::OptionsView BoardSettingsController::optionsAtOpening() const
{
    const BoardIdentity id = m_host.identity ? m_host.identity() : BoardIdentity{};
    OptionsRules::OptionsView view = OptionsRules::atOpening(m_host.settings.held(), id.boardtype, id.firmwareversion);
    view.servoMode = OptionsRules::servoMode(m_host.settings.value(Settings::kServoMode));
    return view;
}

void BoardSettingsController::baudClick(int uart, const QString &rate)
{
    // UARTs are numbered from 1 and the list from 0, so UART 1 is entry 0. Only memory changes
    // here; baudReplied writes the file once the board confirms.
    SettingsAccess::set(m_host.settings.held().uartBauds, Settings::uartBaudKeys(), uart - 1, rate);
    send(Protocol::SetBaud(uart, rate));
    awaitConfirmation();
}

void BoardSettingsController::baudReplied(int uart, const QString &rateText)
{
    const QString key = Settings::uartBaudKeys().value(uart - 1);
    // The rate is text received over the link, so it is checked before it can reach the file. A
    // refused one returns before the watchdog is disarmed, the signal emitted or anything written.
    if (!CommandText::isSendable(rateText)) {
        notify(Notice{QStringLiteral("TsvFormOptions.BoardValueUnsafe"), {key}, 3});
        return;
    }
    m_confirm.disarm();
    emit baudConfirmed(uart, rateText);
    // config.ini only: the value in memory is the one the user clicked.
    const auto failed = m_host.settings.write({{key, rateText}});
    notify(failed ? *failed : toast("Tmain.SetOK"));
}

void BoardSettingsController::servoModeClick(int degrees)
{
    const QString command = Protocol::ServoMode(degrees);
    // The board never reports the mode: the dialog shows the one last sent. Without a
    // link nothing is sent (and the toast says so), so nothing is stored either.
    if (command.isEmpty() || (m_host.linkIsOpen && !m_host.linkIsOpen()))
        return;
    send(command);
    // No confirmation is awaited, and a toast appears only if the write fails.
    notify(m_host.settings.write({{Settings::kServoMode, QString::number(degrees)}}));
}

void BoardSettingsController::resetallservoClick()
{
    send(Protocol::ServoFactoryReset());
}

void BoardSettingsController::usbToUartClick(int uart)
{
    send(Protocol::UsbToUart(uart));
}

void BoardSettingsController::CheckBoxFMQClick(bool ticked)
{
    // The box is inverted: ticking it stores FMQ as false and sends Buzzer(false), clearing it
    // does the opposite.
    m_host.settings.held().FMQ = !ticked;
    send(Protocol::Buzzer(!ticked));
    awaitConfirmation();
}

OptionsRules::Box BoardSettingsController::optionsClosing(const OptionsRules::HostOptions &options)
{
    // Checked before anything is stored, so a refusal leaves memory and file as they were, and the
    // returned box tells the caller which entry to go back to.
    if (const auto refusal = OptionsRules::check(options)) {
        notify(refusal->notice);
        return refusal->box;
    }
    HeldSettings &held = m_host.settings.held();
    // Has to come before the write, because closingValues builds its list from the held settings.
    // A failed write is reported but still returns Box::None.
    OptionsRules::hold(options, held);
    notify(m_host.settings.write(OptionsRules::closingValues(held)));
    emit hostOptionsStored();
    return OptionsRules::Box::None;
}

// Key maps

QStringList BoardSettingsController::ps2Commands() const
{
    return SettingsAccess::full(m_host.settings.held().ps2, Settings::ps2Keys());
}

QStringList BoardSettingsController::nrfCommands() const
{
    return SettingsAccess::full(m_host.settings.held().nrf, Settings::nrfKeys());
}

// Shared by the PS2 and NRF dialogs, which differ in the held list, the keys, the notice and the
// command builder passed in. Returns the index of the first text that cannot be sent, or -1 once
// the map has been stored and sent.
int BoardSettingsController::storeKeyMap(QStringList HeldSettings::*held, const QStringList &keys,
                                         const QStringList &texts, const QString &unsafeKey,
                                         QString (*command)(const QStringList &))
{
    // Brings the list to exactly one command per key: with 4 keys, 6 texts lose the last two and 3
    // texts gain one empty command. The indexing by key below relies on this.
    QStringList commands = texts.mid(0, keys.size());
    while (commands.size() < keys.size())
        commands << QString();
    // One bad text refuses the whole map before memory, file or board is touched, so the three do
    // not end up with parts of different maps.
    if (const int bad = CommandText::firstUnsendable(commands); bad >= 0) {
        notify(Notice{unsafeKey, {keys.at(bad)}, 3});
        return bad;
    }
    SettingsAccess::Values values;
    for (qsizetype i = 0; i < keys.size(); ++i)
        values.append({keys.at(i), commands.at(i)});
    m_host.settings.held().*held = commands;
    // A failed write does not stop the command: the board still gets the map, memory keeps it, and
    // the failure is shown last.
    const auto failed = m_host.settings.write(values);
    send(command(commands));
    awaitConfirmation();
    notify(failed);
    return -1;
}

int BoardSettingsController::ps2btnokClick(const QStringList &texts)
{
    return storeKeyMap(&HeldSettings::ps2, Settings::ps2Keys(), texts,
                       QStringLiteral("TsvFormPs2.CommandUnsafe"), &Protocol::Ps2KeyMap);
}

int BoardSettingsController::Button8Click(const QStringList &texts)
{
    return storeKeyMap(&HeldSettings::nrf, Settings::nrfKeys(), texts,
                       QStringLiteral("TsvFormNrf24.CommandUnsafe"), &Protocol::NrfKeyMap);
}

// Fall sensor

BoardSettingsController::Posture BoardSettingsController::storedPosture() const
{
    const HeldSettings &held = m_host.settings.held();
    return {held.pitch, held.roll, held.tolerance};
}

void BoardSettingsController::CheckBoxshowmpuChange(bool ticked)
{
    send(Protocol::MpuReadings(ticked));
}

void BoardSettingsController::mpuClosing()
{
    // Sent without looking at the tick box, so closing the dialog asks the board to stop its
    // readings even if they were never switched on.
    send(Protocol::MpuReadings(false));
}

// False means the command text was refused and nothing changed. True means the settings were sent,
// even when writing them to the file failed.
bool BoardSettingsController::Button7Click(int pitch, int roll, int tolerance, const QString &command)
{
    if (!CommandText::isSendable(command)) {
        notify(toast("TsvFormMPU6050.CommandUnsafe", 3));
        return false;
    }
    HeldSettings &held = m_host.settings.held();
    // Memory and file get the plain numbers, while the board gets the same three passed through
    // MpuFormat. The command text is only sent, not kept here.
    held.pitch = QString::number(pitch);
    held.roll = QString::number(roll);
    held.tolerance = QString::number(tolerance);
    const auto failed = m_host.settings.write({{Settings::k3dofPitch, held.pitch},
                                               {Settings::k3dofRoll, held.roll},
                                               {Settings::k3dofWu, held.tolerance}});
    send(Protocol::MpuSettings(MpuFormat::angleField(pitch), MpuFormat::angleField(roll),
                               MpuFormat::toleranceField(tolerance), command));
    awaitConfirmation();
    notify(failed);
    return true;
}
