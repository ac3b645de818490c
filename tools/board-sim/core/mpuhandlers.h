#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <chrono>

class BoardSession;
class CommandTable;

// The MPU6050 fall sensor, on models that have one (the others ignore these commands, with a
// note in the time log).
class MpuHandlers
{
public:
    // About 20 readings a second, as the host's dialog expects to follow them live.
    static constexpr std::chrono::milliseconds kReadingInterval{50};

    static void install(CommandTable &commands);

    // "#SMPU6050": readings to this link until "#NMPU6050" (which has no reply either) or the
    // link closes. A second start keeps the running stream.
    static void start(const QByteArray &line, BoardSession &session);
    static void stop(const QByteArray &line, BoardSession &session);
    // "#Mpu.1." pitch "." roll "." tolerance "." command: pitch and roll a sign and three
    // digits, the tolerance two digits, the command as typed: "Mpu.1.+OK".
    static void setUp(const QByteArray &line, BoardSession &session);
    static bool isValidSetUp(QByteArrayView line);

    // The n-th reading of a stream, "MPU6050-P:" pitch ",R:" roll ",Y:" yaw and CR LF, in
    // whole degrees. The values sway slowly, so a live display visibly moves.
    static QByteArray reading(int n);
};
