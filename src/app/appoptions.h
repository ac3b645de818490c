#pragma once

#include <QString>
#include <QStringList>

// The program's command line.
struct AppOptions
{
    enum class Action
    {
        Run,
        ShowHelp,
        ShowVersion,
        Error,
    };

    Action action = Action::Run;
    QString error;     // for Action::Error
    QString helpText;  // for Action::ShowHelp
    QString file;      // an action file to open at start
    QString warning;   // for standard error; the start goes on
    QString configDir; // folder of config.ini and set.ini; empty = the default
    // --connect: either a TCP address or a device path, opened at start.
    bool connectTcp = false;
    QString connectHost;
    quint16 connectPort = 0;
    QString connectDevice;
    QString baud; // --baud, with a device
    bool demo = false; // --demo: start the simulated board and connect to it

    static AppOptions parse(const QStringList &arguments);
};
