/*
 * Parses the command line, answers help, version and errors on the console, and otherwise shows
 * the main window and runs the event loop. Those three cases return before a window is built, with
 * exit code 0 for help and version and 2 for an error.
 */
#include "app/appoptions.h"
#include "settings/signalcloser.h"
#include "app/tmain.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    // Has to exist before the options are parsed: it removes Qt's own arguments, which the parser
    // would otherwise reject as unknown.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KORVAND"));
    QApplication::setApplicationVersion(QStringLiteral(KORVAND_VERSION));

    const AppOptions options = AppOptions::parse(QApplication::arguments());
    switch (options.action) {
    case AppOptions::Action::ShowHelp:
        std::fputs(qPrintable(options.helpText), stdout);
        return 0;
    case AppOptions::Action::ShowVersion:
        std::printf("KORVAND %s\n", KORVAND_VERSION);
        return 0;
    case AppOptions::Action::Error:
        std::fprintf(stderr, "korvand: %s\n", qPrintable(options.error));
        return 2;
    case AppOptions::Action::Run:
        break;
    }
    if (!options.warning.isEmpty())
        std::fprintf(stderr, "korvand: %s\n", qPrintable(options.warning));

    Tmain window(options);
    // Closing the main window ends the program even while the debug monitor is open.
    QObject::connect(&window, &Tmain::closed, &app, &QApplication::quit, Qt::QueuedConnection);
    SignalCloser closer;
    QObject::connect(&closer, &SignalCloser::closeRequested, &window, &Tmain::closeWithoutAsking);
    window.show();
    return app.exec();
}
