#pragma once

// A controller as the window will hold it: its branches in a dispatcher, its settings
// in a temporary folder, and the link, the toasts and the clock replaced by recorders.
#include "settings/settings.h"
#include "boardsettings/boardsettingscontroller.h"
#include "boardsettings/boardsnapshot.h"
#include "link/corebranches.h"
#include "link/receivedispatcher.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <utility>

// The stores the board gets for the default key maps, byte for byte.
inline const QString kDefaultPs2 =
    QStringLiteral("#PS2#1K#0GC1#2K#0GC1#3K#0GC1#4K#0GC1#5K#0GC1#6K#0GC1#7K#0GC1#8K#0GC1"
                   "#9K#0GC1#10K#0GC1#11K#0GC1#12K#0GC1\r\n");
inline const QString kDefaultNrf =
    QStringLiteral("#Nrf#1K#0GC1#2K#0GC1#3K#0GC1#4K#0GC1#5K#0GC1#6K#0GC1#7K#0GC1#8K#0GC1"
                   "#9K#0GC1#10K#0GC1#11K#0GC1#12K#0GC1\r\n");

struct BoardSettingsFixture
{
    QTemporaryDir dir;
    Settings settings{dir.filePath(QStringLiteral("config.ini"))};
    HeldSettings held = settings.held(); // the defaults, as loaded from no config.ini
    HeldSettings heldBefore = held;      // what heldChanges compares with
    ReceiveDispatcher dispatcher;
    QStringList sent;
    QList<Notice> notices;
    bool link = true;
    bool optionsOpen = true;
    bool mpuOpen = true;
    qint64 clock = 0;
    ReplyWaits waits; // the program's own unless a test shortens them
    BoardIdentity identity;
    QString settingsFolder = dir.path();
    std::unique_ptr<BoardSettingsController> controller;

    // set.ini goes into the temporary folder, or into the named folder inside it.
    explicit BoardSettingsFixture(const QString &setIniFolder = {})
    {
        if (!setIniFolder.isEmpty())
            settingsFolder = dir.filePath(setIniFolder);
        build();
    }

    void build()
    {
        BoardSettingsController::Host h;
        h.send = [this](const QString &t) { sent << t; };
        h.linkIsOpen = [this] {
            if (!link)
                notices << Notice{QStringLiteral("Tmain.MustLink"), {}, 2};
            return link;
        };
        h.notify = [this](const Notice &n) { notices << n; };
        h.identity = [this] { return identity; };
        h.settings = SettingsAccess(held, settings);
        h.settingsFolder = settingsFolder;
        h.receive = &dispatcher.state();
        h.nowMs = [this] { return clock; };
        h.connected = [this] { return link; };
        h.waits = [this] { return waits; };
        controller = std::make_unique<BoardSettingsController>(std::move(h));
        controller->setDialogGates([this] { return optionsOpen; }, [this] { return mpuOpen; });
        for (auto &branch : controller->takeBranches())
            dispatcher.addBranch(std::move(branch));
        dispatcher.addBranch(std::make_unique<LineEndBranch>());
    }

    void tick(const QString &chunk = {}) { dispatcher.tick(chunk); }
    QString rx() const { return dispatcher.state().usbrxdata; }

    // A key of config.ini as the file holds it; "<missing>" when it is not there.
    QString config(const QString &key) const
    {
        return settings.file().value(key, QStringLiteral("<missing>"));
    }
    QString setIniPath() const { return QDir(settingsFolder).filePath(BoardSnapshot::kFileName); }
    QByteArray setIni() const
    {
        QFile f(setIniPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // Tables name the held values by their config.ini keys, written as config.ini
    // holds them.
    static QString heldValue(const HeldSettings &h, const QString &key)
    {
        const auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
        const QList<std::pair<QString, QString>> plain = {
            {Settings::kDelaySendTime, QString::number(h.DelaySendTime)},
            {Settings::kDonotTipAGF, flag(h.DonotTipAGF)},
            {Settings::kFMQ, flag(h.FMQ)},
            {Settings::kServoAngle, QString::number(h.ServoAngle)},
            {Settings::kServoShowAngle, flag(h.ServoShowAngle)},
            {Settings::k3dofPitch, h.pitch},
            {Settings::k3dofRoll, h.roll},
            {Settings::k3dofWu, h.tolerance},
        };
        for (const auto &[k, v] : plain) {
            if (k == key)
                return v;
        }
        for (const auto &[keys, values] :
             {std::pair{Settings::uartBaudKeys(), h.uartBauds}, std::pair{Settings::ps2Keys(), h.ps2},
              std::pair{Settings::nrfKeys(), h.nrf}}) {
            if (const qsizetype i = keys.indexOf(key); i >= 0)
                return values.value(i);
        }
        return QStringLiteral("<not held>");
    }
    QString heldValue(const QString &key) const { return heldValue(held, key); }
    // Sets a held value as config.ini's text would; then counts changes from there.
    void hold(const QString &key, const QString &value)
    {
        if (key == Settings::kDelaySendTime)
            held.DelaySendTime = value.toInt();
        else if (key == Settings::kServoAngle)
            held.ServoAngle = value.toInt();
        else if (key == Settings::kDonotTipAGF)
            held.DonotTipAGF = value == QLatin1StringView("1");
        else if (key == Settings::kServoShowAngle)
            held.ServoShowAngle = value == QLatin1StringView("1");
        else if (key == Settings::kFMQ)
            held.FMQ = value != QLatin1StringView("0");
        else if (key == Settings::k3dofPitch)
            held.pitch = value;
        else if (key == Settings::k3dofRoll)
            held.roll = value;
        else if (key == Settings::k3dofWu)
            held.tolerance = value;
        for (auto [keys, values] :
             {std::pair{Settings::uartBaudKeys(), &held.uartBauds}, std::pair{Settings::ps2Keys(), &held.ps2},
              std::pair{Settings::nrfKeys(), &held.nrf}}) {
            if (const qsizetype i = keys.indexOf(key); i >= 0)
                (*values)[i] = value;
        }
        heldBefore = held;
    }
    // key=value for each held value that differs from heldBefore.
    QStringList heldChanges() const
    {
        QStringList changes;
        const QStringList keys =
            QStringList{Settings::kDelaySendTime, Settings::kDonotTipAGF,    Settings::kFMQ,
                        Settings::kServoAngle,    Settings::kServoShowAngle, Settings::k3dofPitch,
                        Settings::k3dofRoll,      Settings::k3dofWu} +
            Settings::uartBaudKeys() + Settings::ps2Keys() + Settings::nrfKeys();
        for (const QString &key : keys) {
            if (heldValue(held, key) != heldValue(heldBefore, key))
                changes << key + u'=' + heldValue(held, key);
        }
        return changes;
    }

    QStringList noticeKeys() const
    {
        QStringList keys;
        for (const Notice &n : notices)
            keys << n.key;
        return keys;
    }
};
