/*
 * Creates the Qt application object before CliApp runs, and returns CliApp's result as the exit
 * status.
 */
#include "cli/cliapp.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("korvand-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KORVAND_VERSION));
    return CliApp().run(QCoreApplication::arguments());
}
