#pragma once

#include "cli/climessage.h"
#include "link/linktarget.h"

#include <QString>
#include <QStringList>

#include <optional>

// The command line of korvand-cli: the common options, the command and its arguments.
// Everything a usage error can be is found here, before anything is opened.
struct CliOptions
{
    enum class Action
    {
        Run,
        Help,
        Version,
        Error,
    };

    Action action = Action::Run;
    CliMessage error; // for Action::Error

    QString command;
    QStringList args; // the command's own arguments, in order

    std::optional<LinkTarget> connect; // --connect (with --baud); none = the saved link
    QString configDir;
    bool json = false;
    bool quiet = false;
    bool cycle = false;    // play
    bool relative = false; // convert
    bool yes = false;      // format
    QString output;        // read -o

    // The commands, in the order the help lists them.
    static const QStringList &commands();
    // Whether a command needs the board.
    static bool needsBoard(const QString &command);

    // arguments[0] is the program name, as in QCoreApplication::arguments().
    static CliOptions parse(const QStringList &arguments);
};
