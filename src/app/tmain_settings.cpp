// Start-up and shutdown of the main window: loading config.ini into the features, and
// the save when the window closes.
#include "tmain.h"

#include "link/linkfeature.h"
#include "panel/panelfeature.h"
#include "storage/storagefeature.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>

#include <memory>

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
    // Ends without the save that closing the window does; exit() rather than quit(),
    // which would close the window the normal way first.
    settleFeatures(0, [this] {
        m_exiting = true;
        QCoreApplication::exit(0);
    });
}

void Tmain::settleFeatures(std::size_t first, std::function<void()> done)
{
    if (first >= m_features.size()) {
        done();
        return;
    }
    m_features[first]->beforeClose([this, first, done] { settleFeatures(first + 1, done); });
}

void Tmain::closeWithoutAsking()
{
    m_closeSettled = true;
    close();
}

void Tmain::closeEvent(QCloseEvent *event)
{
    if (!m_closeSettled && !m_exiting) {
        // Settled at once when nothing asks; after a question the window is closed
        // again, since a close() from inside this handler would be ignored.
        auto later = std::make_shared<bool>(false);
        auto settledNow = std::make_shared<bool>(false);
        settleFeatures(0, [this, later, settledNow] {
            if (*later)
                closeWithoutAsking();
            else
                *settledNow = true;
        });
        *later = true;
        if (!*settledNow) {
            event->ignore();
            return;
        }
        m_closeSettled = true;
    }
    if (!m_exiting)
        FormClose();
    m_linkFeature->shutdown();
    event->accept();
    emit closed();
}
