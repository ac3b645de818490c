/*
 * Reads command lists from files, writes them back and finds the rows a board would not take as
 * written. Rows travel with a table of reference pulses indexed by channel: open() picks the
 * table, and the caller hands it on to save() or check() so that signed values keep the same base
 * throughout. Stored settings supply the table where a file brings none, and the panel that save()
 * writes. Failures and findings come back as message keys with arguments, left for the caller to
 * word.
 */
#include "clilists.h"

#include "link/protocol.h"
#include "link/motiongate.h"
#include "link/textcodec.h"
#include "panel/colortext.h"
#include "panel/commandlines.h"
#include "panel/panelstate.h"
#include "panel/referencestring.h"
#include "settings/settings.h"
#include "storage/boardfilenames.h"

#include <algorithm>

namespace {

CliMessage worded(const FileError &error, const QString &path)
{
    // The window's rule: an error that names no value names the file.
    return {error.key, error.args.isEmpty() ? QStringList{path} : error.args};
}

} // namespace

// Keeps only a reference, so the settings must outlive this object; their values are read at each
// call, not cached.
CliLists::CliLists(const Settings &settings)
    : m_settings(settings)
{
}

CliLists::Pulses CliLists::references(const Settings &settings)
{
    Pulses refs{};
    // Filling first gives each slot 1500, so the entries below replace only the channels they
    // name; a stored pulse outside the limits is pulled to the nearer one.
    refs.fill(1500);
    for (const ReferenceString::Entry &e : ReferenceString::parse(settings.value(Settings::kReferPosition)))
        refs[std::size_t(e.channel)] = std::clamp(e.pulse, PulseLimits::kLowest, PulseLimits::kHighest);
    return refs;
}

CliLists::Loaded CliLists::open(const QString &path) const
{
    Loaded loaded;
    const Pulses refs = references(m_settings);
    ActionFiles::Opened opened = ActionFiles::OpenConfig(path, true, refs, refs);
    if (opened.error) {
        // This early return leaves lines empty and references all zero, not 1500, so error has to
        // be tested before either is used.
        loaded.error = worded(*opened.error, path);
        return loaded;
    }
    loaded.lines = std::move(opened.lines);
    loaded.references = opened.Servocankao ? *opened.Servocankao : refs;
    return loaded;
}

std::optional<CliMessage> CliLists::save(const QString &path, const QStringList &lines, const Pulses &refs) const
{
    ActionFiles::Panel panel;
    // The saved panel, its relative values against these references, as the window's
    // panel writes them: a complete open then finds the same references in the file.
    QList<PanelState::Entry> entries = PanelState::parse(m_settings.value(Settings::kServoSet));
    for (PanelState::Entry &e : entries) {
        // The offset is worked out anew from the pulse: p 1600 with a reference of 1500 gives d
        // 100, whatever d the stored text had.
        e.hasD = true;
        e.d = e.p - refs[std::size_t(e.channel)];
    }
    panel.ServoPosition = PanelState::build(entries);
    panel.ServoCK = refs;
    for (int n = 1; n <= CommandLines::kChannels; ++n) {
        // A channel without a stored colour is white, as the window draws it.
        const QString text = m_settings.file().value(Settings::colorKey(n));
        const std::optional<TAlphaColor> color = ColorText::fromText(text);
        panel.colors[std::size_t(n)] = color && !text.isEmpty() ? *color : TAlphaColor{0xFFFFFFFFu};
    }
    if (const std::optional<FileError> error = ActionFiles::SaveConfig(path, lines, panel))
        return worded(*error, path);
    return std::nullopt;
}

QList<CliLists::Finding> CliLists::check(const QStringList &lines, const MotionGate &gate, const Pulses &refs)
{
    QList<Finding> findings;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        const int row = int(i) + 1;
        const QString number = QString::number(row);
        // A control character would split the line into commands of its own.
        if (!BoardFileNames::isSafe(line)) {
            findings.append({row, {QStringLiteral("Cli.CheckControl"), {number}}});
            continue;
        }
        if (!TextCodec::encodeGbkExact(line)) {
            findings.append({row, {QStringLiteral("Cli.CheckCodePage"), {number}}});
            continue;
        }
        if (!Protocol::isServoLine(line))
            continue;
        // A break leaves only the group loop; this flag then keeps a row already reported from
        // reaching the gate, so a row gives at most one finding.
        bool refused = false;
        for (const Protocol::ServoGroupText &group : Protocol::servoGroups(line)) {
            const int channel = CommandLines::channelNumber(group.channel);
            // Zero stands for a channel that is not valid, and stopping here also keeps it from
            // being used as an index into refs.
            if (channel == 0) {
                findings.append({row, {QStringLiteral("Cli.CheckChannel"), {number, group.channel}}});
                refused = true;
                break;
            }
            const QString value = group.value.section(Protocol::kTimeMark, 0, 0);
            // A leading sign marks an offset: +100 on a reference of 1500 is tested as 1600, while
            // an unsigned 1600 is tested as it stands.
            const bool relative = value.startsWith(u'+') || value.startsWith(u'-');
            const int pulse = CommandLines::readNumber(value) + (relative ? refs[std::size_t(channel)] : 0);
            if (pulse < PulseLimits::kLowest || pulse > PulseLimits::kHighest) {
                findings.append({row, {QStringLiteral("Cli.CheckRange"), {number, QString::number(channel),
                                                                          QString::number(pulse)}}});
                refused = true;
                break;
            }
        }
        if (refused)
            continue;
        if (const MotionGate::Outcome gated = gate.preview(line, {}); gated.held)
            findings.append({row, {QStringLiteral("Cli.CheckLimited"), {number, gated.text}}});
    }
    return findings;
}
