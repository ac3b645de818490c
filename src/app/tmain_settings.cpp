// Start-up and shutdown of the main window: loading config.ini into the window and
// the panel, and the save when the window closes.
#include "tmain.h"

#include "panel/colortext.h"
#include "panel/referencestring.h"
#include "panel/servopanel.h"
#include "panel/tfservo.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>

void Tmain::LoadSettings()
{
    FLanguage = m_settings.language();
    m_current.insert(Settings::kDelaySendTime, m_settings.value(Settings::kDelaySendTime));
    EditHost->setText(m_settings.tcpHost());
    Editport->setText(m_settings.tcpPort());
    Comportname = m_settings.com();
    Comportbaud = m_settings.baud();

    const QString image = m_settings.value(Settings::kImageUrl);
    if (image != QLatin1StringView("Null") && QFile::exists(image))
        m_panel->loadBackground(image);

    for (const QString &key : {Settings::k3dofPitch, Settings::k3dofRoll, Settings::k3dofWu,
                               Settings::kDonotTipAGF, Settings::kFMQ, Settings::kServoAngle,
                               Settings::kServoShowAngle})
        m_current.insert(key, m_settings.value(key));

    // A mode that is not a whole number of a known angle falls back to the default.
    bool angleOk = false;
    int angle = m_current.value(Settings::kServoAngle).trimmed().toInt(&angleOk);
    if (!angleOk || (angle != 180 && angle != 270 && angle != 360))
        angle = Settings::defaultValue(Settings::kServoAngle).toInt();
    const bool showAngle = m_current.value(Settings::kServoShowAngle) == QLatin1StringView("1");
    m_panel->setAngleDisplay(angle, showAngle);
    for (int n = 1; n <= 32; ++n) {
        TFServo *servo = m_panel->servo(n);
        const QString text = m_settings.file().value(Settings::colorKey(n));
        if (const std::optional<TAlphaColor> color = ColorText::fromText(text); color && !text.isEmpty())
            servo->SetServoColor(*color);
        servo->updatePartColors();
    }

    if (const QString list = m_settings.value(Settings::kFileList); !list.isEmpty())
        readfilename(list + QStringLiteral("\r\n"));

    m_dispatcher.state().donotsend = true;
    m_panel->XMLtoServoXY(true, m_settings.value(Settings::kServoSet));
    m_dispatcher.state().donotsend = false;

    SetReferPosition(m_settings.value(Settings::kReferPosition));

    for (const QString &key : Settings::uartBaudKeys() + Settings::ps2Keys() + Settings::nrfKeys())
        m_current.insert(key, m_settings.value(key));
}

void Tmain::SetReferPosition(const QString &temp)
{
    for (const ReferenceString::Entry &e : ReferenceString::parse(temp)) {
        TFServo *servo = m_panel->servo(e.channel);
        servo->SetServoCK(std::clamp(e.pulse, 500, 2500));
        servo->SetServoXD(servo->GetServoDQ() - servo->GetServoCK());
        m_panel->Servocankao()[e.channel] = servo->GetServoCK();
    }
}

void Tmain::deleteUpdateBackup()
{
    // Left beside the executable by an online update; a failure is of no consequence.
    QFile::remove(QCoreApplication::applicationFilePath() + QStringLiteral(".~bak"));
}

void Tmain::FormClose()
{
    FDisableUpdate = true;
    QString references;
    QList<QPair<QString, QString>> values;
    for (int n = 1; n <= 32; ++n)
        references += QStringLiteral("#%1P%2").arg(n).arg(m_panel->servo(n)->GetServoCK());
    values.append({Settings::kServoSet, m_panel->ServoXYtoString()});
    values.append({Settings::kReferPosition, references});
    values.append({Settings::kFileList, storedFileList()});
    for (int n = 1; n <= 32; ++n)
        values.append({Settings::colorKey(n), ColorText::toText(m_panel->servo(n)->GetServoColor())});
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
    if (m_debugForm)
        m_debugForm->close();
    event->accept();
    emit closed();
}
