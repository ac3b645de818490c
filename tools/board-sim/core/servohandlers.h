#pragma once

#include <QByteArray>
#include <QByteArrayView>

class BoardSession;
class CommandTable;

// The servo commands: moves, the reference pose and position read-back, and the bus-servo
// and player commands that the board takes without a reply.
class ServoHandlers
{
public:
    static void install(CommandTable &commands);

    // "#CK" groups "T" time: stores the groups as reference and moves there. No reply.
    static void storeReference(const QByteArray &line, BoardSession &session);
    // "#ReCK": "#CK" + the stored reference string.
    static void readReference(const QByteArray &line, BoardSession &session);
    // "#255PRAD": "PWMR" + every channel's "#" n "P" pulse.
    static void readAllPulses(const QByteArray &line, BoardSession &session);
    // "#" n "PRAD", n 1..32: "PWMR#" n "P" pulse.
    static bool matchesReadPulse(QByteArrayView line);
    static void readPulse(const QByteArray &line, BoardSession &session);
    // One or more groups "#" n "P" p, usually closed by "T" time. No reply.
    static bool matchesMove(QByteArrayView line);
    static void move(const QByteArray &line, BoardSession &session);
    // "#255PMOD2" / "#255PMOD0" / "#255PMOD4": every bus servo to 180 / 270 degrees / 360
    // continuous. "#255PCLE": every bus servo back to its factory settings. No reply.
    static bool matchesServoMode(QByteArrayView line);
    static void servoMode(const QByteArray &line, BoardSession &session);
    static void factoryReset(const QByteArray &line, BoardSession &session);
    // Commands the board obeys silently: unlock, set ID, MP3, delay. "#STOP" is noted.
    static bool matchesSilent(QByteArrayView line);
};
