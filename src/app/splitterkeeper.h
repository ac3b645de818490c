#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>

class QSplitter;
class Settings;

// Keeps the place of a divider in config.ini (by default the one between the servo
// panel and the tabs): restores it at start, and writes it shortly after the user
// stops moving it.
class SplitterKeeper final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SplitterKeeper)

public:
    static constexpr std::chrono::milliseconds kSaveDelay{400};

    // report learns whether each write reached the disk.
    SplitterKeeper(QSplitter *splitter, Settings &settings, std::function<void(bool)> report,
                   QObject *parent = nullptr, QString key = {});

    // Applies the stored place; a window of another height shares its room out in the
    // same proportion.
    void restore();
    // Writes the current place now.
    void save();

private:
    QSplitter *m_splitter;
    Settings &m_settings;
    std::function<void(bool)> m_report;
    QString m_key;
    QTimer m_saveTimer;
};
