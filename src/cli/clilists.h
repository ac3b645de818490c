#pragma once

#include "cli/climessage.h"
#include "editor/actionfiles.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class MotionGate;
class Settings;

// Command lists from and to files for the tool: the window's own open and save of
// ".kvx" and ".txt" files, against the panel and references that config.ini holds
// (what the window would show at its start).
class CliLists
{
public:
    using Pulses = ActionFiles::Pulses;

    explicit CliLists(const Settings &settings);

    struct Loaded
    {
        std::optional<CliMessage> error; // set: nothing else is valid
        QStringList lines;
        Pulses references{}; // the file's own when it keeps them, else config.ini's
    };
    // Opens as File → Open does: an action file's rows made absolute against its saved
    // references, a command file's rows as they stand.
    Loaded open(const QString &path) const;
    // Saves as File → Save does: ".kvx" with config.ini's panel, else a command file.
    std::optional<CliMessage> save(const QString &path, const QStringList &lines, const Pulses &references) const;

    // A row the board cannot take, or one the safety limits would change.
    struct Finding
    {
        int row = 0; // from 1, as the list numbers rows
        CliMessage what;
    };
    static QList<Finding> check(const QStringList &lines, const MotionGate &gate, const Pulses &references);

    // config.ini's recorded references (ReferPosition), 1500 where it names none.
    static Pulses references(const Settings &settings);

private:
    const Settings &m_settings;
};
