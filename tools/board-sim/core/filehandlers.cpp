/*
 * Turns file command lines into operations on the board's storage and sends the replies. Each
 * handler cuts its arguments out of the line by fixed prefix lengths, so it relies on the matcher
 * registered with it in install(). Failures go through one helper that writes a note and sends no
 * reply, except that a format has already announced its start. Running and enabling share one
 * parser for the name and the repeat count, while reading and timing a file share one line
 * splitter.
 */
#include "filehandlers.h"

#include "boardsession.h"
#include "commandtable.h"
#include "digits.h"
#include "simboard.h"

#include <optional>

namespace {

const QByteArray kLineEnd("\r\n");
const QByteArray kTxt(".txt");

// A JSON string's body: the guard keeps control bytes out of names, leaving these two.
QByteArray jsonEscaped(const QByteArray &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '"' || c == '\\')
            out.append('\\');
        out.append(c);
    }
    return out;
}

// The file's lines: split at LF, a CR before it dropped, no empty line after a final line end.
QByteArrayList linesOf(const QByteArray &content)
{
    // "a\r\nb\r\n" splits into "a\r", "b\r" and an empty piece; the empty piece goes and the CRs
    // are cut, leaving "a" and "b". Empty content splits into one empty piece and so ends up as no
    // lines at all.
    QByteArrayList lines = content.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QByteArray &line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    return lines;
}

struct RunCommand {
    QByteArray name; // the stored file: base + ".txt"
    int times = 0;
};

// base "GC" times, times from 1 to 999 as the host's prompt says.
std::optional<RunCommand> parseRun(QByteArrayView text)
{
    // The last "GC" counts, so a base name may contain one itself: "aGC1GC5" is file "aGC1.txt"
    // played 5 times. The test below covers both a missing "GC" (-1) and an empty base (0).
    const qsizetype gc = text.lastIndexOf("GC");
    if (gc <= 0)
        return std::nullopt;
    const QByteArrayView times = text.sliced(gc + 2);
    // The digits are checked before the conversion, and at most three of them keep it in range.
    // "007" passes as 7; "0", "1000" and "+5" do not.
    if (!allDigits(times) || times.size() > 3 || times.toInt() < 1)
        return std::nullopt;
    return RunCommand{text.first(gc).toByteArray() + kTxt, times.toInt()};
}

// Returns nothing so that a handler can leave with "return refuse(...)". The reason reaches only
// the note, never the host.
void refuse(BoardSession &session, const QByteArray &what, const QByteArray &name, const QString &why)
{
    session.note(what + " refused: " + name + " (" + why.toUtf8() + ')');
}

} // namespace

void FileHandlers::install(CommandTable &commands)
{
    commands.add([](QByteArrayView line) { return line == "#FList#Flist"; }, &FileHandlers::list);
    commands.addPrefix("#FRead-", &FileHandlers::read);
    commands.addPrefix("#Enable#", &FileHandlers::enable);
    commands.add([](QByteArrayView line) { return line == "#Disable"; }, &FileHandlers::disable);
    commands.addPrefix("#FDel-", &FileHandlers::remove);
    commands.addPrefix("#FRname-", &FileHandlers::rename);
    commands.add([](QByteArrayView line) { return line == "#Format"; }, &FileHandlers::format);
    // Must stay last: its matcher takes any line with a single leading "#" and a "GC" somewhere,
    // so "#FDel-1GC.txt" would be played instead of deleted if this came first.
    commands.add(&FileHandlers::matchesRun, &FileHandlers::run);
}

void FileHandlers::list(const QByteArray &, BoardSession &session)
{
    SimBoard &board = session.board();
    session.reply(listReply(board.storage().files(), board.options().fileListForm));
}

QByteArray FileHandlers::listReply(const QList<BoardStorage::FileInfo> &files, BoardOptions::FileListForm form)
{
    // Both list forms share this answer for an empty board.
    if (files.isEmpty())
        return "#" + kLineEnd;
    if (form == BoardOptions::FileListForm::Lines) {
        QByteArray text;
        for (const BoardStorage::FileInfo &file : files)
            text += "Name:" + file.name + " Size:" + QByteArray::number(file.size) + kLineEnd;
        return text;
    }
    QByteArrayList entries;
    for (const BoardStorage::FileInfo &file : files)
        entries << "{\"name\":\"" + jsonEscaped(file.name) + "\",\"size\":" + QByteArray::number(file.size) + '}';
    return "{\"FileList\":[" + entries.join(',') + "]}" + kLineEnd;
}

void FileHandlers::read(const QByteArray &line, BoardSession &session)
{
    // Seven is the length of "#FRead-"; the prefix matcher guarantees that the line is at least
    // that long. An empty rest is refused as a name.
    const QByteArray name = line.sliced(7);
    if (!BoardStorage::isValidName(name))
        return refuse(session, "read", name, QStringLiteral("refused file name"));
    const std::optional<QByteArray> content = session.board().storage().read(name);
    if (!content)
        return refuse(session, "read", name, QStringLiteral("no such file"));
    session.reply(readReply(*content));
}

QByteArray FileHandlers::readReply(const QByteArray &content)
{
    // An empty file still gets both markers, with nothing between them. A last line without a line
    // end is sent with one.
    QByteArray text = "#Start" + kLineEnd;
    for (const QByteArray &line : linesOf(content))
        text += line + kLineEnd;
    return text + "#End" + kLineEnd;
}

bool FileHandlers::matchesRun(QByteArrayView line)
{
    // One "#" only: the key maps ("#PS2#1K#0GC1…") hold run commands but are not one.
    return line.startsWith('#') && line.lastIndexOf('#') == 0 && line.contains("GC");
}

void FileHandlers::run(const QByteArray &line, BoardSession &session)
{
    // Skips the "#", which matchesRun() has already checked.
    const std::optional<RunCommand> command = parseRun(QByteArrayView(line).sliced(1));
    if (!command)
        return refuse(session, "run", line, QStringLiteral("expected name GC 1..999"));
    if (!BoardStorage::isValidName(command->name))
        return refuse(session, "run", command->name, QStringLiteral("refused file name"));
    const std::optional<QByteArray> content = session.board().storage().read(command->name);
    if (!content)
        return refuse(session, "run", command->name, QStringLiteral("no such file"));
    // A file of 500 ms played 4 times takes 2000 ms; played 10 times it would take 5000 ms and is
    // cut to 3000. playTime() is capped as well, so the product is at most 3000 * 999 and cannot
    // overflow.
    const std::chrono::milliseconds time = qMin(playTime(*content) * command->times, kMaxRunTime);
    session.note("run " + command->name + " x" + QByteArray::number(command->times));
    session.replyAfter(time, "AGF" + kLineEnd);
}

std::chrono::milliseconds FileHandlers::playTime(const QByteArray &content)
{
    qint64 total = 0;
    for (const QByteArray &line : linesOf(content)) {
        // Stays empty for a line of neither form, and allDigits() refuses empty text, so such a
        // line adds no time. "#1P1500T200" adds 200, the digits after its last "T".
        QByteArrayView digits;
        if (line.startsWith("#Delay="))
            digits = QByteArrayView(line).sliced(7);
        else if (const qsizetype t = line.lastIndexOf('T'); t >= 0 && line.startsWith('#'))
            digits = QByteArrayView(line).sliced(t + 1);
        // Six digits at most keep toInt() in range; a longer number adds nothing.
        if (allDigits(digits) && digits.size() <= 6)
            total += digits.toInt();
        // Long enough to cap any run; no overflow with the times multiplied.
        total = qMin(total, qint64(kMaxRunTime.count()));
    }
    return std::chrono::milliseconds(total);
}

void FileHandlers::enable(const QByteArray &line, BoardSession &session)
{
    // Eight is the length of "#Enable#". What follows has the same form as a run command without
    // its "#".
    const std::optional<RunCommand> command = parseRun(QByteArrayView(line).sliced(8));
    if (!command)
        return refuse(session, "enable", line, QStringLiteral("expected name GC 1..999"));
    if (!BoardStorage::isValidName(command->name))
        return refuse(session, "enable", command->name, QStringLiteral("refused file name"));
    if (!session.board().storage().contains(command->name))
        return refuse(session, "enable", command->name, QStringLiteral("no such file"));
    // Nothing is played here: the name and count are only noted, and the reply goes out without
    // the run's delay.
    session.note("offline run " + command->name + " x" + QByteArray::number(command->times));
    session.reply("Enable+OK" + kLineEnd);
}

void FileHandlers::disable(const QByteArray &, BoardSession &session)
{
    session.reply("Disable+OK" + kLineEnd);
}

void FileHandlers::remove(const QByteArray &line, BoardSession &session)
{
    const QByteArray name = line.sliced(6);
    QString error;
    // The name is not checked here because the storage does it and gives the reason in error.
    if (!session.board().storage().remove(name, &error))
        return refuse(session, "delete", name, error);
    session.note("deleted " + name);
    session.reply("FDel+OK" + kLineEnd);
}

void FileHandlers::rename(const QByteArray &line, BoardSession &session)
{
    // Names may hold "-" themselves; the old one ends at its ".txt-".
    const QByteArray names = line.sliced(8);
    // The first ".txt-" ends the old name: "a-b.txt-c.txt" has it at 3, so the old name is the
    // first 7 bytes, "a-b.txt", and the new one starts at 8, "c.txt". With nothing after the "-"
    // the new name is empty and the storage refuses it.
    const qsizetype split = names.indexOf(kTxt + '-');
    if (split < 0)
        return refuse(session, "rename", names, QStringLiteral("expected old.txt-new.txt"));
    const QByteArray from = names.first(split + kTxt.size());
    const QByteArray to = names.sliced(split + kTxt.size() + 1);
    QString error;
    if (!session.board().storage().rename(from, to, &error))
        return refuse(session, "rename", names, error);
    session.note("renamed " + from + " to " + to);
    session.reply("File.Rename+OK" + kLineEnd);
}

void FileHandlers::format(const QByteArray &, BoardSession &session)
{
    SimBoard &board = session.board();
    // Sent before the erase is tried, so a failed format shows the host a start without an end.
    session.reply("Format+Start" + kLineEnd);
    QString error;
    if (!board.storage().format(&error)) {
        // The erase is not finished: no "Format+OK".
        session.note("format failed: " + error.toUtf8());
        return;
    }
    // The files are already gone at this point; only the confirmation waits.
    session.replyAfter(board.options().formatTime, "Format+OK" + kLineEnd);
}
