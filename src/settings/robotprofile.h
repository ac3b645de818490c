#pragma once

#include "link/motiongate.h"

#include <QByteArray>
#include <QString>

#include <optional>

class Settings;

// What makes one copy of a robot different from another: the setup of every channel
// (limits, trim, speed limit, name) and the timeline's mirror pairs. Kept in a profile
// file, an INI text in UTF-8:
//
//   [Profile]
//   MirrorPairs=1-20:invert,8-14:swap
//   Servo1.Limits=800-2200
//   Servo1.Trim=40
//   Servo1.Speed=900
//   Servo1.Name=L knee
//
// with the same keys and forms as config.ini. A channel the file does not name gets the
// default setup; a file without MirrorPairs leaves the mirror pairs as they are.
class RobotProfile
{
public:
    static constexpr QLatin1StringView kSection{"Profile"};
    static constexpr QLatin1StringView kMirrorPairsKey{"MirrorPairs"};
    // The previous setup is kept here, in the settings folder, whenever a profile loads.
    static constexpr QLatin1StringView kBackupName{"profile-backup.ini"};
    // Far above any real profile; a larger file is not a profile.
    static constexpr qint64 kMaxBytes = 256 * 1024;

    MotionGate::Setups setups{};
    std::optional<QString> mirrorPairs;

    bool operator==(const RobotProfile &) const = default;

    // The profile config.ini holds now.
    static RobotProfile fromSettings(const Settings &settings);
    // Writes every key of the profile to config.ini in one replacement of the file.
    bool applyTo(Settings &settings) const;

    QByteArray toText() const;
    // A text without the "[Profile]" section, with binary bytes, or with a channel value
    // that cannot be read is refused with a reason.
    static std::optional<RobotProfile> fromText(const QByteArray &text, QString *error);

    // Written atomically; false with the system's reason.
    bool save(const QString &path, QString *error) const;
    static std::optional<RobotProfile> load(const QString &path, QString *error);
};
