/*
 * Keeps a splitter's pane sizes in the settings. Each move of the divider restarts a single-shot
 * timer, and when it runs out the sizes are saved and the result is reported.
 */
#include "splitterkeeper.h"

#include "settings/settings.h"

#include <QSplitter>

SplitterKeeper::SplitterKeeper(QSplitter *splitter, Settings &settings, std::function<void(bool)> report,
                               QObject *parent, QString key)
    : QObject(parent)
    , m_splitter(splitter)
    , m_settings(settings)
    , m_report(std::move(report))
    , m_key(key.isEmpty() ? Settings::kSplitterSizes : std::move(key))
{
    m_saveTimer.setSingleShot(true);
    m_saveTimer.setInterval(kSaveDelay);
    connect(&m_saveTimer, &QTimer::timeout, this, &SplitterKeeper::save);
    // A drag moves the divider many times; one write once it rests.
    connect(m_splitter, &QSplitter::splitterMoved, &m_saveTimer, qOverload<>(&QTimer::start));
}

void SplitterKeeper::restore()
{
    // Sizes saved for another number of panes are ignored, so two stored values leave a three-pane
    // splitter as it is.
    const QList<int> sizes = m_settings.splitterSizes(m_key);
    if (sizes.size() == m_splitter->count())
        m_splitter->setSizes(sizes);
}

void SplitterKeeper::save()
{
    // A direct call may come while the timer is running; stopping it avoids a second write.
    m_saveTimer.stop();
    const bool ok = m_settings.setSplitterSizes(m_splitter->sizes(), m_key);
    if (m_report)
        m_report(ok);
}
