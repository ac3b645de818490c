/*
 * Joins the four board-settings dialogs to the controller through signal connections. Each Show
 * function asks the controller for the values held now, creates its dialog through
 * DialogFrame::createOnce, connects the dialog's signals and only then shows it. Input runs from
 * the dialog to the controller, and where a request can be refused, the controller's return value
 * decides between the dialog's accept and refuse calls. Replies run the other way, through
 * connections made once in the constructor that look up the open dialog at each signal.
 */
#include "boardsettingsdialogs.h"

#include "boardsettingscontroller.h"
#include "tsvformmpu6050.h"
#include "tsvformnrf24.h"
#include "tsvformoptions.h"
#include "tsvformps2.h"
#include "ui/messagelayer.h"

BoardSettingsDialogs::BoardSettingsDialogs(MessageLayer *layer, BoardSettingsController &controller,
                                           QString language, QObject *parent)
    : QObject(parent), m_layer(layer), m_controller(controller), m_language(std::move(language))
{
    // The gates look at the dialogs' static frame pointers at each call, so no separate open flag
    // has to be kept in step. They capture nothing and therefore don't depend on the lifetime of
    // this object.
    m_controller.setDialogGates([] { return TsvFormOptions::OptionsFrame() != nullptr; },
                                [] { return TsvFormMPU6050::MPU6050Frame() != nullptr; });

    // Replies reach whichever dialog is open when they arrive.
    connect(&m_controller, &BoardSettingsController::baudConfirmed, this, [](int uart, const QString &rate) {
        // The frame may have closed by the time a reply comes in, so the pointer is fetched anew
        // here and a null one drops the reply.
        if (TsvFormOptions *f = TsvFormOptions::OptionsFrame())
            f->markBaud(uart, rate);
    });
    connect(&m_controller, &BoardSettingsController::boardValuesApplied, this,
            [](const QList<QPair<QString, QString>> &values) {
                if (TsvFormOptions *f = TsvFormOptions::OptionsFrame())
                    f->showBoardValues(values);
            });
    connect(&m_controller, &BoardSettingsController::mpuReading, this,
            [](const QString &pitch, const QString &roll, const QString &yaw) {
                if (TsvFormMPU6050 *f = TsvFormMPU6050::MPU6050Frame())
                    f->showReading(pitch, roll, yaw);
            });
}

TsvFormOptions *BoardSettingsDialogs::ShowOptionsFrame()
{
    BoardSettingsController *c = &m_controller;
    // Null comes back when the dialog is open already. Returning then keeps the connections below
    // to one set per dialog; a second set would send each command twice.
    TsvFormOptions *f = DialogFrame::createOnce<TsvFormOptions>(m_layer, m_language, c->optionsAtOpening());
    if (!f)
        return nullptr;
    connect(f, &TsvFormOptions::baudClicked, c, &BoardSettingsController::baudClick);
    connect(f, &TsvFormOptions::servoModeClicked, c, &BoardSettingsController::servoModeClick);
    connect(f, &TsvFormOptions::resetallservoClicked, c, &BoardSettingsController::resetallservoClick);
    connect(f, &TsvFormOptions::usbToUartClicked, c, &BoardSettingsController::usbToUartClick);
    connect(f, &TsvFormOptions::buzzerClicked, c, &BoardSettingsController::CheckBoxFMQClick);
    connect(f, &TsvFormOptions::readSettingsClicked, c, &BoardSettingsController::btnreadallsetClick);
    // With f as the context object the connection ends when the dialog is destroyed, so the
    // captured f can't outlive its target.
    connect(f, &TsvFormOptions::closeRequested, f, [c, f](const OptionsRules::HostOptions &options) {
        const OptionsRules::Box refused = c->optionsClosing(options);
        if (refused == OptionsRules::Box::None)
            f->acceptClose();
        else
            f->refuse(refused);
    });
    f->showFrame();
    return f;
}

TsvFormPs2 *BoardSettingsDialogs::ShowPs2Frame()
{
    BoardSettingsController *c = &m_controller;
    TsvFormPs2 *f = DialogFrame::createOnce<TsvFormPs2>(m_layer, m_language, c->ps2Commands());
    if (!f)
        return nullptr;
    connect(f, &TsvFormPs2::okRequested, f, [c, f](const QStringList &texts) {
        // The result is a box index counted from 0, so 0 is a refusal too and the test has to be
        // >= 0. If the third text can't be sent, bad is 2 and the third box is refused.
        if (const int bad = c->ps2btnokClick(texts); bad >= 0)
            f->refuse(bad);
        else
            f->acceptClose();
    });
    f->showFrame();
    return f;
}

TsvFormMPU6050 *BoardSettingsDialogs::ShowMPU6050Frame()
{
    BoardSettingsController *c = &m_controller;
    const BoardSettingsController::Posture posture = c->storedPosture();
    TsvFormMPU6050 *f = DialogFrame::createOnce<TsvFormMPU6050>(
        m_layer, m_language, TsvFormMPU6050::Stored{posture.pitch, posture.roll, posture.tolerance});
    if (!f)
        return nullptr;
    connect(f, &TsvFormMPU6050::readingsSwitched, c, &BoardSettingsController::CheckBoxshowmpuChange);
    connect(f, &TsvFormMPU6050::stopOnClose, c, &BoardSettingsController::mpuClosing);
    connect(f, &TsvFormMPU6050::setUpRequested, f,
            [c, f](int pitch, int roll, int tolerance, const QString &command) {
                // False means nothing was stored or sent, so the dialog must not take the posture
                // as set up.
                if (c->Button7Click(pitch, roll, tolerance, command))
                    f->acceptSetUp();
                else
                    f->refuseCommand();
            });
    f->showFrame();
    return f;
}

TsvFormNrf24 *BoardSettingsDialogs::ShowNrf24Frame()
{
    BoardSettingsController *c = &m_controller;
    TsvFormNrf24 *f = DialogFrame::createOnce<TsvFormNrf24>(m_layer, m_language, c->nrfCommands());
    if (!f)
        return nullptr;
    connect(f, &TsvFormNrf24::okRequested, f, [c, f](const QStringList &texts) {
        if (const int bad = c->Button8Click(texts); bad >= 0)
            f->refuse(bad);
        else
            f->acceptClose();
    });
    f->showFrame();
    return f;
}
