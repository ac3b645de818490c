#pragma once

#include <QString>

#include <optional>

// The link a front end was asked to open at start: a TCP address, a serial device at an
// optional rate, or the simulated board of --demo. Shared by the window and the
// command-line tool, so that "--connect" means the same in both.
struct LinkTarget
{
    bool tcp = false;
    QString host;
    quint16 port = 0;
    QString device; // any path is a serial device, whatever its name
    QString baud;   // with a device; empty = the saved or default rate
    bool demo = false;

    bool isSet() const { return tcp || !device.isEmpty() || demo; }

    // "tcp://HOST:PORT" or a device path; nothing and a reason when it cannot be used.
    static std::optional<LinkTarget> parse(const QString &text, QString *error);
    // A positive whole number of baud; nothing and a reason otherwise.
    static std::optional<QString> parseBaud(const QString &text, QString *error);
};
