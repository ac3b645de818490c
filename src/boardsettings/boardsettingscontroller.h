#pragma once

#include "link/protocol.h"
#include "link/replybranch.h"
#include "link/replywaits.h"
#include "link/replywatchdog.h"
#include "notice.h"
#include "optionsrules.h"
#include "settingsaccess.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class SettingsReadBranch;

// The board settings without any widget: the settings snapshot, what the options, PS2,
// fall-sensor and NRF24 dialogs send and store, and the board's replies to them. The
// dialogs hand their input here; the window registers the reply branches and shows
// the notices.
class BoardSettingsController final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BoardSettingsController)

public:
    // What the controller needs from the window.
    struct Host
    {
        std::function<void(const QString &command)> send; // SendData; says so itself without a link
        std::function<bool()> linkIsOpen;                 // LinkIsOpen; likewise
        std::function<void(const Notice &)> notify;       // a toast
        std::function<BoardIdentity()> identity;          // the last identity reply
        SettingsAccess settings;
        QString settingsFolder;          // where set.ini goes, beside config.ini
        ReceiveState *receive = nullptr; // the dispatcher's state: the pending settings read
        std::function<qint64()> nowMs;   // the read's clock; steady_clock if unset
        std::function<bool()> connected; // whether a link is open, asked quietly
        std::function<ReplyWaits()> waits; // how long the board may take; the defaults if unset
    };

    explicit BoardSettingsController(Host host, QObject *parent = nullptr);
    ~BoardSettingsController() override;

    // The reply branches for the dispatcher (settings read, baud, PS2 stored and key
    // event, buzzer off and on, NRF24 stored, fall sensor stored and reading). Once.
    std::vector<std::unique_ptr<ReplyBranch>> takeBranches();
    // The baud replies count only while the options dialog is open, the readings only
    // while the fall-sensor dialog is.
    void setDialogGates(std::function<bool()> optionsOpen, std::function<bool()> mpuOpen);

    // Settings snapshot. Start: "#FRead-conf", a read pending until its closing line or
    // the silence time-out. Nothing is pending without a link.
    void btnreadallsetClick();
    bool readPending() const;

    // The wait for the board's confirmation of a setting, for the link to feed.
    ReplyWatchdog &confirmationWatch() { return m_confirm; }

    // Options dialog.
    OptionsRules::OptionsView optionsAtOpening() const;
    void baudClick(int uart, const QString &rate);
    // Sends the mode and stores it for the dialog's next opening.
    void servoModeClick(int degrees);
    void resetallservoClick();
    void usbToUartClick(int uart);
    void CheckBoxFMQClick(bool ticked);
    // The close: a refused value leaves everything unsaved and names its box (the
    // notice has gone out); otherwise the host options and the four rates are stored.
    OptionsRules::Box optionsClosing(const OptionsRules::HostOptions &options);

    // PS2 and NRF24 key maps: the twelve commands held now, in key order.
    QStringList ps2Commands() const;
    QStringList nrfCommands() const;
    // OK: stores the twelve texts and sends the map. A text that cannot be sent stops
    // it all; its index comes back (the notice has gone out), otherwise -1.
    int ps2btnokClick(const QStringList &texts);
    int Button8Click(const QStringList &texts);

    // Fall sensor.
    struct Posture
    {
        QString pitch, roll, tolerance; // 3DOF_Pitch, 3DOF_Roll, 3DOF_wu
    };
    Posture storedPosture() const;
    void CheckBoxshowmpuChange(bool ticked);
    // The first stop of a close; clearing the check box then sends the second.
    void mpuClosing();
    // "Set up": the live pitch and roll and the tolerance become the stored posture and
    // go to the board with the command. False, after the notice, when the command
    // cannot be sent: then nothing is stored.
    bool Button7Click(int pitch, int roll, int tolerance, const QString &command);

signals:
    // A baud reply while the options dialog is open: its group ticks the rate that
    // occurs in rateText, if any.
    void baudConfirmed(int uart, const QString &rateText);
    // A snapshot was applied: settings key -> value, for an open options dialog.
    void boardValuesApplied(const QList<QPair<QString, QString>> &values);
    // The text for the status bar's key label, e.g. "13D".
    void ps2KeyEvent(const QString &keyText);
    void mpuReading(const QString &pitch, const QString &roll, const QString &yaw);
    // The options dialog closed with its host options held and stored (angle display).
    void hostOptionsStored();

private:
    void send(const QString &command) const;
    void notify(const Notice &notice) const;
    void notify(const std::optional<Notice> &notice) const;
    void snapshotCompleted(const QStringList &entries);
    void baudReplied(int uart, const QString &rateText);
    ReplyWaits waits() const;
    // A setting went out: its confirmation is awaited for a bounded time.
    void awaitConfirmation();
    int storeKeyMap(QStringList HeldSettings::*held, const QStringList &keys, const QStringList &texts,
                    const QString &unsafeKey, QString (*command)(const QStringList &));

    Host m_host;
    std::function<bool()> m_optionsOpen;
    std::function<bool()> m_mpuOpen;
    SettingsReadBranch *m_read = nullptr; // owned by m_branches, then by the dispatcher
    std::vector<std::unique_ptr<ReplyBranch>> m_branches;
    ReplyWatchdog m_confirm;
};
