/*
 * Turns the command line into options, starts the simulator and runs the event loop until the
 * simulator reports an exit code. Help returns 0, bad options 2 and a failed start 1, all before
 * the loop is entered.
 */
#include "simapp.h"
#include "simoptions.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("korvand-board-sim"));

    SimOptions options;
    const SimOptions::ParseResult parsed = SimOptions::parse(QCoreApplication::arguments(), options);
    if (parsed.status == SimOptions::Status::Help) {
        std::fputs(parsed.text.toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (parsed.status == SimOptions::Status::Error) {
        std::fprintf(stderr, "korvand-board-sim: %s\nTry 'korvand-board-sim --help'.\n",
                     parsed.text.toLocal8Bit().constData());
        return 2;
    }

    // A host that vanishes mid-write must not kill the board.
    std::signal(SIGPIPE, SIG_IGN);

    // Declared after app, so it is destroyed first, while the application object still exists.
    SimApp sim(options);
    QObject::connect(&sim, &SimApp::finished, &app, [](int code) { QCoreApplication::exit(code); });
    QString error;
    if (!sim.start(&error)) {
        std::fprintf(stderr, "korvand-board-sim: %s\n", error.toLocal8Bit().constData());
        return 1;
    }
    return app.exec();
}
