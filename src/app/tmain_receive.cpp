// The receiving side of the main window: the dispatcher tick, the identity query
// and what the board's identity reply changes.
#include "tmain.h"

#include "link/corebranches.h"
#include "link/panelbranches.h"
#include "link/tdebugform.h"
#include "panel/servopanel.h"

#include <QLabel>
#include <QPushButton>

void Tmain::installReplyBranches()
{
    m_dispatcher.addBranch(batchDownloadBranch());
    m_dispatcher.addBranch(std::make_unique<FileReadGateBranch>());
    m_dispatcher.addBranch(std::make_unique<ReferenceReadBranch>([this](const QString &rest) { DebugLog(rest); },
                                                                 [this](const QString &rest) {
                                                                     SetReferPosition(rest);
                                                                     CmdtoServoPosition(rest);
                                                                 }));
    m_dispatcher.addBranch(
        std::make_unique<PositionsReadBranch>([this](const QString &text) { pwmtoServoPosition(text); }));
    m_dispatcher.addBranch(std::make_unique<IdentityBranch>([this](const BoardIdentity &id) { applyIdentity(id); }));
    installStorageBranches();
    m_dispatcher.addBranch(std::make_unique<LineEndBranch>());
}

void Tmain::scheduleRXdata()
{
    // Data arriving runs a tick at once, so the board's "A" is answered without
    // waiting for the 80 ms timer; several arrivals in one turn make one tick.
    // While download rows stream, the tick runs right here: a turn of the event
    // loop per row would cost the transfer a good part of its speed.
    if (m_dispatcher.state().DownStart) {
        RXdataTimer();
        return;
    }
    if (m_rxTickQueued)
        return;
    m_rxTickQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_rxTickQueued = false;
            RXdataTimer();
        },
        Qt::QueuedConnection);
}

void Tmain::RXdataTimer()
{
    const QString chunk = m_links.takeReceived();
    if (!chunk.isEmpty() && Debugmode && m_debugForm)
        m_debugForm->appendReceived(chunk);
    m_dispatcher.tick(chunk);
}

void Tmain::identitytimerTimer()
{
    identitytimer.stop();
    if (!LinkIsOpen())
        return;
    SendData(Protocol::IdentityQuery(QDateTime::currentDateTime()));
}

void Tmain::applyIdentity(const BoardIdentity &id)
{
    m_identity.isuartboard = false;
    m_identity.boardtype = QStringLiteral("0");
    QPushButton *btnsl = m_panel->button(u"btnsl");
    QPushButton *btnreadpwm = m_panel->button(u"btnreadpwm");
    btnsl->hide();
    btnreadpwm->hide();
    // The two menu entries are only ever shown: a later, simpler board keeps them.
    if (id.has2216) {
        Menunrf24l01->setVisible(true);
        Menumpu6050->setVisible(true);
    }
    if (id.isuartboard) {
        m_identity.isuartboard = true;
        m_identity.boardtype = QStringLiteral("1");
        Menumpu6050->setVisible(true);
        btnsl->show();
        btnreadpwm->show();
    }
    m_identity.has2216 = id.has2216;
    m_identity.firmwareversion = id.firmwareversion;
    Labelver->setText(LangString(QStringLiteral("Tmain.Fver")) + QStringLiteral(" : ") + m_identity.firmwareversion);
}
