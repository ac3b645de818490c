/*
 * Reads a signed int from the front of a text, holding it within range digit by digit.
 */
#include "numbertext.h"

#include <limits>

namespace NumberText {

int leadingInt(QStringView text)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    qint64 value = 0;
    // One above INT_MAX, so that INT_MIN's magnitude still fits; capping at each digit keeps long
    // input from overflowing qint64.
    constexpr qint64 cap = qint64(std::numeric_limits<int>::max()) + 1;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        value = std::min(cap, value * 10 + (text[i].unicode() - u'0'));
    value = negative ? -value : value;
    return int(std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace NumberText
