#pragma once

#include <QList>
#include <QPair>
#include <QString>

class LanguagePass;

// What the main window asks of every feature module: its captions in the current
// language, and the values it keeps when the window closes.
class Feature
{
public:
    using Values = QList<QPair<QString, QString>>;

    virtual ~Feature() = default;
    // Runs after the window's own pass, which has captioned every control by name.
    virtual void SetLanguage(const LanguagePass &pass) = 0;
    // Adds the config.ini values to write when the window closes; none by default.
    virtual void saveAtShutdown(Values &values) { Q_UNUSED(values) }
};
