#pragma once

// What the benchmarks of the window share: benchstats.h, and a window connected to the
// simulated board.
#include "benchstats.h"

#include "app/tmain.h"
#include "editor/editorfeature.h"
#include "link/linkfeature.h"
#include "panel/panelfeature.h"
#include "storage/storagefeature.h"
#include "link/boardlink.h"
#include "link/linkengine.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

namespace Bench {

// The real window on configDir, connected to url and past the board's identity reply;
// null after saying why on stderr.
inline std::unique_ptr<Tmain> connectedWindow(const QString &configDir, const QString &url)
{
    writeBenchConfig(configDir);
    auto window = std::make_unique<Tmain>(AppOptions::parse(
        {QStringLiteral("korvand"), QStringLiteral("--config-dir"), configDir, QStringLiteral("--connect"), url}));
    window->show();
    Tmain *w = window.get();
    runUntil([w] { return !w->link().identity().firmwareversion.isEmpty(); }, 5000);
    if (w->link().identity().firmwareversion.isEmpty()) {
        std::fprintf(stderr, "no identity reply from the simulated board\n");
        return nullptr;
    }
    return window;
}

// How the link's thread is scheduled, for the figures' context.
inline const char *linkThreadPriority(Tmain &w)
{
    switch (w.link().links().engine()->timingPriority()) {
    case LinkEngine::TimingPriority::RealTime:
        return "real-time (SCHED_FIFO 1)";
    case LinkEngine::TimingPriority::Raised:
        return "raised (nice -10)";
    case LinkEngine::TimingPriority::Normal:
        break;
    }
    return "normal";
}

} // namespace Bench
