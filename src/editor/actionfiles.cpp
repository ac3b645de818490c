/*
 * Turns a file into list rows and panel values, and rows back into a file, keeping no state
 * between calls. An open reads all the bytes first and gives up with only the error set if that
 * fails. The extension picks the format in OpenConfig and SaveConfig, while Opentxt and Opentxtxd
 * read any name as a command file. A save builds the complete bytes in memory before it hands them
 * to FileBytes, so a row that cannot be stored stops it before the write.
 */
#include "actionfiles.h"

#include "editor/actionfile.h"
#include "editor/actionfilenames.h"
#include "editor/commandfile.h"
#include "editor/filebytes.h"
#include "editor/relativecommands.h"
#include "panel/panelstate.h"

#include <algorithm>
#include <limits>

namespace {

ActionFiles::Opened failed(FileError error)
{
    ActionFiles::Opened result;
    result.error = std::move(error);
    return result;
}

QStringList absolute(const QStringList &relative, const ActionFiles::Pulses &reference)
{
    QStringList out;
    out.reserve(relative.size());
    for (const QString &line : relative)
        out.append(RelativeCommands::XDtocmd(line, reference));
    return out;
}

} // namespace

ActionFiles::Opened ActionFiles::OpenConfig(const QString &aFileName, bool wanzheng, const Pulses &ServoCK,
                                            const Pulses &Servocankao)
{
    FileBytes::Read file = FileBytes::read(aFileName);
    if (file.error)
        return failed(*file.error);

    Opened result;
    if (!ActionFileNames::isActionFileName(aFileName)) {
        result.lines = CommandFile::parse(file.bytes);
        return result;
    }

    ActionFile::Parsed parsed = ActionFile::parse(file.bytes, aFileName);
    if (parsed.error)
        return failed(*parsed.error);
    result.actionFile = true;
    if (wanzheng) {
        // The same references resolve the rows and go back to the caller, so list and panel agree.
        // A file without ServoPosition uses Servocankao as it was and leaves panelState unset.
        const Pulses recorded = parsed.content.ServoPosition
                                    ? referencesOf(*parsed.content.ServoPosition, Servocankao)
                                    : Servocankao;
        result.panelState = parsed.content.ServoPosition;
        result.Servocankao = recorded;
        result.lines = absolute(parsed.content.commands, recorded);
    } else {
        // panelState and Servocankao stay unset here, which tells the caller that a relative open
        // changes only the rows.
        result.lines = absolute(parsed.content.commands, ServoCK);
    }
    return result;
}

ActionFiles::Opened ActionFiles::Opentxt(const QString &aFileName, bool wanzheng, const Pulses &ServoCK)
{
    FileBytes::Read file = FileBytes::read(aFileName);
    if (file.error)
        return failed(*file.error);

    Opened result;
    result.lines = CommandFile::parse(file.bytes);
    for (QString &line : result.lines) {
        line = CommandFile::withoutBlanks(line);
        if (!wanzheng)
            line = RelativeCommands::XDtocmd(line, ServoCK);
    }
    if (!wanzheng)
        result.Servocankao = ServoCK;
    return result;
}

ActionFiles::Opened ActionFiles::Opentxtxd(const QString &aFileName)
{
    FileBytes::Read file = FileBytes::read(aFileName);
    if (file.error)
        return failed(*file.error);

    Opened result;
    result.lines = CommandFile::parse(file.bytes);
    // Blanks must go first, because signedPulses only knows a sign that directly follows the P: "P
    // -50" would otherwise become "P+ -50".
    for (QString &line : result.lines)
        line = CommandFile::signedPulses(CommandFile::withoutBlanks(line));
    return result;
}

std::optional<FileError> ActionFiles::SaveConfig(const QString &aFileName, const QStringList &lines,
                                                 const Panel &panel)
{
    QByteArray bytes;
    if (ActionFileNames::isActionFileName(aFileName)) {
        ActionFile::Content content;
        // Channels count from 1 but the text list from 0, so channel 1 lands at index 0 and index
        // 0 of panel.colors is not used.
        for (int n = 1; n <= CommandLines::kChannels; ++n)
            content.colorTexts.append(ColorText::toText(panel.colors[n]));
        content.ServoPosition = panel.ServoPosition;
        content.commands = RelativeCommands::MenuChangetoxd(lines, panel.ServoCK);
        ActionFile::Built built = ActionFile::build(content);
        if (built.error)
            return built.error;
        bytes = std::move(built.bytes);
    } else {
        CommandFile::Built built = CommandFile::build(lines);
        if (built.error)
            return built.error;
        bytes = std::move(built.bytes);
    }
    return FileBytes::save(aFileName, bytes);
}

ActionFiles::Pulses ActionFiles::referencesOf(const QString &panelState, const Pulses &Servocankao)
{
    // Starting from a copy is what lets channels without a relative value keep their reference.
    // With p 1500 and d 200 the channel gets 1300. The subtraction runs in 64 bits because in int
    // it could overflow before the clamp sees the result.
    Pulses out = Servocankao;
    for (const PanelState::Entry &e : PanelState::parse(panelState)) {
        if (!e.hasD)
            continue;
        // The panel records P - D without clipping; saturate where the panel does.
        out[e.channel] = int(std::clamp<qint64>(qint64(e.p) - e.d, std::numeric_limits<int>::min(),
                                                std::numeric_limits<int>::max()));
    }
    return out;
}
