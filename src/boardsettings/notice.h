#pragma once

#include <QString>
#include <QStringList>

// Something to tell the user: a message key of the text table, the texts for its %1,
// %2 …, and how many seconds the toast stays. Core code hands these out instead of
// display texts.
struct Notice
{
    QString key;
    QStringList args;
    int seconds = 2;

    bool operator==(const Notice &) const = default;
};

// The notice in the given language, its placeholders filled.
QString noticeText(const Notice &notice, const QString &language);
