#pragma once

#include <QString>
#include <QStringList>

// Something the tool tells the user: a message of the text table and the values for
// its %1, %2 …, worded in the chosen language only when it is printed.
struct CliMessage
{
    QString key;
    QStringList args;

    bool operator==(const CliMessage &) const = default;
};
