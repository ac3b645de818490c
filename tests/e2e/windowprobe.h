#pragma once

#include "app/tmain.h"
#include "editor/editorfeature.h"
#include "link/linkfeature.h"
#include "panel/panelfeature.h"
#include "storage/storagefeature.h"
#include "ui/msgtaost.h"
#include "ui/texttable.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Builds the real main window on a fresh settings folder and reads its controls the
// way a user sees them.
struct WindowProbe
{
    QTemporaryDir dir;
    std::unique_ptr<Tmain> window;

    // The soft start is off unless a test turns it on: the others look at exact commands.
    explicit WindowProbe(const QByteArray &configIni = "[Config]\nLang=English\nSoftStart=0\n")
    {
        if (!configIni.isEmpty()) {
            QFile f(dir.filePath(QStringLiteral("config.ini")));
            if (f.open(QIODevice::WriteOnly))
                f.write(configIni);
        }
    }

    Tmain *open(QStringList args = {})
    {
        window.reset();
        args.prepend(QStringLiteral("korvand"));
        args << QStringLiteral("--config-dir") << dir.path();
        window = std::make_unique<Tmain>(AppOptions::parse(args));
        window->show();
        return window.get();
    }

    // Opens the window connected to a board and waits for the board's identity reply;
    // null when it does not come.
    Tmain *openConnected(const QString &connectTo, int timeoutMs = 5000)
    {
        Tmain *w = open({QStringLiteral("--connect"), connectTo});
        return QTest::qWaitFor([w] { return !w->link().identity().firmwareversion.isEmpty(); }, timeoutMs) ? w : nullptr;
    }

    template <typename T> T *child(const char *name) const
    {
        return window->findChild<T *>(QString::fromLatin1(name));
    }
    QString version() const { return child<QLabel>("Labelver")->text(); }
    QPushButton *button() const { return child<QPushButton>("ButtonOpenClose"); }
    QString toast() const
    {
        const auto *t = window->findChild<TMsgTaost *>();
        return t && t->isVisible() ? t->Msg() : QString();
    }
    QString config(const QString &key) const { return window->settings().file().value(key); }
};
