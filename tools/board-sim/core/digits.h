#pragma once

#include <QByteArrayView>

// True for a non-empty run of ASCII digits: the numbers the host writes.
inline bool allDigits(QByteArrayView text)
{
    if (text.isEmpty())
        return false;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}
