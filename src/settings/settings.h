#pragma once

#include "configfile.h"

#include "link/motiongate.h"

#include <QList>
#include <QPair>
#include <QStringList>

// The values loaded at start and held for the whole run; the dialogs that change them
// change both these and config.ini.
struct HeldSettings
{
    int DelaySendTime = 10;
    bool DonotTipAGF = false; // the action-group-finished toast stays quiet
    bool FMQ = true;          // the board's low-voltage buzzer
    int ServoAngle = 180;     // 180, 270 or 360
    bool ServoShowAngle = false;
    QString pitch;            // the fall sensor's stored posture and tolerance, as stored
    QString roll;
    QString tolerance;
    QStringList uartBauds;    // Baud1..Baud4
    QStringList ps2;          // in ps2Keys() order
    QStringList nrf;          // in nrfKeys() order
};

// Typed access to the keys of config.ini, with every default in one place. Each read
// opens the file anew; each write is on disk when it returns.
class Settings
{
public:
    explicit Settings(QString configPath);

    const ConfigFile &file() const { return m_file; }
    bool fileExists() const { return m_file.exists(); }
    // The reason of the last failed write, empty when all writes succeeded.
    const QString &lastError() const { return m_lastError; }

    // Any key of the file, with its documented default when missing.
    QString value(const QString &key) const;
    static QString defaultValue(const QString &key);
    bool setValue(const QString &key, const QString &value);
    // Several keys in one replacement of the file (the save at shutdown).
    bool setValues(const QList<QPair<QString, QString>> &values);

    // The held values, read from the file now; a value that is no valid number or
    // flag takes its default.
    HeldSettings held() const;

    QString language() const { return value(kLang); }
    bool setLanguage(const QString &v) { return setValue(kLang, v); }
    QString tcpHost() const { return value(kTcpHost); }
    bool setTcpHost(const QString &v) { return setValue(kTcpHost, v); }
    QString tcpPort() const { return value(kTcpPort); }
    bool setTcpPort(const QString &v) { return setValue(kTcpPort, v); }
    QString com() const { return value(kCom); }
    bool setCom(const QString &v) { return setValue(kCom, v); }
    QString baud() const { return value(kBaud); }
    bool setBaud(const QString &v) { return setValue(kBaud, v); }

    // A channel's safety limits ("Servo" n ".Limits", "min-max"); a missing or
    // unreadable value means 500..2500, which limits nothing.
    PulseLimits::Range limits(int channel) const;
    bool setLimits(int channel, PulseLimits::Range range);
    // A channel's whole setup: its limits, trim ("Servo" n ".Trim", microseconds),
    // speed limit ("Servo" n ".Speed", microseconds per second, 0 for none) and name
    // ("Servo" n ".Name"); unreadable numbers count as 0.
    ChannelSetup channelSetup(int channel) const;
    bool setChannelSetup(int channel, const ChannelSetup &setup);
    // The full-travel time of the soft start in milliseconds, 0 for off.
    int softStart() const;
    // Every channel's setup and the soft start, as stored.
    void loadSetups(MotionGate &gate) const;

    // The folder the file dialogs last used, when it still exists; else empty.
    QString lastFolder() const;
    // Keeps the folder of a file that a dialog accepted; writes only when it changed.
    bool setLastFolderOf(const QString &filePath);

    // The heights of the servo panel and of the tabs below it, as the user left the
    // divider between them; empty when never moved or unreadable.
    QList<int> splitterSizes(const QString &key = kSplitterSizes) const;
    bool setSplitterSizes(const QList<int> &sizes, const QString &key = kSplitterSizes);

    static const QString kLang;
    static const QString kDelaySendTime;
    static const QString kTcpHost;
    static const QString kTcpPort;
    static const QString kCom;
    static const QString kBaud;
    static const QString kImageUrl;
    static const QString k3dofPitch;
    static const QString k3dofRoll;
    static const QString k3dofWu;
    static const QString kDonotTipAGF;
    static const QString kFMQ;
    static const QString kServoAngle;
    static const QString kServoShowAngle;
    // The bus servos' working mode last sent from the options dialog: 180, 270 or 360.
    static const QString kServoMode;
    static const QString kFileList;
    static const QString kServoSet;
    static const QString kReferPosition;
    static const QString kSplitterSizes;
    // The folder the file dialogs last opened or saved in; they start there.
    static const QString kLastFolder;
    // The divider between the command list and the timeline beside it.
    static const QString kCommandSplitterSizes;
    // The maker's web pages, the update list and the key that signs it.
    static const QString kSoftHelpUrl;
    static const QString kHardHelpUrl;
    static const QString kHomePageUrl;
    static const QString kUpdateUrl;
    static const QString kUpdatePublicKey;
    // "Servo" + n + ".Color", n = 1..32
    static QString colorKey(int channel);
    // "Servo" + n + ".Limits", ".Trim", ".Speed", ".Name", n = 1..32
    static QString limitsKey(int channel);
    static QString trimKey(int channel);
    static QString speedKey(int channel);
    static QString nameKey(int channel);
    // Milliseconds a first move after connecting may take for a full travel; 0: off.
    static const QString kSoftStart;
    // The key-map keys: twelve "PS2_…" and "Nrf24L01" … "Nrf24L12"; "Baud1" … "Baud4".
    static QStringList ps2Keys();
    static QStringList nrfKeys();
    static QStringList uartBaudKeys();

private:
    bool remember(bool ok, const QString &error);

    ConfigFile m_file;
    QString m_lastError;
};
