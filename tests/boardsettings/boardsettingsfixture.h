#pragma once

// A controller as the window will hold it: its branches in a dispatcher, its settings
// in a temporary folder, and the link, the toasts and the clock replaced by recorders.
#include "app/settings.h"
#include "boardsettings/boardsettingscontroller.h"
#include "boardsettings/boardsnapshot.h"
#include "link/corebranches.h"
#include "link/receivedispatcher.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

struct BoardSettingsFixture
{
    QTemporaryDir dir;
    Settings settings{dir.filePath(QStringLiteral("config.ini"))};
    QHash<QString, QString> memory;
    ReceiveDispatcher dispatcher;
    QStringList sent;
    QList<Notice> notices;
    bool link = true;
    bool optionsOpen = true;
    bool mpuOpen = true;
    qint64 clock = 0;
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
        h.settings = SettingsAccess::over(memory, settings);
        h.settingsFolder = settingsFolder;
        h.receive = &dispatcher.state();
        h.nowMs = [this] { return clock; };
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
    QStringList noticeKeys() const
    {
        QStringList keys;
        for (const Notice &n : notices)
            keys << n.key;
        return keys;
    }
};
