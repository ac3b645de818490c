#pragma once

#include <QString>

#include <optional>

// The fields of the fall-sensor settings command and the readings that feed them.
namespace MpuFormat {

// Pitch and roll: a sign and three digits ("+012", "-005", "+000", "+400").
QString angleField(int value);
// The tolerance: two digits ("05", "50").
QString toleranceField(int value);
// A reading's text as the whole number a live box shows: nearest whole number, held to
// -400..400; nothing for text that is no number.
std::optional<int> readingValue(const QString &text);

} // namespace MpuFormat
