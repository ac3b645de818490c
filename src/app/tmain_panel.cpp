// The servo panel's place in the main window: its commands go to the board and its
// layout and picture choices go to config.ini.
#include "tmain.h"

#include "panel/servopanel.h"

#include <QSlider>

void Tmain::connectPanel()
{
    m_trackBar = m_panel->TrackBar1();
    m_trackBar->setParent(ToolBar1);
    m_trackBar->setGeometry(ToolBar1->width() - 205, 10, 200, 12);
    m_trackBar->show();

    connect(m_panel, &ServoPanel::sendRequested, this, &Tmain::SendData);
    connect(m_panel, &ServoPanel::layoutSaved, this,
            [this](const QString &state) { reportSettingsWrite(m_settings.setValue(Settings::kServoSet, state)); });
    connect(m_panel, &ServoPanel::imageChosen, this,
            [this](const QString &path) { reportSettingsWrite(m_settings.setValue(Settings::kImageUrl, path)); });
    connect(m_panel, &ServoPanel::imageFailed, this, [this](const QString &path) {
        ShowTaost(LangString(QStringLiteral("Tmain.ImageLoadFailed")).arg(path), 3);
    });
}
