// Action files (.kvx) and command files (.txt) through every way the program opens
// them, the relative conversions, and the save round trip: a list of printable lines
// saved and opened again is the same list.

#include "fuzzinput.h"
#include "scratchfile.h"

#include "editor/actionfile.h"
#include "editor/actionfiles.h"
#include "editor/commandfile.h"
#include "editor/relativecommands.h"

#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {


[[noreturn]] void fail(const char *what, const QString &text)
{
    fprintf(stderr, "property violated: %s: %s\n", what, qPrintable(text.left(200)));
    abort();
}

QString write(const QString &name, const QByteArray &bytes)
{
    const QString path = scratchDir().filePath(name);
    writeScratchFile(path, bytes);
    return path;
}

// The input as list rows: printable ASCII and CJK, split at the line breaks.
QStringList printableLines(const QByteArray &bytes)
{
    QStringList lines;
    QString line;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const uchar b = uchar(bytes[i]);
        if (b == '\n') {
            lines << line;
            line.clear();
        } else if (b >= 0x20 && b < 0x7F) {
            line += QChar(b);
        } else if (i + 1 < bytes.size()) {
            line += QChar(char16_t(0x4E00 + ((b << 8 | uchar(bytes[++i])) % 0x51A6))); // unified ideographs
        }
    }
    lines << line;
    return lines;
}

void checkRoundTrip(const QStringList &lines)
{
    ActionFile::Content content;
    content.commands = lines;
    content.ServoPosition = QStringLiteral("#1SV1X5Y5P1500D0");
    const ActionFile::Built kvx = ActionFile::build(content);
    if (kvx.error) {
        // Every printable line of ASCII and common ideographs can be stored.
        fail("printable lines refused by the action file", lines.join(u'|'));
    }
    const ActionFile::Parsed back = ActionFile::parse(kvx.bytes);
    if (back.error || back.content.commands != lines || back.content.ServoPosition != content.ServoPosition)
        fail("action file does not read back", lines.join(u'|'));

    const CommandFile::Built txt = CommandFile::build(lines);
    if (txt.error)
        return; // a command file cannot hold an empty last line; the program says so
    if (CommandFile::parse(txt.bytes) != lines)
        fail("command file does not read back", lines.join(u'|'));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput in(data, size);
    const uint8_t mode = in.byte();
    CommandLines::Pulses refs{};
    for (int n = 1; n <= CommandLines::kChannels; ++n)
        refs[size_t(n)] = 500 + 60 * n;
    const QByteArray bytes = in.rest();

    if (mode & 1) {
        checkRoundTrip(printableLines(bytes));
        return 0;
    }

    const QString kvx = write(QStringLiteral("fuzz.kvx"), bytes);
    const QString txt = write(QStringLiteral("fuzz.txt"), bytes);
    for (bool complete : {true, false}) {
        const ActionFiles::Opened a = ActionFiles::OpenConfig(kvx, complete, refs, refs);
        if (a.panelState)
            ActionFiles::referencesOf(*a.panelState, refs);
        ActionFiles::Opentxt(txt, complete, refs);
    }
    const ActionFiles::Opened relative = ActionFiles::Opentxtxd(txt);
    for (const QString &line : relative.lines) {
        RelativeCommands::XDtocmd(line, refs);
        RelativeCommands::CmdtoXD(line, refs);
    }
    RelativeCommands::MenuChangetoxd(CommandFile::parse(bytes), refs);
    ActionFile::decode(bytes);
    return 0;
}
