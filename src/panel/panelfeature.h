#pragma once

#include "panel/panelpose.h"
#include "link/pulselimits.h"
#include "ui/feature.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class FeatureHost;
class RobotProfile;
class ServoPanel;
struct BoardIdentity;

// The servo panel's handlers: live sending, the reference positions, read-back and
// the bus servos' own commands, and the panel's part of config.ini.
class PanelFeature final : public QObject, public Feature
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PanelFeature)

public:
    explicit PanelFeature(FeatureHost &host, QObject *parent = nullptr);
    ~PanelFeature() override;

    ServoPanel *panel() const { return m_panel; }

    // The command bar's time box: read for master-slider frames, written by lines
    // that carry a time.
    void setTimeBox(std::function<QString()> read, std::function<void(const QString &)> show);

    // Start-up: picture, angle display, colours, layout and references from config.ini.
    void loadAtStart();
    // Angles or pulses on every channel, as the held settings say; at once, also
    // when the options dialog has just changed them.
    void applyAngleDisplay();
    void SetLanguage(const LanguagePass &pass) override;
    void saveAtShutdown(Values &values) override;

    PanelPose panelPose() const;
    // Moves the panel to a line's pose; the caller holds live sending back.
    void CmdtoServoPosition(const QString &temp);
    // A list row or a played row: the panel takes it quietly, then the line goes to
    // the board as it stands. Held back, with a toast, while a transfer streams.
    void applyAndSend(const QString &line);
    // Shows a pose of (channel, pulse) pairs without sending; with send, those channels
    // then go out through live sending, throttled and held in their limits like
    // slider moves.
    void showPose(const QList<std::pair<int, int>> &pulses, bool send);
    void SetReferPosition(const QString &temp);
    void pwmtoServoPosition(const QString &temp);

    void MenuReadCKClick();
    void MenuItem8Click();
    void MenuItem9Click();
    void btnreadpwmClick();
    void btnslClick();
    // The emergency stop (the STOP button, F12 or Pause): playback and transfers end,
    // every servo stops, and a toast says so.
    void btnstopClick();
    void EditbarnumRead(int channel);
    void ServoDblClick(int channel);
    // Opens the channel's setup (limits, trim, speed, name, soft start); what OK gives
    // holds from the next send on and is kept in config.ini.
    void MenuLimitsClick(int channel);

    // Robot profiles: saves the channel setups and mirror pairs to a file the user
    // picks; loads one (keeping the setup before it as the backup profile); and puts the
    // backup back, which keeps the setup it replaces as the backup in turn.
    void saveProfile(const QString &path);
    bool loadProfile(const QString &path);
    bool restoreProfileBackup();
    QString profileBackupPath() const;

signals:
    // Some channel's setup changed.
    void limitsChanged();

private:
    void applyIdentity(const BoardIdentity &id);
    // The channel takes its range from the link's limits.
    void followLimits(int channel);
    // The channel shows its name and a mark for its trim or speed limit.
    void followSetup(int channel);
    // The profile menu entries, at the end of the panel's menu.
    void addProfileMenu();
    void askProfilePath(bool save);
    // Config.ini takes the profile after the current setup went to the backup.
    bool takeProfile(const RobotProfile &profile, const QString &shownName);
    // The "#" n "P" r string of every shown channel's reference.
    QString shownReferences() const;

    FeatureHost &m_host;
    ServoPanel *m_panel = nullptr;
    std::function<QString()> m_readTime;
    std::function<void(const QString &)> m_showTime;
};
