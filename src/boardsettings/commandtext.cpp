/*
 * Applies the board's file-name check to command texts, so both keep to the same character rule.
 */
#include "commandtext.h"

#include "storage/boardfilenames.h"

bool CommandText::isSendable(QStringView text)
{
    return BoardFileNames::isSafe(text);
}

int CommandText::firstUnsendable(const QStringList &texts)
{
    for (qsizetype i = 0; i < texts.size(); ++i) {
        if (!isSendable(texts.at(i)))
            return int(i);
    }
    return -1;
}
