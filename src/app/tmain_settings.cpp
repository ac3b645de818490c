// Start-up and shutdown of the main window: loading config.ini into the features, and
// the save when the window closes.
#include "tmain.h"

#include "link/linkfeature.h"
#include "panel/panelfeature.h"
#include "storage/storagefeature.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>

void Tmain::LoadSettings()
{
    m_linkFeature->loadAtStart();
    m_storage->loadAtStart();
    m_panelFeature->loadAtStart();
}

void Tmain::deleteUpdateBackup()
{
    // Left beside the executable by an online update; a failure is of no consequence.
    QFile::remove(QCoreApplication::applicationFilePath() + QStringLiteral(".~bak"));
}

void Tmain::FormClose()
{
    FDisableUpdate = true;
    Feature::Values values;
    for (Feature *feature : m_features)
        feature->saveAtShutdown(values);
    reportSettingsWrite(m_settings.setValues(values));
}

void Tmain::MenuexitClick()
{
    // Ends at once, without the save that closing the window does; exit() rather
    // than quit(), which would close the window the normal way first.
    m_exiting = true;
    QCoreApplication::exit(0);
}

void Tmain::closeEvent(QCloseEvent *event)
{
    if (!m_exiting)
        FormClose();
    m_linkFeature->shutdown();
    event->accept();
    emit closed();
}
