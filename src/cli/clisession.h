#pragma once

#include "cli/clioutput.h"
#include "cli/clitext.h"
#include "link/boardlink.h"
#include "link/linktarget.h"

#include <QObject>

#include <functional>
#include <optional>

class Settings;

// One run's link to the board: opened from --connect or the saved link, with the
// safety limits and references of config.ini, through the same BoardLink as the
// window. Waiting means running the event loop until an outcome; every wait of an
// exchange is bounded by the exchange's own watchdog, and a signal ends it early.
class CliSession final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CliSession)

public:
    static constexpr int kOk = 0;
    static constexpr int kBoardFailed = 1;
    static constexpr int kUsageFailed = 2;

    CliSession(Settings &settings, const CliText &text, CliOutput &out, QObject *parent = nullptr);
    ~CliSession() override;

    BoardLink &link() { return m_link; }
    Settings &settings() { return m_settings; }
    const CliText &text() const { return m_text; }
    CliOutput &out() { return m_out; }

    // The given link, or the one the window saved last; none when neither is usable.
    std::optional<LinkTarget> target(const std::optional<LinkTarget> &given) const;
    // The link as the user names it: tcp://HOST:PORT or the device.
    static QString describe(const LinkTarget &target);

    // Opens the link: kOk, or the exit status after the message saying why not.
    int open(const LinkTarget &target);
    // Opens a serial port and waits for the link's answer; none when interrupted.
    std::optional<LinkManager::OpenResult> openSerial(const QString &device, qint32 baud);
    // Waits for the board's identity reply (the query goes out 200 ms after the open).
    int awaitIdentity();
    // The same without a message: whether the reply came.
    bool awaitIdentityQuietly();
    // The board's model as the simulated board names it: plain, uart, 2216, uart2216.
    static QString modelName(const BoardIdentity &id);
    // Closes the link after reading what is left, so nothing is cut off.
    void close();

    // Runs the event loop until done() holds; false when a signal came first.
    bool waitFor(const std::function<bool()> &done);
    // The same for ending a transfer the safe way after a signal: only a second signal
    // cuts it short.
    void settle(const std::function<bool()> &done);
    // Lets the event loop run for a while (the pauses the window also makes).
    bool pause(std::chrono::milliseconds wait);

    void interrupt();
    bool interrupted() const { return m_signals > 0; }
    bool lost() const { return m_lost; }
    bool identityMissing() const { return m_identityMissing; }

    // "what: reason", on standard error, with the board's exit status.
    int fail(const QString &what, const QString &reasonKey, const QStringList &args = {});
    // The failure of an exchange that ended without its answer: interrupted, lost link
    // or silence, in that order.
    int failWaiting(const QString &what);

private:
    Settings &m_settings;
    const CliText &m_text;
    CliOutput &m_out;
    BoardLink m_link;
    int m_signals = 0;
    bool m_lost = false;
    bool m_identityGot = false;
    bool m_identityMissing = false;
};
