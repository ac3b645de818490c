// Renders the README's screenshots: the main window, the file tab with a read file, move
// mode with the colour picker, an in-window dialog and the timeline with its smoothing
// dialog, in the three languages, at the designed size and at the window's minimum
// size, against the simulated board.
//
//   korvand-screenshots OUTPUT_DIR      (run with QT_QPA_PLATFORM=offscreen)
#include "app/appoptions.h"
#include "app/tmain.h"
#include "editor/commandlistmodel.h"
#include "editor/editorfeature.h"
#include "link/boardlink.h"
#include "link/demoboard.h"
#include "panel/tfservo.h"
#include "storage/boardfilemodel.h"
#include "storage/storagefeature.h"
#include "timeline/timelinefeature.h"
#include "timeline/timelineview.h"
#include "timeline/tsvformsmooth.h"
#include "ui/listgrid.h"
#include "ui/msgtaost.h"
#include "ui/tmsgframe.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

// Runs the event loop until done() or the deadline; the window is never blocked.
bool waitFor(const std::function<bool()> &done, int ms = 10000)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

void settle()
{
    // Lets queued layout and paint work finish before a grab.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

bool save(QWidget *window, const QString &path)
{
    // A passing toast would hide part of the view.
    waitFor([window] {
        const auto *toast = window->findChild<TMsgTaost *>();
        return !toast || !toast->isVisible();
    });
    settle();
    if (!window->grab().save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

const QStringList kRows{"#1P1500#2P1620#3P1410#4P1500T800", "#5P1700#6P1300T600", "#Delay=300",
                        "#1P1200#2P1800#7P1550#8P1450T1000", "#MP3=1", "#1P1500#2P1500T500"};

// A small walk: two legs and two arms, a sound cue and a pause.
const QStringList kWalk{"#1P1500#2P1500#3P1500#4P1500T600", "#1P1800#2P1300#3P1200#4P1700T500",
                        "#MP3=0002", "#1P1200#2P1700#3P1800#4P1300T700", "#Delay=200",
                        "#1P1800#2P1300#3P1250#4P1650T400", "#1P1500#2P1500#3P1500#4P1500T900",
                        "#1P1650#2P1350#3P1600#4P1400T500", "#1P1500#2P1500#3P1500#4P1500T600"};

struct Language
{
    const char *tag;    // file name part
    const char *config; // Lang value in config.ini
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: korvand-screenshots OUTPUT_DIR\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(out.path()))
        return 1;

    QTemporaryDir storage;
    QFile walk(storage.filePath(QStringLiteral("walk.txt")));
    if (!walk.open(QIODevice::WriteOnly))
        return 1;
    walk.write(kRows.join(QStringLiteral("\r\n")).toUtf8() + "\r\n");
    walk.close();

    DemoBoard sim;
    quint16 port = 0;
    QObject::connect(&sim, &DemoBoard::ready, [&port](quint16 p) { port = p; });
    QObject::connect(&sim, &DemoBoard::failed, [](const QString &why) {
        std::fprintf(stderr, "simulated board: %s\n", qPrintable(why));
        std::exit(1);
    });
    sim.start(DemoBoard::findSimulator(QCoreApplication::applicationDirPath()), std::chrono::seconds(10),
              {QStringLiteral("--model"), QStringLiteral("uart2216"), QStringLiteral("--storage"), storage.path()});
    if (!waitFor([&port] { return port != 0; }))
        return 1;

    bool ok = true;
    for (const Language &language : {Language{"en", "English"}, Language{"zh-CN", "zh-CN"}, Language{"zh-TW", "zh-TW"}}) {
        for (const bool minimum : {false, true}) {
            QTemporaryDir config;
            QFile ini(config.filePath(QStringLiteral("config.ini")));
            if (!ini.open(QIODevice::WriteOnly))
                return 1;
            ini.write(QByteArray("[Config]\r\nLang=") + language.config + "\r\n");
            ini.close();

            auto window = std::make_unique<Tmain>(AppOptions::parse(
                {QStringLiteral("korvand"), QStringLiteral("--config-dir"), config.path(), QStringLiteral("--connect"),
                 QStringLiteral("tcp://127.0.0.1:%1").arg(port)}));
            Tmain *w = window.get();
            w->show();
            if (minimum)
                w->resize(w->minimumSize().expandedTo(w->minimumSizeHint()));
            else
                w->resize(1000, 680);
            if (!waitFor([w] { return !w->link().identity().firmwareversion.isEmpty(); }))
                return 1;
            const QString size = minimum ? QStringLiteral("min") : QStringLiteral("1000x680");
            const auto name = [&](const char *view) {
                return out.filePath(QStringLiteral("%1-%2-%3.png").arg(QLatin1StringView(view), QLatin1StringView(language.tag), size));
            };

            w->editor().commandList()->setLines(kRows);
            w->editor().commandGrid()->selectRow(3);
            ok = save(w, name("main")) && ok;

            // The file tab with a stored file read back.
            auto *tabs = w->findChild<QTabWidget *>(QStringLiteral("TabControl1"));
            w->storage().menufileRefreshClick();
            if (!waitFor([w] { return w->storage().boardFiles()->count() >= 2; }))
                return 1;
            const QList<BoardFile> files = w->storage().boardFiles()->files();
            for (int row = 0; row < files.size(); ++row) {
                if (files[row].name == QLatin1StringView("walk.txt"))
                    w->findChild<ListGrid *>(QStringLiteral("GridFile"))->selectRow(row);
            }
            w->storage().MenufileopenClick();
            if (!waitFor([w] { return w->storage().readData()->count() == kRows.size(); }))
                return 1;
            tabs->setCurrentIndex(1);
            ok = save(w, name("files")) && ok;

            // An in-window dialog: the delete question, answered No.
            w->storage().MenufiledelClick();
            if (!waitFor([] { return TMsgFrame::CurrentMsgFrame() != nullptr; }))
                return 1;
            ok = save(w, name("dialog")) && ok;
            TMsgFrame::CurrentMsgFrame()->button(TMsgDlgBtn::mbNo)->click();
            waitFor([] { return TMsgFrame::CurrentMsgFrame() == nullptr; });
            tabs->setCurrentIndex(0);

            // Move mode with the colour picker of channel 3.
            if (auto *move = w->findChild<QAction *>(QStringLiteral("Menu2_Move")))
                move->trigger();
            // The picker opens on a double-click on the channel's round handle.
            if (auto *servo = w->findChild<TFServo *>(QStringLiteral("Servo3"))) {
                if (auto *handle = servo->findChild<QWidget *>(QStringLiteral("setting"))) {
                    const QPointF at = QRectF(handle->rect()).center();
                    QMouseEvent click(QEvent::MouseButtonDblClick, at, handle->mapToGlobal(at), Qt::LeftButton,
                                      Qt::LeftButton, Qt::NoModifier);
                    QCoreApplication::sendEvent(handle, &click);
                }
            }
            ok = save(w, name("move")) && ok;
            if (auto *move = w->findChild<QAction *>(QStringLiteral("Menu2_Move")))
                move->trigger();

            // The timeline beside the list, with room to show it: three rows selected
            // and the pose scrubbed to 2.2 s.
            if (auto *splitter = w->findChild<QSplitter *>(QStringLiteral("Splitter"))) {
                const int total = splitter->sizes().value(0) + splitter->sizes().value(1);
                splitter->setSizes({total - 330, 330});
            }
            w->editor().commandList()->setLines(kWalk);
            settle();
            TimelineView *view = w->timeline().view();
            view->fitAll();
            w->editor().commandGrid()->selectRow(3);
            w->editor().commandGrid()->selectionModel()->select(
                QItemSelection(w->editor().commandList()->index(3, 0), w->editor().commandList()->index(5, 3)),
                QItemSelectionModel::Select);
            const QPoint ruler(int(view->scale().xOf(2200)), 5);
            QMouseEvent press(QEvent::MouseButtonPress, ruler, view->mapToGlobal(ruler), Qt::LeftButton, Qt::LeftButton,
                              Qt::NoModifier);
            QMouseEvent release(QEvent::MouseButtonRelease, ruler, view->mapToGlobal(ruler), Qt::LeftButton,
                                Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(view, &press);
            QCoreApplication::sendEvent(view, &release);
            ok = save(w, name("timeline")) && ok;

            // Smoothing the selected moves, previewed on the timeline.
            w->timeline().smoothClick();
            if (!waitFor([] { return TsvFormSmooth::current() != nullptr; }))
                return 1;
            ok = save(w, name("smooth")) && ok;
            TsvFormSmooth::current()->btExitClick();
            waitFor([] { return TsvFormSmooth::current() == nullptr; });
            w->closeWithoutAsking();
        }
    }
    return ok ? 0 : 1;
}
