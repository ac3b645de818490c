#pragma once

#include "panel/commandlines.h"
#include "timeline/mirrorpairs.h"

#include <QString>

#include <optional>

// "Mirror rows": each group of a paired channel moves to its partner, its value kept
// (swap) or turned about the references (swap and invert: the offset from one
// channel's reference becomes the same offset the other way from the partner's).
// Everything else in the line stays as it is, so mirroring twice gives the line back
// byte for byte.
class RowMirror
{
public:
    // The mirrored line; the line itself when it names no paired channel or is no
    // servo line; none when an inverted value cannot be written so that it mirrors
    // back exactly (a value with other characters in it, a pulse that would turn
    // negative): such a row is left as it stands.
    static std::optional<QString> mirror(const QString &line, const MirrorPairs &pairs,
                                         const CommandLines::Pulses &references);
};
