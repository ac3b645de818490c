#pragma once

#include "panel/commandlines.h"
#include "editor/fileerror.h"
#include "panel/colortext.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// Opening and saving the command list: the window's OpenConfig, SaveConfig, Opentxt and
// Opentxtxd as functions of the file and the panel's values. Nothing is changed here;
// the result says what the list, the panel and Servocankao become, or why the file
// cannot be used, in which case the window must leave everything as it was.
class ActionFiles
{
public:
    using Pulses = CommandLines::Pulses;

    struct Opened
    {
        std::optional<FileError> error; // set: nothing else is valid
        bool actionFile = false;        // read as an action file: it becomes FFileName
        QStringList lines;              // the list's new rows, in order
        // Complete open of an action file that holds a panel: apply it with
        // XMLtoServoXY(false, ...), which records the same Servocankao as below.
        std::optional<QString> panelState;
        // The recorded references after the open, when the open changes them.
        std::optional<Pulses> Servocankao;
    };

    // What a save takes from the panel.
    struct Panel
    {
        QString ServoPosition;                                         // ServoXYtoString
        std::array<TAlphaColor, CommandLines::kChannels + 1> colors{}; // index 1..32
        Pulses ServoCK{};                                              // every widget's reference
    };

    // An action file name (see ActionFileNames): its lines made absolute, against the
    // references saved in the file (wanzheng, "complete") or against ServoCK
    // ("relative"). Any other name: the file's lines unchanged.
    // Errors: Tmain.FileReadFailed, Tmain.NotActionFile.
    static Opened OpenConfig(const QString &aFileName, bool wanzheng, const Pulses &ServoCK,
                             const Pulses &Servocankao);

    // A command file, blanks removed; with wanzheng false its relative lines are made
    // absolute against ServoCK, which also becomes Servocankao.
    static Opened Opentxt(const QString &aFileName, bool wanzheng, const Pulses &ServoCK);

    // A relative command file kept relative: blanks removed, every pulse signed.
    static Opened Opentxtxd(const QString &aFileName);

    // An action file for an action file name (rows in relative form against the
    // panel's ServoCK), else a command file of the rows as they stand. The old file is
    // replaced only by a complete new one. Errors: Tmain.LineNotSavable,
    // Tmain.LineNotRereadable (nothing written), Tmain.FileSaveFailed.
    static std::optional<FileError> SaveConfig(const QString &aFileName, const QStringList &lines,
                                               const Panel &panel);

    // The recorded references that a complete open takes from a panel state string:
    // P - D of every entry that has a relative value; other channels keep theirs.
    static Pulses referencesOf(const QString &panelState, const Pulses &Servocankao);
};
