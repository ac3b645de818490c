/*
 * Builds the simulator from its options and brings it up in a fixed order: signal handling, logs,
 * the exchange fault and storage, then the transports. The first failure stops the start with the
 * error filled in. Both transports share the same board and logs.
 */
#include "simapp.h"

#include "ptytransport.h"
#include "signalwatcher.h"
#include "tcptransport.h"

#include <QStringEncoder>

#include <cstdio>

namespace {

QByteArray toGbk(const QString &text)
{
    // Without a GBK converter the local encoding is used instead.
    QStringEncoder encoder("GBK");
    if (!encoder.isValid())
        return text.toLocal8Bit();
    return encoder.encode(text);
}

void printLine(const QString &line)
{
    std::fputs(line.toLocal8Bit().constData(), stdout);
    std::fputc('\n', stdout);
    // Output to a pipe is buffered, so a program waiting for the address would not see it without
    // the flush.
    std::fflush(stdout);
}

} // namespace

SimApp::SimApp(const SimOptions &options, QObject *parent)
    : QObject(parent)
    , m_options(options)
    , m_board(options.model, toGbk(options.firmware), options.board)
{
}

SimApp::~SimApp() = default;

bool SimApp::start(QString *error)
{
    m_signals = std::make_unique<SignalWatcher>();
    if (!m_signals->install(error))
        return false;
    connect(m_signals.get(), &SignalWatcher::terminationRequested, this, [this] { emit finished(0); });

    m_timeLog.setMonotonic(m_options.timeLogMonotonic);
    if (!m_timeLog.open(m_options.timeLogFile, error) || !m_byteLog.open(m_options.logFile, error))
        return false;
    m_board.setExchangeFault(ExchangeFault(m_options.faults.exchangeFault, m_options.faults.faultOn));
    if (!m_options.board.storageDir.isEmpty() && !m_board.storage().open(m_options.board.storageDir, error))
        return false;

    if (m_options.pty) {
        m_pty = std::make_unique<PtyTransport>(m_board, m_options.faults, m_byteLog, m_timeLog);
        m_pty->setBaud(m_options.ptyBaud);
        if (!m_pty->open(error))
            return false;
        // A drop on the pseudo-terminal ends the program with code 0; TCP has no such connection
        // here.
        connect(m_pty.get(), &PtyTransport::dropped, this, [this] { emit finished(0); });
    }
    if (m_options.tcpPort) {
        m_tcp = std::make_unique<TcpTransport>(m_board, m_options.faults, m_byteLog, m_timeLog);
        if (!m_tcp->listen(*m_options.tcpPort, error))
            return false;
    }
    // Printed only after every requested transport has opened, so a failed start prints no
    // address.
    if (m_pty)
        printLine(m_pty->slavePath());
    if (m_tcp)
        printLine(QStringLiteral("tcp://127.0.0.1:%1").arg(m_tcp->port()));
    return true;
}
