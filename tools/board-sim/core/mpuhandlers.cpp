/*
 * Simulates the tilt sensor: a start command begins a timed stream of made-up angles, a stop
 * command ends it, and a set-up command is checked, noted and confirmed. Starting and setting up
 * need a model with the sensor; on others they leave only a note. The set-up values do not
 * influence the readings.
 */
#include "mpuhandlers.h"

#include "boardsession.h"
#include "commandtable.h"
#include "digits.h"
#include "simboard.h"

#include <cmath>
#include <memory>
#include <numbers>

namespace {

const QByteArray kSetUp("#Mpu.1.");

bool hasSensor(BoardSession &session, const char *what)
{
    if (hasFallSensor(session.board().model()))
        return true;
    session.note(QByteArray(what) + " ignored: this model has no MPU6050");
    return false;
}

// A sign and three digits: "+012", "-005".
bool isSignedAngle(QByteArrayView field)
{
    return field.size() == 4 && (field[0] == '+' || field[0] == '-') && allDigits(field.sliced(1));
}

// One slow swing: amplitude degrees over period readings.
int sway(int n, double amplitude, int period, double phase = 0)
{
    // The phase is in radians. With amplitude 25 and period 80, reading 20 is a quarter swing and
    // gives 25, reading 60 gives -25.
    return static_cast<int>(std::lround(amplitude * std::sin(2 * std::numbers::pi * n / period + phase)));
}

} // namespace

void MpuHandlers::install(CommandTable &commands)
{
    commands.add([](QByteArrayView line) { return line == "#SMPU6050"; }, &MpuHandlers::start);
    commands.add([](QByteArrayView line) { return line == "#NMPU6050"; }, &MpuHandlers::stop);
    commands.addPrefix(kSetUp, &MpuHandlers::setUp);
}

void MpuHandlers::start(const QByteArray &, BoardSession &session)
{
    // A second start while streaming is ignored, so the swing goes on instead of jumping back to
    // its beginning.
    if (!hasSensor(session, "sensor readings") || session.isStreaming())
        return;
    // Held by the callback, so the count lasts from one reading to the next; each new stream
    // begins at 0.
    auto count = std::make_shared<int>(0);
    session.startStream(kReadingInterval, [count] { return reading((*count)++); });
}

void MpuHandlers::stop(const QByteArray &, BoardSession &session)
{
    session.stopStream();
}

bool MpuHandlers::isValidSetUp(QByteArrayView line)
{
    if (!line.startsWith(kSetUp))
        return false;
    // The command comes last and may hold dots itself; the numbers have fixed widths.
    const QByteArrayView fields = line.sliced(kSetUp.size());
    // The size test must come first, as the fixed positions after it rely on it. In
    // "+012.-005.10.#1GC1" the dots are at 4, 9 and 12 and the command starts at 13; an empty
    // command passes too.
    return fields.size() >= 13 && isSignedAngle(fields.sliced(0, 4)) && fields[4] == '.'
        && isSignedAngle(fields.sliced(5, 4)) && fields[9] == '.' && allDigits(fields.sliced(10, 2))
        && fields[12] == '.';
}

void MpuHandlers::setUp(const QByteArray &line, BoardSession &session)
{
    if (!hasSensor(session, "fall sensor settings"))
        return;
    if (!isValidSetUp(line)) {
        session.note("fall sensor settings refused: expected #Mpu.1.+ppp.+rrr.tt.command");
        return;
    }
    const QByteArray fields = line.sliced(kSetUp.size());
    session.note("fall sensor set: pitch " + fields.sliced(0, 4) + " roll " + fields.sliced(5, 4) + " tolerance "
                 + fields.sliced(10, 2) + " command " + fields.sliced(13));
    session.reply("Mpu.1.+OK\r\n");
}

// Depends on n alone, so every stream is the same. Reading 0 is "MPU6050-P:0,R:13,Y:82", as the
// phases 1 and 2 shift roll and yaw away from zero.
QByteArray MpuHandlers::reading(int n)
{
    // Periods of 4, 6 and 10 s at 20 readings a second.
    return "MPU6050-P:" + QByteArray::number(sway(n, 25, 80)) + ",R:" + QByteArray::number(sway(n, 15, 120, 1))
         + ",Y:" + QByteArray::number(sway(n, 90, 200, 2)) + "\r\n";
}
