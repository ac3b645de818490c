#pragma once

#include "link/donotsend.h"
#include "link/linkmanager.h"
#include "link/playbackwire.h"
#include "link/protocol.h"
#include "link/motiongate.h"
#include "link/receivedispatcher.h"
#include "link/replywaits.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>

class ReplyWatchdog;

// The board as the features see it: the open link, sending, the receive tick that runs
// the reply branches, and the board's identity. Features register their own branches.
class BoardLink final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BoardLink)

public:
    static constexpr std::chrono::milliseconds kTickInterval{80};
    static constexpr std::chrono::milliseconds kFastTickInterval{1};
    static constexpr std::chrono::milliseconds kIdentityDelay{200};

    explicit BoardLink(QObject *parent = nullptr);
    ~BoardLink() override;

    LinkManager &links() { return m_links; }
    const LinkManager &links() const { return m_links; }

    bool isOpen() const { return m_links.isOpen(); }
    // The design's LinkIsOpen: false, and mustLink(), when no link is open.
    bool LinkIsOpen();
    // The design's SendData: writes text on the open link; mustLink() when none is.
    // Every servo command in it first passes the motion gate.
    bool SendData(const QString &text);
    // A text of a list download: row 0, 1, … of the list is gated as a stored file's row
    // (the first one keeps its time), row -1 is a command sent as SendData does.
    bool sendTransfer(const QString &text, int row);
    // A list download's rows, each answering the board's "A" on the link's thread;
    // rowsPumped() tells how far it got. False (and mustLink) when no link is open.
    bool startRowPump(const QStringList &rows);
    void stopRowPump();
    // A file going into the board's storage as it should be stored: a command list
    // (".txt" text the serial code page carries) passes the gate as a file; anything
    // else stays as it is.
    QByteArray gateStoredFile(const QString &name, const QByteArray &data) const;
    // Bytes unchanged (file blocks); false when no link is open.
    bool sendBytes(const QByteArray &bytes);
    // Whether the open link carries this text unchanged (GBK on serial, 7-bit on TCP).
    bool carriesText(const QString &text) const;

    // A live change of the panel or a sound button: held back with liveSendHeld() while
    // a transfer streams, since the board would store it as part of the file.
    bool sendLive(const QString &text);
    // A channel's slider moved: the move leaves paced by the link's own thread (at most
    // once per 10 ms, newest value first), held back like any live change.
    bool sendLiveMove(int channel, int pulse);
    // Several channels at once (a pose shown from the timeline), paced the same way.
    bool sendLivePose(const QList<std::pair<int, int>> &pulses);
    // A list download or a batch file streams into the board's storage.
    bool streaming() const;
    // The emergency stop of every front end: stopping() lets the features end host
    // playback and give transfers up the safe way (what they send then goes out first, so
    // the board has left its receive mode), then the stop-all command follows on the
    // link's thread, where the live move still waiting for its tick is dropped. False,
    // with mustLink(), when no link is open; the features have stopped all the same.
    bool emergencyStop();
    // Tells whether a transfer holds the board in its receive mode beyond the list's rows
    // (a batch of files, the end of a transfer given up).
    void setTransferTest(std::function<bool()> streaming) { m_transferStreaming = std::move(streaming); }

    // Sends show in the debug monitor unless a long transfer would slow down for it.
    void setEchoSent(bool on);

    // Reply branches run in their DispatchStep order on every tick.
    void addBranch(std::unique_ptr<ReplyBranch> branch);
    ReceiveState &state() { return m_dispatcher.state(); }
    ReceiveDispatcher &dispatcher() { return m_dispatcher; }
    // The tick runs every 80 ms and whenever data arrives; every 1 ms while rows stream.
    void setFastPace(bool fast);
    void RXdataTimer();

    const BoardIdentity &identity() const { return m_identity; }
    // The identity query of a link just opened has yet to go out.
    bool identityQueryPending() const { return identitytimer.isActive(); }

    // The channel setups every outgoing text is gated by; the link's thread gets a copy
    // of them and of the reference positions before each send that follows a change.
    MotionGate &gate() { return m_gate; }
    const MotionGate &gate() const { return m_gate; }
    PulseLimits &limits() { return m_gate.limits(); }
    const PulseLimits &limits() const { return m_gate.limits(); }
    // Hands the link's thread the current setups and references now, when they changed.
    void syncGate();
    // The board reported where channels are (a read-back reply, pulses as on the wire):
    // their next moves count from there.
    void positionsReported(const QString &reply);
    // What host playback needs of the link, on the link's thread.
    PlaybackWire playbackWire() const;

    // How long each exchange waits for the board.
    const ReplyWaits &replyWaits() const { return m_waits; }
    void setReplyWaits(const ReplyWaits &waits) { m_waits = waits; }
    // Feeds the watchdog what arrives and tells it when the link is lost.
    void watch(ReplyWatchdog &watchdog);

    bool donotsend() const { return m_donotsend.isSet(); }
    DonotSend &donotsendFlag() { return m_donotsend; }
    // While the returned scope lives, panel changes are not sent live.
    [[nodiscard]] DonotSend::Scope applyQuietly() { return DonotSend::Scope(m_donotsend); }

signals:
    // A send found no open link (the design's "Tmain.MustLink" toast).
    void mustLink();
    // A live send was held back while a transfer streams.
    void liveSendHeld();
    // The emergency stop: end now whatever moves servos or streams into the board.
    void stopping();
    void sent(const QString &text);
    void rowsPumped(int sent, int total);
    void received(const QString &chunk);
    void identityChanged(const BoardIdentity &identity);
    // The board stayed silent after the identity query.
    void identityMissing();
    // The open link closed (lost, or closed by the user); what was pending from the
    // board will not come.
    void linkLost();

private:
    void scheduleRXdata();
    void identitytimerTimer();
    void linkStateChanged();
    void dropPending();

    LinkManager m_links;
    ReceiveDispatcher m_dispatcher;
    BoardIdentity m_identity;
    DonotSend m_donotsend;
    MotionGate m_gate;
    QTimer RXdata;
    QTimer identitytimer;
    bool m_rxTickQueued = false;
    bool m_pumping = false; // the link's thread answers a download's rows
    std::function<bool()> m_transferStreaming;
    bool m_echoSent = true;
    bool m_wasOpen = false;
    MotionGate::Setups m_gateSetups{};
    int m_gateSoftStart = MotionGate::kSoftStartDefault;
    LinkEngine::References m_gateReferences{};
    ReplyWaits m_waits;
    ReplyWatchdog *m_identityWatch = nullptr;
};
