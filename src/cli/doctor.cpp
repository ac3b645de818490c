/*
 * Examines a link one stage at a time, printing a finding for each stage and a closing summary
 * that also gives the exit status. run() chooses the target, then serial() or tcp() works from the
 * outermost condition inwards, each stopping at the first stage that rules out the next. Waiting
 * goes through CliSession, so a signal ends the examination early, with the summary but without a
 * finding for the stage it cut short.
 */
#include "doctor.h"

#include "cli/clisession.h"
#include "link/deviceentries.h"
#include "settings/settings.h"

#include <QHostInfo>
#include <QJsonObject>
#include <QScopeGuard>

namespace {

using Verdict = PortDiagnosis::Verdict;

PortFinding say(const char *key, QStringList args = {})
{
    return {QString::fromLatin1(key), std::move(args)};
}

// These words appear in the JSON and also complete a text key, as in "Cli.Verdict.ok", so renaming
// one means renaming its row in the text table.
QString verdictName(Verdict v)
{
    switch (v) {
    case Verdict::Ok:
        return QStringLiteral("ok");
    case Verdict::Warning:
        return QStringLiteral("warning");
    case Verdict::Failed:
        break;
    }
    return QStringLiteral("failed");
}

} // namespace

Doctor::Doctor(CliSession &session, const PortFacts &facts, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_facts(facts)
    , m_diagnosis(facts)
{
}

void Doctor::report(const char *check, const PortDiagnosis::Check &result)
{
    const CliText &text = m_session.text();
    // The check's short name serves twice: "brltty" selects the text "Cli.Check.brltty" and goes
    // into the JSON untranslated, where a script can match it in any language.
    const QString name = text(QStringLiteral("Cli.Check.") + QString::fromLatin1(check));
    const QString finding = text(result.finding.key, result.finding.args);
    const QString fix = result.fix ? text(result.fix->key, result.fix->args) : QString();
    // --quiet keeps the checks that found something.
    if (m_session.out().quiet() && result.verdict == Verdict::Ok)
        return;
    QJsonObject object{{QStringLiteral("check"), QString::fromLatin1(check)},
                       {QStringLiteral("verdict"), verdictName(result.verdict)},
                       {QStringLiteral("finding"), finding}};
    // The three texts are passed in one arg() call, so a "%1" inside a finding is not taken for a
    // placeholder.
    QString line = QStringLiteral("[%1] %2: %3")
                       .arg(text(QStringLiteral("Cli.Verdict.") + verdictName(result.verdict)), name, finding);
    if (result.fix) {
        object.insert(QStringLiteral("fix"), fix);
        line += u'\n' + QStringLiteral("       ") + text(QStringLiteral("Cli.Fix"), {fix});
    }
    m_session.out().result(object, line);
}

void Doctor::programsInTheWay()
{
    report("brltty", m_diagnosis.brltty());
    report("modemmanager", m_diagnosis.modemManager());
}

int Doctor::summary(bool works, const QString &target)
{
    const CliText &text = m_session.text();
    const QString key = works ? QStringLiteral("Cli.DoctorWorks")
                              : target.isEmpty() ? QStringLiteral("Cli.DoctorNothing") : QStringLiteral("Cli.DoctorBroken");
    // Sent through result(), not done(), so the summary appears under --quiet as well.
    m_session.out().result({{QStringLiteral("works"), works}, {QStringLiteral("link"), target}}, text(key, {target}));
    return works ? CliSession::kOk : CliSession::kBoardFailed;
}

int Doctor::run(const std::optional<LinkTarget> &given)
{
    std::optional<LinkTarget> target = m_session.target(given);
    if (!target) {
        // Nothing named and nothing saved: the one adapter that is plugged in, if any.
        const QStringList present = m_facts.usbSerialDevices();
        // Only a single adapter is unambiguous. With none there is nothing to test, and with two
        // or more the finding lists them and asks for a name instead of guessing.
        if (present.size() != 1) {
            report("device", {Verdict::Failed, say(present.isEmpty() ? "Cli.DoctorNoAdapter" : "Cli.DoctorWhichAdapter",
                                                   {present.join(QStringLiteral(", "))}),
                              say(present.isEmpty() ? "Port.FixNoAdapter" : "Cli.FixNameDevice")});
            programsInTheWay();
            return summary(false, QString());
        }
        target = LinkTarget{};
        target->device = present.first();
    }
    return target->tcp ? tcp(*target) : serial(*target);
}

// One complete probe: open, wait for the identity, close. No value can mean a refused open,
// silence, a lost link or an interruption; the caller tells these apart through opened and
// interrupted().
std::optional<BoardIdentity> Doctor::answersAt(const QString &device, const QString &baud,
                                               LinkManager::OpenResult *opened)
{
    BoardLink &link = m_session.link();
    bool got = false;
    bool missing = false;
    bool lost = false; // this probe's link; an earlier probe's close does not count
    const QMetaObject::Connection a = connect(&link, &BoardLink::identityChanged, this, [&got] { got = true; });
    const QMetaObject::Connection b = connect(&link, &BoardLink::identityMissing, this, [&missing] { missing = true; });
    const QMetaObject::Connection c = connect(&link, &BoardLink::linkLost, this, [&lost] { lost = true; });
    // Runs on every return and before the flags above go out of scope. The handlers are
    // disconnected first, so this probe's own close does not reach them, and the port is free
    // again for the next rate.
    const auto cleanup = qScopeGuard([&] {
        disconnect(a);
        disconnect(b);
        disconnect(c);
        link.links().closeSerial();
    });
    const std::optional<LinkManager::OpenResult> result = m_session.openSerial(device, baud.toInt());
    if (!result)
        return std::nullopt;
    if (opened)
        *opened = *result;
    if (!result->ok())
        return std::nullopt;
    // The identity query goes out as the window sends it, 200 ms after the open.
    if (!m_session.waitFor([&] { return got || missing || lost; }) || !got)
        return std::nullopt;
    // The identity is copied into the result before the guard closes the port.
    return link.identity();
}

int Doctor::serial(const LinkTarget &target)
{
    const QString device = target.device;
    const PortDiagnosis::Check presence = m_diagnosis.presence(device);
    report("device", presence);
    if (presence.verdict == Verdict::Failed) {
        programsInTheWay(); // brltty takes an adapter away as soon as it appears
        return summary(false, device);
    }
    const PortDiagnosis::Check access = m_diagnosis.permission(device);
    report("access", access);
    const PortDiagnosis::Check holders = m_diagnosis.holders(device);
    report("holders", holders);
    programsInTheWay();
    // Both checks and the other programs are reported before stopping, so one run shows every
    // obstacle. Warnings do not stop it; only a failed verdict does.
    if (access.verdict == Verdict::Failed || holders.verdict == Verdict::Failed)
        return summary(false, device);

    const QString baud = target.baud.isEmpty() ? m_session.settings().baud() : target.baud;
    BoardLink &link = m_session.link();
    LinkManager::OpenResult opened;
    if (const std::optional<BoardIdentity> id = answersAt(device, baud, &opened)) {
        report("board", {Verdict::Ok, say("Cli.DoctorAnswers", {baud, CliSession::modelName(*id), id->firmwareversion}),
                         std::nullopt});
        return summary(true, device);
    }
    // The order matters: a refused open is explained first, then an interruption ends the run.
    // What remains is a port that opened but gave no identity, the one case where other rates are
    // worth trying.
    if (!opened.ok()) {
        report("board", m_diagnosis.openFailure(device, opened.error, opened.detail));
        return summary(false, device);
    }
    if (m_session.interrupted())
        return summary(false, device);
    // Which of the standard rates does the board answer at? A short wait each.
    ReplyWaits waits = link.replyWaits();
    // The other waits keep their values. Nothing here restores this one, so the shorter wait stays
    // on the link after the loop.
    waits.identity = kProbeWait;
    link.setReplyWaits(waits);
    for (const QString &rate : DeviceEntries::baudRates()) {
        // This rate has already had its turn, with the longer wait.
        if (rate == baud)
            continue;
        m_session.out().status(m_session.text()(QStringLiteral("Cli.ProgressRate")) + u' ' + rate);
        if (const std::optional<BoardIdentity> id = answersAt(device, rate)) {
            // An answer at another rate still counts as a failure, because the link does not work
            // as configured. With 9600 set and a reply at 115200, the finding names both and the
            // fix names 115200.
            report("board", {Verdict::Failed, say("Cli.DoctorOtherRate", {baud, rate, id->firmwareversion}),
                             say("Cli.FixBaud", {rate})});
            return summary(false, device);
        }
        // An interrupted probe looks like a silent one. Without this test the loop would run on
        // and report silence at rates that were never properly tried.
        if (m_session.interrupted())
            return summary(false, device);
    }
    report("board", {Verdict::Failed, say("Cli.DoctorSilent", {baud, DeviceEntries::baudRates().join(QStringLiteral(", "))}),
                     say("Cli.FixWiring")});
    return summary(false, device);
}

int Doctor::tcp(const LinkTarget &target)
{
    const QString where = CliSession::describe(target);
    const QString port = QString::number(target.port);
    std::optional<QHostInfo> info;
    QHostInfo::lookupHost(target.host, this, [&info](const QHostInfo &found) { info = found; });
    if (!m_session.waitFor([&info] { return info.has_value(); }))
        return summary(false, where);
    // The list is checked as well as the error, because first() below needs at least one address.
    if (info->error() != QHostInfo::NoError || info->addresses().isEmpty()) {
        report("name", {Verdict::Failed, say("Cli.DoctorNoName", {target.host, info->errorString()}), say("Cli.FixName")});
        return summary(false, where);
    }
    report("name", {Verdict::Ok, say("Cli.DoctorName", {target.host, info->addresses().first().toString()}), std::nullopt});

    LinkManager &links = m_session.link().links();
    bool finished = false;
    bool connected = false;
    const QMetaObject::Connection c = connect(&links, &LinkManager::tcpConnectFinished, this, [&](bool ok) {
        finished = true;
        connected = ok;
    });
    // The connection is given the host name, not the address reported above.
    links.connectTcp(target.host, target.port);
    const bool waited = m_session.waitFor([&finished] { return finished; });
    disconnect(c);
    if (!waited)
        return summary(false, where);
    if (!connected) {
        report("port", {Verdict::Failed, say("Cli.DoctorRefused", {target.host, port}), say("Cli.FixTcp", {port})});
        return summary(false, where);
    }
    report("port", {Verdict::Ok, say("Cli.DoctorAccepts", {target.host, port}), std::nullopt});
    // The session's own identity flags are enough here, since this path makes a single connection.
    // It is left open; CliSession::close() is what ends it.
    if (m_session.awaitIdentityQuietly()) {
        const BoardIdentity &id = m_session.link().identity();
        report("board", {Verdict::Ok, say("Cli.DoctorAnswersTcp", {CliSession::modelName(id), id.firmwareversion}), std::nullopt});
        return summary(true, where);
    }
    report("board", {Verdict::Failed, say("Cli.DoctorSilentTcp"), say("Cli.FixSilentTcp")});
    return summary(false, where);
}
