#include "boardlink.h"

#include "link/corebranches.h"
#include "link/replywatchdog.h"
#include "link/textcodec.h"

BoardLink::BoardLink(QObject *parent)
    : QObject(parent)
{
    RXdata.setInterval(kTickInterval);
    connect(&RXdata, &QTimer::timeout, this, &BoardLink::RXdataTimer);
    RXdata.start();

    identitytimer.setSingleShot(true);
    identitytimer.setInterval(kIdentityDelay);
    identitytimer.setTimerType(Qt::PreciseTimer);
    connect(&identitytimer, &QTimer::timeout, this, &BoardLink::identitytimerTimer);

    connect(&m_links, &LinkManager::dataArrived, this, &BoardLink::scheduleRXdata);
    connect(&m_links, &LinkManager::sent, this, &BoardLink::sent);
    connect(&m_links, &LinkManager::rowsPumped, this, [this](int sent, int total) {
        if (sent >= total)
            m_pumping = false;
        emit rowsPumped(sent, total);
    });
    m_donotsend.setOnHold([this] { m_links.dropLiveMove(); });
    m_gateReferences.fill(1500);
    // The identity query goes out 200 ms after any link opens; a link that closes first
    // cancels it.
    connect(&m_links, &LinkManager::serialStateChanged, this, &BoardLink::linkStateChanged);
    connect(&m_links, &LinkManager::tcpConnectFinished, this, &BoardLink::linkStateChanged);
    connect(&m_links, &LinkManager::tcpLost, this, &BoardLink::linkStateChanged);
    connect(&m_links, &LinkManager::serialLost, this, &BoardLink::linkStateChanged);
    connect(&m_links, &LinkManager::tcpClosed, this, &BoardLink::linkStateChanged);

    m_dispatcher.addBranch(std::make_unique<FileReadGateBranch>());
    m_identityWatch = new ReplyWatchdog(this);
    watch(*m_identityWatch);
    connect(m_identityWatch, &ReplyWatchdog::expired, this, [this](ReplyWatchdog::Cause cause) {
        if (cause != ReplyWatchdog::Cause::Silence)
            return;
        // A reply cut short would wait for a line end and take the next reply's line as
        // its own: it is dropped with the wait.
        ReceiveState &state = m_dispatcher.state();
        if (!state.Freadbtn && !state.readsetbtn && state.usbrxdata.contains(Protocol::kIdentityMarker)
            && !state.usbrxdata.contains(Protocol::kLineEnd))
            state.usbrxdata.clear();
        emit identityMissing();
    });
    m_dispatcher.addBranch(std::make_unique<IdentityBranch>([this](const BoardIdentity &id) {
        // An identity nobody asked for is the banner of a board that just restarted.
        if (!m_identityWatch->armed()) {
            LinkEngine *engine = m_links.engine();
            m_links.post([engine] { engine->boardRestarted(); });
        }
        m_identityWatch->disarm();
        m_identity = id;
        emit identityChanged(m_identity);
    }));
    m_dispatcher.addBranch(std::make_unique<LineEndBranch>());
}

BoardLink::~BoardLink() = default;

bool BoardLink::LinkIsOpen()
{
    if (m_links.isOpen())
        return true;
    emit mustLink();
    return false;
}

bool BoardLink::SendData(const QString &text)
{
    syncGate();
    if (m_links.send(text))
        return true; // the link's thread shows it as it goes out
    if (m_echoSent)
        emit sent(m_gate.hold(text));
    emit mustLink();
    return false;
}

bool BoardLink::sendTransfer(const QString &text, int row)
{
    if (row < 0)
        return SendData(text);
    syncGate();
    if (m_links.sendFileRow(text, row == 0))
        return true;
    emit mustLink();
    return false;
}

bool BoardLink::startRowPump(const QStringList &rows)
{
    syncGate();
    if (m_links.startRowPump(rows)) {
        m_pumping = true;
        return true;
    }
    emit mustLink();
    return false;
}

void BoardLink::stopRowPump()
{
    m_pumping = false;
    m_links.stopRowPump();
}

QByteArray BoardLink::gateStoredFile(const QString &name, const QByteArray &data) const
{
    if (!name.endsWith(Protocol::kTxtSuffix, Qt::CaseInsensitive))
        return data;
    const QString text = TextCodec::decodeGbk(data);
    if (TextCodec::encodeSerial(text) != data)
        return data;
    QStringList rows = text.split(u'\n');
    QList<bool> crs;
    for (QString &row : rows) {
        crs << row.endsWith(u'\r');
        if (crs.constLast())
            row.chop(1);
    }
    rows = m_gate.passFile(rows);
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (crs.at(i))
            rows[i] += u'\r';
    return TextCodec::encodeSerial(rows.join(u'\n'));
}

bool BoardLink::sendBytes(const QByteArray &bytes)
{
    return m_links.sendBytes(bytes);
}

void BoardLink::setEchoSent(bool on)
{
    m_echoSent = on;
    LinkEngine *engine = m_links.engine();
    m_links.post([engine, on] { engine->setEchoSent(on); });
}

PlaybackWire BoardLink::playbackWire() const
{
    LinkEngine *engine = m_links.engine();
    return {[engine] { return engine->isOpen(); }, [engine](const QString &line) { return engine->sendRow(line); }};
}

void BoardLink::syncGate()
{
    const MotionGate::Setups setups = m_gate.setups();
    const int softStart = m_gate.softStart();
    LinkEngine::References references{};
    const PulseLimits::ReferenceSource &reference = m_gate.limits().referenceSource();
    for (int n = 1; n <= MotionGate::kChannels; ++n)
        references[std::size_t(n)] = reference ? reference(n) : 1500;
    if (setups == m_gateSetups && softStart == m_gateSoftStart && references == m_gateReferences)
        return;
    m_gateSetups = setups;
    m_gateSoftStart = softStart;
    m_gateReferences = references;
    LinkEngine *engine = m_links.engine();
    m_links.post([engine, setups, softStart, references] {
        engine->setSetups(setups, softStart);
        engine->setReferences(references);
    });
}

void BoardLink::positionsReported(const QString &reply)
{
    const QList<std::pair<int, int>> pulses = MotionGate::reportedPulses(reply);
    if (pulses.isEmpty())
        return;
    LinkEngine *engine = m_links.engine();
    m_links.post([engine, pulses] { engine->positionsKnown(pulses); });
}

bool BoardLink::carriesText(const QString &text) const
{
    const QByteArray bytes = m_links.serialOpen() ? TextCodec::encodeSerial(text) : TextCodec::encodeTcp(text);
    return TextCodec::decodeGbk(bytes) == text;
}

bool BoardLink::streaming() const
{
    return m_dispatcher.state().DownStart || (m_transferStreaming && m_transferStreaming());
}

bool BoardLink::emergencyStop()
{
    emit stopping();
    // Posted like every send, so it never overtakes a row or a block already handed to
    // the link's thread: one that went out after "#Stop" would be taken as a command.
    LinkEngine *engine = m_links.engine();
    if (m_links.isOpen()) {
        m_links.post([engine] { engine->stopAll(); });
        return true;
    }
    m_links.post([engine] { engine->dropLiveMove(); });
    if (m_echoSent)
        emit sent(Protocol::stopAll());
    emit mustLink();
    return false;
}

bool BoardLink::sendLive(const QString &text)
{
    if (streaming()) {
        emit liveSendHeld();
        return false;
    }
    return SendData(text);
}

bool BoardLink::sendLiveMove(int channel, int pulse)
{
    if (streaming()) {
        emit liveSendHeld();
        return false;
    }
    syncGate();
    if (m_links.liveMove(channel, pulse))
        return true;
    if (m_echoSent)
        emit sent(m_gate.hold(Protocol::liveMove(channel, pulse)));
    emit mustLink();
    return false;
}

bool BoardLink::sendLivePose(const QList<std::pair<int, int>> &pulses)
{
    if (streaming()) {
        emit liveSendHeld();
        return false;
    }
    syncGate();
    if (m_links.livePose(pulses))
        return true;
    if (m_echoSent)
        emit sent(m_gate.hold(Protocol::livePose(pulses)));
    emit mustLink();
    return false;
}

void BoardLink::addBranch(std::unique_ptr<ReplyBranch> branch)
{
    m_dispatcher.addBranch(std::move(branch));
}

void BoardLink::setFastPace(bool fast)
{
    RXdata.setInterval(fast ? kFastTickInterval : kTickInterval);
}

void BoardLink::scheduleRXdata()
{
    // Data arriving runs a tick at once, so the board's "A" is answered without
    // waiting for the 80 ms timer; several arrivals in one turn make one tick.
    // While this side answers a download's rows, the tick runs right here: a turn of
    // the event loop per row would cost the transfer a good part of its speed. Rows the
    // link's thread answers need no such haste.
    if (m_dispatcher.state().DownStart && !m_pumping) {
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

void BoardLink::RXdataTimer()
{
    const QString chunk = m_links.takeReceived();
    if (!chunk.isEmpty())
        emit received(chunk);
    m_dispatcher.tick(chunk);
}

void BoardLink::watch(ReplyWatchdog &watchdog)
{
    connect(this, &BoardLink::received, &watchdog, &ReplyWatchdog::dataArrived);
    connect(this, &BoardLink::linkLost, &watchdog, &ReplyWatchdog::linkLost);
}

void BoardLink::linkStateChanged()
{
    const bool open = m_links.isOpen();
    if (open) {
        if (!identitytimer.isActive())
            identitytimer.start();
    } else {
        identitytimer.stop();
    }
    if (m_wasOpen && !open)
        dropPending();
    m_wasOpen = open;
}

void BoardLink::dropPending()
{
    // Half a reply from a board that is gone is no reply: a read or list that was
    // arriving ends here, so a reconnected board starts on a clean receive text.
    ReceiveState &state = m_dispatcher.state();
    state.Freadbtn = false;
    state.readsetbtn = false;
    state.readfilelist = false;
    state.usbrxdata.clear();
    state.forgetLastChar();
    m_pumping = false;
    emit linkLost();
}

void BoardLink::identitytimerTimer()
{
    if (!LinkIsOpen())
        return;
    if (SendData(Protocol::IdentityQuery(QDateTime::currentDateTime())))
        m_identityWatch->arm(m_waits.identity);
}
