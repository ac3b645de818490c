/*
 * Recognises the servo and player command lines and applies them to the board's shared ServoState,
 * or answers from it. install() pairs each line shape with its handler, special shapes ahead of
 * the general move. Pulse values pass through ServoState::parseGroups(), which drops bad groups,
 * so the handlers check no ranges themselves. The bus-servo modes, reset and stop change no state
 * here and leave a note in the log.
 */
#include "servohandlers.h"

#include "boardsession.h"
#include "commandtable.h"
#include "digits.h"
#include "simboard.h"

namespace {

const QByteArray kLineEnd("\r\n");

// "#" digits suffix: the channel, or 0 when the line has another shape or the digits are
// not a channel number 1..32.
int channelBefore(QByteArrayView line, QByteArrayView suffix)
{
    if (!line.startsWith('#') || !line.endsWith(suffix))
        return 0;
    // The suffixes in use hold no "#", so a line that passed both tests is longer than its suffix
    // and this length cannot be negative.
    const QByteArrayView digits = line.sliced(1, line.size() - 1 - suffix.size());
    // Leading zeros and more than two digits are refused: with "PRAD", "#7PRAD" gives 7, while
    // "#07PRAD", "#33PRAD" and "#255PRAD" give 0.
    if (!allDigits(digits) || digits.size() > 2 || digits.front() == '0')
        return 0;
    const int channel = digits.toInt();
    return channel <= ServoState::kChannels ? channel : 0;
}

} // namespace

void ServoHandlers::install(CommandTable &commands)
{
    commands.addPrefix("#CK", &ServoHandlers::storeReference);
    commands.add([](QByteArrayView line) { return line == "#ReCK"; }, &ServoHandlers::readReference);
    // Needs its own entry, since channelBefore() refuses the three digits of 255.
    commands.add([](QByteArrayView line) { return line == "#255PRAD"; }, &ServoHandlers::readAllPulses);
    commands.add(&ServoHandlers::matchesReadPulse, &ServoHandlers::readPulse);
    // Before moves: "#255P…" is a move's shape.
    commands.add(&ServoHandlers::matchesServoMode, &ServoHandlers::servoMode);
    commands.add([](QByteArrayView line) { return line == "#255PCLE"; }, &ServoHandlers::factoryReset);
    // Noted, so that a test sees the board took it as a command and not as file data.
    commands.add([](QByteArrayView line) { return line == "#STOP"; },
                 [](const QByteArray &, BoardSession &session) { session.note("servos stopped"); });
    // The empty handler claims these lines ahead of the move matcher, which "#5PULK" would satisfy
    // too.
    commands.add(&ServoHandlers::matchesSilent, [](const QByteArray &, BoardSession &) {});
    commands.add(&ServoHandlers::matchesMove, &ServoHandlers::move);
}

void ServoHandlers::storeReference(const QByteArray &line, BoardSession &session)
{
    ServoState &servos = session.board().servos();
    // Without "#CK", "#CK#1P1600T1000" becomes "#1P1600T1000": channel 1 gets 1600 both as
    // reference and as current pulse, the other channels keep theirs.
    const QList<ServoState::Group> groups = ServoState::parseGroups(QByteArrayView(line).sliced(3));
    servos.storeReference(groups);
    servos.move(groups);
}

void ServoHandlers::readReference(const QByteArray &, BoardSession &session)
{
    session.reply("#CK" + session.board().servos().referenceString() + kLineEnd);
}

void ServoHandlers::readAllPulses(const QByteArray &, BoardSession &session)
{
    session.reply("PWMR" + session.board().servos().pulseString() + kLineEnd);
}

bool ServoHandlers::matchesReadPulse(QByteArrayView line)
{
    return channelBefore(line, "PRAD") > 0;
}

void ServoHandlers::readPulse(const QByteArray &line, BoardSession &session)
{
    const int channel = channelBefore(line, "PRAD");
    session.reply("PWMR" + session.board().servos().pulseEntry(channel) + kLineEnd);
}

bool ServoHandlers::matchesMove(QByteArrayView line)
{
    // "#" digits "P": the first group decides; parseGroups sorts out the rest.
    qsizetype i = 1;
    // In "#12P1500" the scan stops at index 3, on the "P"; in "#P1500" it stays at 1, which the
    // test below refuses. An empty line never enters the loop.
    while (i < line.size() && line[i] >= '0' && line[i] <= '9')
        ++i;
    return line.startsWith('#') && i > 1 && i < line.size() && line[i] == 'P';
}

void ServoHandlers::move(const QByteArray &line, BoardSession &session)
{
    session.board().servos().move(ServoState::parseGroups(line));
}

bool ServoHandlers::matchesServoMode(QByteArrayView line)
{
    return line == "#255PMOD2" || line == "#255PMOD0" || line == "#255PMOD4";
}

void ServoHandlers::servoMode(const QByteArray &line, BoardSession &session)
{
    // matchesServoMode() admits three lines that differ in their last character, so "4" is the
    // remaining case below.
    const char mode = line.back();
    session.note(mode == '2' ? "bus servos: 180 degrees" : mode == '0' ? "bus servos: 270 degrees"
                                                                       : "bus servos: 360 degrees continuous");
}

void ServoHandlers::factoryReset(const QByteArray &, BoardSession &session)
{
    session.note("bus servos: factory settings");
}

bool ServoHandlers::matchesSilent(QByteArrayView line)
{
    // The broadcast unlock is listed on its own because channelBefore() accepts channels 1 to 32.
    if (line == "#255PULK" || line == "#MP3-Pause" || channelBefore(line, "PULK") > 0)
        return true;
    // The prefix has 7 characters, so exactly three digits must follow, as in "#255PID007".
    if (line.startsWith("#255PID"))
        return line.size() == 10 && allDigits(line.sliced(7));
    // Four characters of any kind after the 5 of the prefix.
    if (line.startsWith("#MP3="))
        return line.size() == 9;
    if (line.startsWith("#Delay="))
        return allDigits(line.sliced(7));
    return false;
}
