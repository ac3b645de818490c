#pragma once

#include "link/linktarget.h"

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
    // --connect (a TCP address or a device path, with --baud) or --demo, opened at start.
    LinkTarget connect;

    static AppOptions parse(const QStringList &arguments);
};
