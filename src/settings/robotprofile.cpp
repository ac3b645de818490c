/*
 * Moves a robot's channel setups and mirror pairs between config.ini and a separate INI text.
 * fromSettings and applyTo work on the config.ini side, toText and fromText on the text side, and
 * save and load add the file access. Both sides take the channel key names from Settings, so a
 * renamed key changes in both. Loading a profile alters no settings: fromText returns a profile
 * only when the whole text was accepted, and applyTo is a separate step.
 */
#include "robotprofile.h"

#include "settings/configfile.h"
#include "settings/settings.h"

#include <QFile>
#include <QHash>
#include <QStringList>

RobotProfile RobotProfile::fromSettings(const Settings &settings)
{
    RobotProfile profile;
    // Channels count from 1 and index setups directly, so slot 0 is not filled.
    for (int n = 1; n <= MotionGate::kChannels; ++n)
        profile.setups[std::size_t(n)] = settings.channelSetup(n);
    // A missing key reads as an empty string, yet the optional is set. Applying this profile later
    // therefore writes an empty MirrorPairs over pairs made in the meantime.
    profile.mirrorPairs = settings.file().value(kMirrorPairsKey);
    return profile;
}

// Writes all four keys of every channel, defaults included, so a channel the profile did not name
// loses its former setup. A running MotionGate sees the change only through Settings::loadSetups.
bool RobotProfile::applyTo(Settings &settings) const
{
    QList<QPair<QString, QString>> values;
    for (int n = 1; n <= MotionGate::kChannels; ++n) {
        const ChannelSetup &s = setups[std::size_t(n)];
        values.append({Settings::limitsKey(n), PulseLimits::rangeText(s.limits)});
        values.append({Settings::trimKey(n), QString::number(s.trim)});
        values.append({Settings::speedKey(n), QString::number(s.speed)});
        values.append({Settings::nameKey(n), s.name});
    }
    // Unset means the profile said nothing about pairs, so the stored key stays as it is.
    if (mirrorPairs)
        values.append({kMirrorPairsKey, *mirrorPairs});
    return settings.setValues(values);
}

QByteArray RobotProfile::toText() const
{
    QString text = u'[' + kSection + QStringLiteral("]\n");
    if (mirrorPairs)
        text += kMirrorPairsKey + u'=' + *mirrorPairs + u'\n';
    // Only what differs from the default: a profile stays readable by hand.
    for (int n = 1; n <= MotionGate::kChannels; ++n) {
        const ChannelSetup &s = setups[std::size_t(n)];
        if (s.limits != PulseLimits::Range{})
            text += Settings::limitsKey(n) + u'=' + PulseLimits::rangeText(s.limits) + u'\n';
        if (s.trim != 0)
            text += Settings::trimKey(n) + u'=' + QString::number(s.trim) + u'\n';
        if (s.speed != 0)
            text += Settings::speedKey(n) + u'=' + QString::number(s.speed) + u'\n';
        if (!s.name.isEmpty())
            text += Settings::nameKey(n) + u'=' + s.name + u'\n';
    }
    return text.toUtf8();
}

namespace {
// Refuses instead of clamping: toInt fails on an empty text, trailing letters ("12a") or overflow,
// and both bounds are inclusive.
std::optional<int> numberWithin(const QString &text, int lowest, int highest)
{
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok || n < lowest || n > highest)
        return std::nullopt;
    return n;
}
} // namespace

// Works in two passes: the lines are first gathered into a table of keys, then the known keys are
// converted. Keys in the section that nothing asks for are ignored, and the first bad value
// refuses the whole text.
std::optional<RobotProfile> RobotProfile::fromText(const QByteArray &bytes, QString *error)
{
    const auto refuse = [error](const QString &why) -> std::optional<RobotProfile> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    // The uchar cast lets the bytes of multi-byte UTF-8 characters pass; as negative chars they
    // would count as below 0x20.
    for (char c : bytes)
        if ((uchar(c) < 0x20 && c != '\n' && c != '\r' && c != '\t') || c == 0x7F)
            return refuse(QStringLiteral("binary data"));
    QString text = QString::fromUtf8(bytes);
    // A byte order mark left in front would hide the "[" of a section header on the first line.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // Keys are matched without regard to case, as config.ini's are.
    QHash<QString, QString> values;
    QString section;
    bool sawSection = false;
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            section = line.mid(1, line.size() - 2).trimmed();
            sawSection |= section.compare(kSection, Qt::CaseInsensitive) == 0;
            continue;
        }
        // Lines before the first header or under another section are skipped, even malformed ones.
        if (section.compare(kSection, Qt::CaseInsensitive) != 0)
            continue;
        const qsizetype eq = line.indexOf(u'=');
        // Covers both a missing "=" and an empty key before it.
        if (eq <= 0)
            return refuse(QStringLiteral("line %1: no key=value").arg(i + 1));
        // Only the first "=" divides, so "Servo1.Name=a=b" names the channel "a=b". A repeated key
        // keeps its last value.
        values.insert(line.left(eq).trimmed().toLower(), line.mid(eq + 1).trimmed());
    }
    if (!sawSection)
        return refuse(QStringLiteral("no [%1] section").arg(kSection));

    RobotProfile profile;
    // Tested with contains, since an empty "MirrorPairs=" means no pairs while an absent key means
    // leave them alone.
    if (values.contains(QString(kMirrorPairsKey).toLower()))
        profile.mirrorPairs = values.value(QString(kMirrorPairsKey).toLower());
    for (int n = 1; n <= MotionGate::kChannels; ++n) {
        ChannelSetup &s = profile.setups[std::size_t(n)];
        const auto key = [](const QString &k) { return k.toLower(); };
        // An empty value counts as absent here and for trim and speed: the default stays.
        if (const QString v = values.value(key(Settings::limitsKey(n))); !v.isEmpty()) {
            const std::optional<PulseLimits::Range> range = PulseLimits::parseRange(v);
            if (!range)
                return refuse(QStringLiteral("%1=%2").arg(Settings::limitsKey(n), v));
            s.limits = *range;
        }
        if (const QString v = values.value(key(Settings::trimKey(n))); !v.isEmpty()) {
            const std::optional<int> trim = numberWithin(v, -ChannelSetup::kTrimMost, ChannelSetup::kTrimMost);
            if (!trim)
                return refuse(QStringLiteral("%1=%2").arg(Settings::trimKey(n), v));
            s.trim = *trim;
        }
        if (const QString v = values.value(key(Settings::speedKey(n))); !v.isEmpty()) {
            const std::optional<int> speed = numberWithin(v, 0, ChannelSetup::kSpeedMost);
            if (!speed)
                return refuse(QStringLiteral("%1=%2").arg(Settings::speedKey(n), v));
            s.speed = *speed;
        }
        s.name = values.value(key(Settings::nameKey(n)));
    }
    return profile;
}

bool RobotProfile::save(const QString &path, QString *error) const
{
    return ConfigFile::replaceFile(path, toText(), error);
}

std::optional<RobotProfile> RobotProfile::load(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    // Turns a large file away before reading; the bounded read below holds memory down even if the
    // file grows after this check.
    if (file.size() > kMaxBytes) {
        if (error)
            *error = QStringLiteral("larger than %1 KB").arg(kMaxBytes / 1024);
        return std::nullopt;
    }
    const QByteArray bytes = file.read(kMaxBytes + 1);
    // A failed read can return no bytes, which fromText would report as a missing section instead
    // of the system's reason.
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    return fromText(bytes, error);
}
