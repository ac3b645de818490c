// The servo panel's place in the main window: its commands go to the board, its layout
// and picture choices go to config.ini, and the reference positions and read-back
// positions come back to it.
#include "tmain.h"

#include "editor/pwmread.h"
#include "panel/servopanel.h"
#include "panel/tfservo.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

// Takes the slider out of the panel into the toolbar, then wires the panel's signals. The panel
// itself neither sends nor saves: commands go through SendData, choices through the settings.
void Tmain::connectPanel()
{
    m_trackBar = m_panel->TrackBar1();
    m_trackBar->setParent(ToolBar1);
    // The slider is 200 wide and ends 5 pixels before the right edge: in a bar of 1000 it starts
    // at 795.
    m_trackBar->setGeometry(ToolBar1->width() - 205, 10, 200, 12);
    // Changing a widget's parent hides it, so it has to be shown again.
    m_trackBar->show();
    m_panel->setTimeTextSource([this] { return Edittime->text(); });

    connect(m_panel, &ServoPanel::sendRequested, this, &Tmain::SendData);
    connect(m_panel, &ServoPanel::layoutSaved, this,
            [this](const QString &state) { reportSettingsWrite(m_settings.setValue(Settings::kServoSet, state)); });
    connect(m_panel, &ServoPanel::imageChosen, this,
            [this](const QString &path) { reportSettingsWrite(m_settings.setValue(Settings::kImageUrl, path)); });
    connect(m_panel, &ServoPanel::imageFailed, this, [this](const QString &path) {
        ShowTaost(LangString(QStringLiteral("Tmain.ImageLoadFailed")).arg(path), 3);
    });

    // The entries are looked up by name and used without a null check, so these names must exist
    // in the panel's menu.
    for (const auto &[name, handler] : {std::pair{u"MenuReadCK", &Tmain::MenuReadCKClick},
                                        std::pair{u"MenuItem8", &Tmain::MenuItem8Click},
                                        std::pair{u"MenuItem9", &Tmain::MenuItem9Click}}) {
        QAction *a = m_panel->menuAction(name);
        a->setEnabled(true);
        connect(a, &QAction::triggered, this, handler);
    }
    connect(m_panel, &ServoPanel::btnreadpwmClicked, this, &Tmain::btnreadpwmClick);
    connect(m_panel, &ServoPanel::btnslClicked, this, &Tmain::btnslClick);
    connect(m_panel, &ServoPanel::btnstopClicked, this, &Tmain::btnstopClick);
    connect(m_panel, &ServoPanel::editbarnumDoubleClicked, this, &Tmain::EditbarnumRead);
    connect(m_panel, &ServoPanel::labDoubleClicked, this, &Tmain::ServoDblClick);
}

void Tmain::MenuReadCKClick()
{
    SendData(QStringLiteral("#ReCK\r\n"));
}

// Makes the present positions the new references: each shown channel gets its position as
// reference and an offset of 0. Channel 3 at 1600, shown alone, is saved as "#3P1600" and sent as
// "#CK#3P1600T1000".
void Tmain::MenuItem8Click()
{
    bool &donotsend = m_dispatcher.state().donotsend;
    // Raised while the servo controls are being set and lowered before the one combined command
    // goes out.
    donotsend = true;
    QString references;
    for (int n = 1; n <= ServoPanel::kChannels; ++n) {
        if (!m_panel->channelShown(n))
            continue;
        TFServo *servo = m_panel->servo(n);
        const int p = servo->GetServoDQ();
        references += QStringLiteral("#%1P%2").arg(n).arg(p);
        servo->SetServoCK(p);
        servo->SetServoXD(0);
    }
    reportSettingsWrite(m_settings.setValue(Settings::kReferPosition, references));
    donotsend = false;
    SendData(QStringLiteral("#CK") + references + QStringLiteral("T1000\r\n"));
}

// The way back from MenuItem8Click: the references become positions, first on the panel and then
// on the board. Hidden channels are left out.
void Tmain::MenuItem9Click()
{
    QString references;
    for (int n = 1; n <= ServoPanel::kChannels; ++n) {
        if (m_panel->channelShown(n))
            references += QStringLiteral("#%1P%2").arg(n).arg(m_panel->servo(n)->GetServoCK());
    }
    bool &donotsend = m_dispatcher.state().donotsend;
    donotsend = true;
    CmdtoServoPosition(references);
    donotsend = false;
    SendData(references + QStringLiteral("T2000\r\n"));
}

void Tmain::btnreadpwmClick()
{
    SendData(QStringLiteral("#255PRAD\r\n"));
}

void Tmain::btnslClick()
{
    SendData(QStringLiteral("#255PULK\r\n"));
}

void Tmain::btnstopClick()
{
    SendData(QStringLiteral("#STOP\r\n"));
}

// Asks for one channel's position, and only from a board that applyIdentity has marked as a uart
// board.
void Tmain::EditbarnumRead(int channel)
{
    if (m_identity.isuartboard && !m_panel->isMoveMode())
        SendData(QStringLiteral("#%1PRAD\r\n").arg(channel));
}

// In move mode the channel is sent as an ID padded to three digits, so 7 gives "#255PID007";
// otherwise it is addressed directly, as "#7PULK".
void Tmain::ServoDblClick(int channel)
{
    if (!m_identity.isuartboard)
        return;
    if (m_panel->isMoveMode())
        SendData(QStringLiteral("#255PID%1\r\n").arg(channel, 3, 10, QLatin1Char('0')));
    else
        SendData(QStringLiteral("#%1PULK\r\n").arg(channel));
}

// The pose starts from the panel's present state, and only the channels named in the result are
// written back. Without a time in the reply the time field keeps its text.
void Tmain::pwmtoServoPosition(const QString &temp)
{
    PanelPose pose = panelPose();
    const PwmRead::Result result = PwmRead::pwmtoServoPosition(temp, pose);
    if (result.time)
        Edittime->setText(*result.time);
    for (int n : result.channels)
        m_panel->servo(n)->SetServoDQ(pose.ch[n].P);
}
