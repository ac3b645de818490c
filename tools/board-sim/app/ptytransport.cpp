#include "ptytransport.h"

#include "boardlink.h"
#include "timelog.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

QString systemError(const char *what)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
}

// Opens and at once closes the slave. Closing the last slave descriptor puts the master into
// the hang-up state, which is what tells us later that the host has opened it. Optionally
// discards bytes the previous host left unread, so that a new opening does not see replies
// meant for the old one (a real board's bytes are gone once the port is closed).
void touchSlave(const QString &path, bool discardInput)
{
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return; // the host may hold it exclusively already; nothing to do then
    if (discardInput)
        ::tcflush(fd, TCIFLUSH);
    ::close(fd);
}

} // namespace

PtyTransport::PtyTransport(SimBoard &board, const FaultOptions &faults, ByteLog &byteLog,
                           TimeLog &timeLog, QObject *parent)
    : QObject(parent)
    , m_board(board)
    , m_faults(faults)
    , m_byteLog(byteLog)
    , m_timeLog(timeLog)
{
    m_hostPoll.setInterval(5ms);
    connect(&m_hostPoll, &QTimer::timeout, this, &PtyTransport::pollForHost);
}

PtyTransport::~PtyTransport()
{
    closeMaster();
}

bool PtyTransport::open(QString *error)
{
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (m_master < 0) {
        *error = systemError("posix_openpt");
        return false;
    }
    char name[128] = {};
    termios attributes{};
    if (::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0
        || ::ptsname_r(m_master, name, sizeof name) != 0) {
        *error = systemError("cannot prepare the pseudo-terminal");
        closeMaster();
        return false;
    }
    // Raw: no echo, no CR/LF translation, no signal characters. The host sets its own mode
    // when it opens the port; this covers everything before that.
    if (::tcgetattr(m_master, &attributes) == 0) {
        ::cfmakeraw(&attributes);
        ::tcsetattr(m_master, TCSANOW, &attributes);
    }
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    ::fcntl(m_master, F_SETFD, FD_CLOEXEC);
    m_slavePath = QString::fromLocal8Bit(name);

    m_readNotifier = new QSocketNotifier(m_master, QSocketNotifier::Read, this);
    m_readNotifier->setEnabled(false);
    connect(m_readNotifier, &QSocketNotifier::activated, this, &PtyTransport::readMaster);
    m_writeNotifier = new QSocketNotifier(m_master, QSocketNotifier::Write, this);
    m_writeNotifier->setEnabled(false);
    connect(m_writeNotifier, &QSocketNotifier::activated, this, &PtyTransport::flushOutput);

    touchSlave(m_slavePath, false);
    m_hostPoll.start();
    return true;
}

void PtyTransport::pollForHost()
{
    if (m_master < 0)
        return;
    pollfd fd{m_master, POLLIN, 0};
    if (::poll(&fd, 1, 0) < 0)
        return;
    if (!(fd.revents & POLLHUP))
        hostOpened();
}

void PtyTransport::hostOpened()
{
    m_hostPoll.stop();
    m_timeLog.connected();
    m_output.clear();
    m_link = new BoardLink(m_board, m_faults, m_byteLog, m_timeLog,
                           [this](const QByteArray &bytes) { write(bytes); }, this);
    connect(m_link, &BoardLink::dropRequested, this, &PtyTransport::drop);
    connect(m_link, &BoardLink::resetRequested, this, [this] {
        closeMaster(); // the host's port hangs up at once
        m_timeLog.disconnected();
        emit dropped();
    });
    m_readNotifier->setEnabled(true);
    m_link->start();
}

void PtyTransport::hostClosed()
{
    m_readNotifier->setEnabled(false);
    m_writeNotifier->setEnabled(false);
    m_output.clear();
    if (m_link) {
        m_link->deleteLater();
        m_link = nullptr;
    }
    m_timeLog.disconnected();
    discardStaleInput();
    m_hostPoll.start();
}

void PtyTransport::discardStaleInput()
{
    touchSlave(m_slavePath, true);
}

bool PtyTransport::rateMatches() const
{
    if (!m_baud)
        return true;
    // The master reports the settings the host gave its side of the terminal.
    termios attributes{};
    if (::tcgetattr(m_master, &attributes) != 0)
        return true;
    static const std::pair<speed_t, int> kRates[] = {
        {B1200, 1200},     {B2400, 2400},     {B4800, 4800},     {B9600, 9600},     {B19200, 19200},
        {B38400, 38400},   {B57600, 57600},   {B115200, 115200}, {B230400, 230400}, {B460800, 460800},
        {B500000, 500000}, {B921600, 921600}, {B1000000, 1000000}};
    const speed_t speed = ::cfgetispeed(&attributes);
    for (const auto &[code, rate] : kRates) {
        if (code == speed)
            return rate == *m_baud;
    }
    return false;
}

void PtyTransport::readMaster()
{
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(m_master, buffer, sizeof buffer);
        if (n > 0) {
            if (m_link && rateMatches())
                m_link->feed(QByteArray(buffer, n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        // EIO (or end of file): the last slave descriptor was closed.
        hostClosed();
        return;
    }
}

void PtyTransport::write(const QByteArray &bytes)
{
    if (m_master < 0 || !m_link)
        return;
    const qsizetype room = kMaxPendingOutput - m_output.size();
    m_output.append(bytes.first(qMin(room, bytes.size())));
    flushOutput();
}

void PtyTransport::flushOutput()
{
    while (!m_output.isEmpty() && m_master >= 0) {
        const ssize_t n = ::write(m_master, m_output.constData(), static_cast<size_t>(m_output.size()));
        if (n > 0) {
            m_output.remove(0, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            m_writeNotifier->setEnabled(true);
            return;
        }
        m_output.clear(); // the host went away; readMaster notices and resets the link
    }
    if (m_writeNotifier)
        m_writeNotifier->setEnabled(false);
}

void PtyTransport::drop()
{
    // Closing the master throws away what the host has not read yet; give it a moment to
    // take the last reply, as a board that resets a little after answering would.
    QTimer::singleShot(100ms, this, [this] {
        closeMaster();
        m_timeLog.disconnected();
        emit dropped();
    });
}

void PtyTransport::closeMaster()
{
    m_hostPoll.stop();
    delete m_readNotifier;
    m_readNotifier = nullptr;
    delete m_writeNotifier;
    m_writeNotifier = nullptr;
    if (m_master >= 0) {
        ::close(m_master);
        m_master = -1;
    }
}
