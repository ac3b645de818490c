/*
 * Ties each board variant to its option name and its identity words through one table. The sensor
 * and receiver answers are not stored but searched for in those words, so editing the words in the
 * table changes these answers too.
 */
#include "boardmodel.h"

#include <array>

namespace {

struct ModelEntry {
    BoardModel model;
    const char *name;
    const char *words;
};

// "PWM32" must contain neither "UART" nor "2216", or the host would take it for another board.
constexpr std::array<ModelEntry, 4> kModels{{
    {BoardModel::Plain, "plain", "PWM32"},
    {BoardModel::Uart, "uart", "UART"},
    {BoardModel::M2216, "2216", "2216"},
    {BoardModel::Uart2216, "uart2216", "UART2216"},
}};

const ModelEntry &entryFor(BoardModel model)
{
    for (const ModelEntry &entry : kModels) {
        if (entry.model == model)
            return entry;
    }
    // Reached only for a value without a table entry; it is then treated as the plain board.
    return kModels.front();
}

} // namespace

std::optional<BoardModel> boardModelFromName(QStringView name)
{
    for (const ModelEntry &entry : kModels) {
        // The match is exact, including case: "uart" is found, "UART" is not.
        if (name == QLatin1String(entry.name))
            return entry.model;
    }
    return std::nullopt;
}

QString boardModelName(BoardModel model)
{
    return QString::fromLatin1(entryFor(model).name);
}

QStringList boardModelNames()
{
    QStringList names;
    for (const ModelEntry &entry : kModels)
        names << QString::fromLatin1(entry.name);
    return names;
}

QByteArray boardModelWords(BoardModel model)
{
    return QByteArray(entryFor(model).words);
}

bool hasFallSensor(BoardModel model)
{
    const QByteArray words = boardModelWords(model);
    return words.contains("UART") || words.contains("2216");
}

bool hasRadioReceiver(BoardModel model)
{
    // "UART2216" and "2216" have the receiver; "UART" alone has only the fall sensor.
    return boardModelWords(model).contains("2216");
}
