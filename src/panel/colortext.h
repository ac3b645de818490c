#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// A colour as the channel widgets and the stored files carry it: 0xAARRGGBB.
using TAlphaColor = quint32;

// The text form of a colour: an SVG 1.1 keyword ("Cornflowerblue") when the colour is
// one, else "#" and eight upper-case hex digits AARRGGBB.
class ColorText
{
public:
    static QString toText(TAlphaColor color);

    // Accepts a keyword in any case, optionally prefixed "cla"; "#" or "x" and hex
    // digits; or plain decimal digits. Anything else, or a value above 32 bits, is
    // rejected.
    static std::optional<TAlphaColor> fromText(QStringView text);

    // Red, green and blue flipped, alpha kept: the label and handle colour that
    // stands out against a face of this colour.
    static constexpr TAlphaColor inverted(TAlphaColor color) { return color ^ 0x00FFFFFFu; }
};
