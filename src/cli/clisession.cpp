/*
 * Owns the link to the board and turns its signals into calls that return when the outcome is
 * known. The handlers connected in the constructor only set flags, and waitFor() runs the event
 * loop until a condition on such flags holds or interrupt() has been called. The usual order is
 * target(), open(), awaitIdentity(), the exchange itself and close(). Failures are printed here
 * and come back as an exit status.
 */
#include "clisession.h"

#include "link/deviceentries.h"
#include "link/portdiagnosis.h"
#include "panel/referencestring.h"
#include "settings/settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>

CliSession::CliSession(Settings &settings, const CliText &text, CliOutput &out, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_text(text)
    , m_out(out)
{
    // The channel setups of config.ini, relative rows against its references: the same
    // pulses reach the board as from the window.
    settings.loadSetups(m_link.gate());
    // Shared with the lambda below, which outlives this constructor. The extra element lets a
    // channel number up to kChannels serve directly as the index. Channels without an entry keep
    // 1500, and stored pulses are clamped to the permitted range.
    auto references = std::make_shared<std::array<int, PulseLimits::kChannels + 1>>();
    references->fill(1500);
    for (const ReferenceString::Entry &e : ReferenceString::parse(settings.value(Settings::kReferPosition)))
        (*references)[std::size_t(e.channel)] = std::clamp(e.pulse, PulseLimits::kLowest, PulseLimits::kHighest);
    m_link.limits().setReferenceSource([references](int channel) { return (*references)[std::size_t(channel)]; });
    m_link.setEchoSent(false);

    // open() clears m_lost, but the two identity flags stay set once raised. Code that probes
    // several times in one session, as Doctor does, needs flags of its own.
    connect(&m_link, &BoardLink::linkLost, this, [this] { m_lost = true; });
    connect(&m_link, &BoardLink::identityChanged, this, [this] { m_identityGot = true; });
    connect(&m_link, &BoardLink::identityMissing, this, [this] { m_identityMissing = true; });
}

CliSession::~CliSession() = default;

std::optional<LinkTarget> CliSession::target(const std::optional<LinkTarget> &given) const
{
    // A target holding only a rate, from --baud without --connect, is not set and falls through to
    // the saved link.
    if (given && given->isSet())
        return given;
    LinkTarget saved;
    const QString com = m_settings.com();
    switch (DeviceEntries::classify(com)) {
    case DeviceEntries::Kind::Tcp: {
        bool ok = false;
        const uint port = m_settings.tcpPort().toUInt(&ok);
        // The range is checked before the cast to quint16, which would otherwise turn 65537 into
        // port 1.
        if (!ok || port == 0 || port > 65535 || m_settings.tcpHost().trimmed().isEmpty())
            return std::nullopt;
        saved.tcp = true;
        saved.host = m_settings.tcpHost().trimmed();
        saved.port = quint16(port);
        return saved;
    }
    case DeviceEntries::Kind::DevicePath:
        // The stored default "COM1" names no device here; a device the window used is a path.
        if (!QDir::isAbsolutePath(DeviceEntries::portName(com)))
            return std::nullopt;
        saved.device = DeviceEntries::portName(com);
        // An empty rate is filled in by open() from the settings.
        saved.baud = given ? given->baud : QString();
        return saved;
    case DeviceEntries::Kind::ComPort:
    case DeviceEntries::Kind::None:
        break;
    }
    return std::nullopt;
}

QString CliSession::describe(const LinkTarget &target)
{
    return target.tcp ? QStringLiteral("tcp://%1:%2").arg(target.host).arg(target.port) : target.device;
}

int CliSession::open(const LinkTarget &target)
{
    LinkManager &links = m_link.links();
    if (target.tcp) {
        bool finished = false;
        bool connected = false;
        // Connected before the attempt starts, so even an immediate answer is caught. The lambda
        // refers to locals, so it must be disconnected before this block is left.
        const QMetaObject::Connection c =
            connect(&links, &LinkManager::tcpConnectFinished, this, [&](bool ok) {
                finished = true;
                connected = ok;
            });
        links.connectTcp(target.host, target.port);
        const bool waited = waitFor([&] { return finished; });
        disconnect(c);
        if (!waited)
            return fail(describe(target), QStringLiteral("Cli.ReasonInterrupted"));
        if (!connected)
            return fail(describe(target), QStringLiteral("Cli.ReasonRefused"));
        // Forgets the loss of an earlier link, which would otherwise end the next identity wait at
        // once.
        m_lost = false;
        return kOk;
    }
    const QString baud = target.baud.isEmpty() ? m_settings.baud() : target.baud;
    const std::optional<LinkManager::OpenResult> opened = openSerial(target.device, baud.toInt());
    if (!opened)
        return fail(describe(target), QStringLiteral("Cli.ReasonInterrupted"));
    const LinkManager::OpenResult &r = *opened;
    if (!r.ok()) {
        const SystemPortFacts facts;
        const PortDiagnosis::Check check = PortDiagnosis(facts).openFailure(target.device, r.error, r.detail);
        // The finding and its remedy are joined into one message, so failure() prints a single
        // line.
        QString message = m_text(check.finding.key, check.finding.args);
        if (check.fix)
            message += u' ' + m_text(check.fix->key, check.fix->args);
        m_out.failure(message, kBoardFailed);
        return kBoardFailed;
    }
    m_lost = false;
    return kOk;
}

// An empty result means the wait was interrupted. A port that could not be opened still returns a
// result, whose ok() is false.
std::optional<LinkManager::OpenResult> CliSession::openSerial(const QString &device, qint32 baud)
{
    LinkManager &links = m_link.links();
    std::optional<LinkManager::OpenResult> result;
    const QMetaObject::Connection c = connect(&links, &LinkManager::serialOpenFinished, this,
                                              [&result](const QString &, const LinkManager::OpenResult &r) { result = r; });
    links.openSerial(device, baud);
    const bool waited = waitFor([&result] { return result.has_value(); });
    disconnect(c);
    if (!waited)
        return std::nullopt;
    return result;
}

bool CliSession::awaitIdentityQuietly()
{
    // The wait also succeeds when the reply is missing or the link is lost, so the flag decides
    // the answer.
    return waitFor([this] { return m_identityGot || m_identityMissing || m_lost; }) && m_identityGot;
}

QString CliSession::modelName(const BoardIdentity &id)
{
    return QString::fromLatin1(id.isuartboard ? (id.has2216 ? "uart2216" : "uart") : (id.has2216 ? "2216" : "plain"));
}

int CliSession::awaitIdentity()
{
    return awaitIdentityQuietly() ? kOk : failWaiting(m_text(QStringLiteral("Cli.WhatIdentity")));
}

void CliSession::close()
{
    m_link.RXdataTimer(); // takes what is still unread, so the close is an orderly one
    LinkManager &links = m_link.links();
    if (links.serialOpen())
        links.closeSerial();
    // An attempt still under way counts too, as an interrupted open() can leave one behind.
    if (links.tcpConnected() || links.tcpConnecting())
        links.disconnectTcp();
}

bool CliSession::waitFor(const std::function<bool()> &done)
{
    // Every outcome arrives as an event (data, a timer, a closed link, a signal), so the
    // loop sleeps until the next one instead of polling.
    while (!done()) {
        // Checked after done(), so an outcome that has already arrived wins over a signal.
        if (interrupted())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
    }
    return true;
}

void CliSession::settle(const std::function<bool()> &done)
{
    // Signals seen so far are discounted: called after the first one, before is 1 and the loop
    // gives up when the count reaches 2.
    const int before = m_signals;
    while (!done() && m_signals <= before)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
}

bool CliSession::pause(std::chrono::milliseconds wait)
{
    // A timer of this scope: an interrupted pause leaves nothing behind to fire.
    QTimer timer;
    timer.setSingleShot(true);
    bool over = false;
    connect(&timer, &QTimer::timeout, this, [&over] { over = true; });
    timer.start(wait);
    return waitFor([&over] { return over; });
}

// Only counts. The waits look at the counter after handling an event, so the call should come from
// one; a sleeping loop would not notice it otherwise.
void CliSession::interrupt()
{
    ++m_signals;
}

int CliSession::fail(const QString &what, const QString &reasonKey, const QStringList &args)
{
    // The reason is translated first and then inserted into the translated frame as its second
    // argument.
    m_out.failure(m_text(QStringLiteral("Cli.Failed"), {what, m_text(reasonKey, args)}), kBoardFailed);
    return kBoardFailed;
}

int CliSession::failWaiting(const QString &what)
{
    if (interrupted())
        return fail(what, QStringLiteral("Cli.ReasonInterrupted"));
    if (m_lost)
        return fail(what, QStringLiteral("Cli.ReasonLost"));
    return fail(what, QStringLiteral("Cli.ReasonSilent"));
}
