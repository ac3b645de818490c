#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

// What the board says about itself in its identity reply.
struct BoardIdentity
{
    bool isuartboard = false; // a bus-servo (UART) board
    bool has2216 = false;     // offers the NRF24 remote and the fall sensor
    QString boardtype;        // "1" for a UART board, "0" otherwise
    QString firmwareversion;  // up to 8 characters; characters 3..8 are a date yymmdd
};

// The board's command texts and reply markers: the only place that spells them.
// Builders that end a command add its CR LF; "line" builders give a command line as the
// command list keeps it, without one.
namespace Protocol {
inline constexpr QLatin1StringView kLineEnd{"\r\n"};
// Servo channels of the board, numbered from 1.
inline constexpr int kChannels = 32;

// ---- Identity ----
inline constexpr QLatin1StringView kIdentityMarker{"#Veri+"};
// "#Veri+" + yyyymmddhhmm of the given local time + CR LF.
QString IdentityQuery(const QDateTime &now);
// Reads an identity reply out of the receive text (which contains "#Veri+").
BoardIdentity parseIdentityReply(const QString &receiveText);

// ---- Servo groups and moves ----
inline constexpr char16_t kGroupMark = u'#';
inline constexpr char16_t kPulseMark = u'P';
inline constexpr char16_t kTimeMark = u'T';
// "#" channel "P" pulse: one servo's part of a move or a reference string.
QString servoGroup(int channel, int pulse);
// Groups followed by "T" and the time text: a move as the command list keeps it.
QString withTime(const QString &groups, const QString &timeText);
// A slider's live move: "#" n "P" pulse "T100" CR LF.
QString liveMove(int channel, int pulse);
// Several channels moved live at once (channel, pulse): their groups, "T100", CR LF.
QString livePose(const QList<std::pair<int, int>> &pulses);
// A finished command line, ready to send.
QString endLine(const QString &line);

// One "#" n "P" v group as the board's texts write it: the channel text before the
// "P" and the value text up to the next "#", or its first ten characters at the end.
struct ServoGroupText
{
    QString channel;
    QString value;
};
// Every group of a text, in order; scanning stops at a "#" without a "P" after it.
QList<ServoGroupText> servoGroups(const QString &text);
// The same groups as views into text, without copying: f(channel, value) for each.
// Long lists are read this way.
template <typename F>
void forEachServoGroup(QStringView text, F &&f)
{
    for (qsizetype hash = text.indexOf(kGroupMark); hash >= 0;) {
        const QStringView rest = text.mid(hash + 1);
        const qsizetype p = rest.indexOf(kPulseMark);
        if (p < 0)
            return;
        const QStringView after = rest.mid(p + 1);
        const qsizetype next = after.indexOf(kGroupMark);
        f(rest.left(p), next < 0 ? after.left(10) : after.left(next));
        if (next < 0)
            return;
        hash = (after.data() - text.data()) + next;
    }
}
// A field that runs to the next "#", or its first ten characters at the end.
QString fieldToNextGroup(const QString &rest);
// A servo move, as opposed to a sound, LED or other board command.
bool isServoLine(const QString &line);

// ---- Reference positions, read-back, bus servos ----
inline constexpr QLatin1StringView kReferenceMarker{"#CK"};
inline constexpr QLatin1StringView kPositionsMarker{"PWMR"};
QString referenceRead();                               // "#ReCK"
QString referenceStore(const QString &references);     // "#CK" refs "T1000"
QString referenceReturn(const QString &references);    // refs "T2000"
QString positionsReadAll();                            // "#255PRAD"
QString positionRead(int channel);                     // "#n" "PRAD"
QString unlockAll();                                   // "#255PULK"
QString unlock(int channel);                           // "#n" "PULK"
QString setServoId(int channel);                       // "#255PID" nnn
QString stopAll();                                     // "#STOP"

// ---- Sound and delay lines ----
inline constexpr QLatin1StringView kSoundMarker{"MP3"};
inline constexpr QLatin1StringView kLedMarker{"LED"};
QString soundPlayLine(const QString &name);            // "#MP3=" name
QString soundStopLine();                               // "#MP3-Pause"
QString delayLine(int milliseconds);                   // "#Delay=" n

// ---- Board storage ----
QString fileListRequest();                             // "#FList#Flist"
QString fileRead(const QString &name);                 // "#FRead-" name
QString fileDelete(const QString &name);               // "#FDel-" name
QString fileRename(const QString &base, const QString &newBase); // "#FRname-" a ".txt-" b ".txt"
QString format();                                      // "#Format"
QString runFile(const QString &base, const QString &times);      // "#" base "GC" times
QString enableOffline(const QString &base, const QString &times); // "#Enable#" base "GC" times
QString disableOffline();                              // "#Disable"
QString downloadStart();                               // "#Down"
QString downloadStop();                                // "#Stop"
QString batchFileHeader(const QString &fileName, qsizetype size); // "#Down-" name "-" size
// A default key command: run the first stored action group once.
QString defaultKeyCommand();                           // "#0GC1", no line end

inline constexpr QLatin1StringView kTxtSuffix{".txt"};
inline constexpr QLatin1StringView kConfName{"conf"};
inline constexpr char16_t kNextPiece = u'A';           // "send the next row / block"
inline constexpr QLatin1StringView kDownloadStored{"Down+OK+"};
inline constexpr QLatin1StringView kBatchFileStored{"#Down+File"};
inline constexpr QLatin1StringView kBlockStart{"#Start"};
inline constexpr QLatin1StringView kBlockEnd{"#End"};
inline constexpr QLatin1StringView kFileDeleted{"FDel+OK"};
inline constexpr QLatin1StringView kFormatStarted{"Format+Start"};
inline constexpr QLatin1StringView kFormatDone{"Format+OK"};
inline constexpr QLatin1StringView kActionGroupFinished{"AGF"};
inline constexpr QLatin1StringView kFileRenamed{"File.Rename+OK"};
inline constexpr QLatin1StringView kOfflineEnabled{"Enable+OK"};
inline constexpr QLatin1StringView kOfflineDisabled{"Disable+OK"};
inline constexpr QLatin1StringView kLineListName{"Name:"};
inline constexpr QLatin1StringView kLineListSize{"Size"};
inline constexpr QLatin1StringView kJsonFileList{"FileList"};
inline constexpr QLatin1StringView kNoFiles{"#\r\n"};
} // namespace Protocol

// Board settings: the settings snapshot, the options, the key maps and the fall sensor.
#include <QStringList>

namespace Protocol {
inline constexpr QLatin1StringView kSettingsStart{"#Start"};
inline constexpr QLatin1StringView kSettingsEnd{"End"};
inline constexpr QLatin1StringView kBaudOk{"+OK"};
inline constexpr QLatin1StringView kBuzzerOff{"FMQDISABLE"};
inline constexpr QLatin1StringView kBuzzerOn{"FMQENABLE"};
inline constexpr QLatin1StringView kPs2Stored{"PS2+OK"};
inline constexpr QLatin1StringView kKeyEvent{"Key="};
inline constexpr QLatin1StringView kNrfStored{"Nrf24L01+OK"};
inline constexpr QLatin1StringView kMpuStored{"Mpu.1.+OK"};
inline constexpr QLatin1StringView kMpuReading{"MPU6050-"};
inline constexpr QLatin1StringView kMpuPitch{"P:"};
inline constexpr QLatin1StringView kMpuPitchEnd{",R"};
inline constexpr QLatin1StringView kMpuRoll{"R:"};
inline constexpr QLatin1StringView kMpuRollEnd{",Y"};
inline constexpr QLatin1StringView kMpuYaw{"Y:"};

// "#FRead-conf" + CR LF: the board's "conf" file, answered between "#Start" and "#End".
QString ReadSettings();
// "Baud" k "+": the board's answer to a baud command for UART k (1..4), before the rate.
QString BaudReplyMarker(int uart);
// "#Baud" k "=" rate + CR LF, the rate as the button shows it.
QString SetBaud(int uart, const QString &rate);
// "#USB2U" k + CR LF: USB passes through to UART k.
QString UsbToUart(int uart);
// The bus servos' working mode: 180 -> "#255PMOD2", 270 -> "#255PMOD0", 360 -> "#255PMOD4"
// (+ CR LF); empty for any other angle.
QString ServoMode(int degrees);
// "#255PCLE" + CR LF: every bus servo back to its factory settings.
QString ServoFactoryReset();
// "#FMQDISABLE" / "#FMQENABLE" + CR LF.
QString Buzzer(bool enabled);
// "#PS2#1K" k1 "#2K" k2 … "#12K" k12 + CR LF; "#Nrf#1K" … likewise. The texts go in as
// given: the caller has refused any that would not stay one line.
QString Ps2KeyMap(const QStringList &commands);
QString NrfKeyMap(const QStringList &commands);
// "#SMPU6050" / "#NMPU6050" + CR LF: start or stop the stream of fall-sensor readings.
QString MpuReadings(bool on);
// "#Mpu.1." pitch "." roll "." tolerance "." command + CR LF, the fields already formatted.
QString MpuSettings(const QString &pitch, const QString &roll, const QString &tolerance, const QString &command);
} // namespace Protocol
