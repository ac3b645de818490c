#pragma once

#include "boardmodel.h"
#include "boardoptions.h"
#include "faultoptions.h"

#include <QString>
#include <QStringList>

#include <optional>

// Everything the command line decides.
struct SimOptions {
    enum class Status { Ok, Help, Error };
    struct ParseResult {
        Status status = Status::Ok;
        QString text; // the help text or the error message
    };

    std::optional<quint16> tcpPort;
    bool pty = false;
    // The serial rate the board listens at: on the pty, what the host sends at another
    // rate is lost, as on a real UART. None: any rate.
    std::optional<int> ptyBaud;
    BoardModel model = BoardModel::Plain;
    QString firmware = QStringLiteral("V1170316");
    QString logFile;
    QString timeLogFile;
    bool timeLogMonotonic = false; // stamp events with the system-wide monotonic clock
    FaultOptions faults;
    BoardOptions board;

    // arguments[0] is the program name, as in QCoreApplication::arguments().
    static ParseResult parse(const QStringList &arguments, SimOptions &options);
};
