/*
 * Runs the board simulator as a child process and reports what it received. start() has to come
 * first: it passes the log files' paths and learns the TCP port and pty path from the simulator's
 * output. From then on nothing is cached. Each query reads a log in the temporary folder again,
 * and events() feeds the received lines, which in turn feed the commands. Marks sent through the
 * link give a test a point at which earlier traffic is known to have arrived.
 */
#include "boardsim.h"

#include "link/boardlink.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTest>

#include <csignal>
#include <sys/prctl.h>

BoardSim::BoardSim(QStringList args)
    : m_args(std::move(args))
{
}

BoardSim::~BoardSim()
{
    // Runs before the members are destroyed, so the simulator has stopped writing by the time its
    // log folder is removed.
    kill();
}

bool BoardSim::start(bool tcp, bool pty)
{
    QStringList args = m_args;
    // Port 0 leaves the choice of a free port to the system; the one in use is read from the
    // simulator's output below.
    if (tcp)
        args << QStringLiteral("--tcp") << QStringLiteral("0");
    if (pty)
        args << QStringLiteral("--pty");
    args << QStringLiteral("--timelog") << m_dir.filePath(QStringLiteral("time.log")) << QStringLiteral("--log")
         << m_dir.filePath(QStringLiteral("rx.log"));
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // A test that aborts must not leave its board behind: it would hold the test's
    // stderr open, and the runner would wait for it until its time-out.
    m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    m_process.start(QStringLiteral(KORVAND_BIN_DIR "/korvand-board-sim"), args);
    if (!m_process.waitForStarted(5000))
        return false;

    const int wanted = (tcp ? 1 : 0) + (pty ? 1 : 0);
    int seen = 0;
    // One deadline covers both announcements, not ten seconds for each.
    QDeadlineTimer deadline(10000);
    while (seen < wanted && !deadline.hasExpired()) {
        // Lines already buffered are taken first, because waitForReadyRead() waits for new data
        // and would sit out the deadline.
        if (!m_process.canReadLine() && !m_process.waitForReadyRead(int(deadline.remainingTime())))
            break;
        while (m_process.canReadLine()) {
            const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
            if (line.startsWith(QLatin1StringView("tcp://"))) {
                // The port is what follows the last colon, so the colon after "tcp" does no harm.
                m_tcpPort = quint16(line.section(u':', -1).toUInt());
                ++seen;
            } else if (line.startsWith(QLatin1StringView("/dev/"))) {
                m_ptyPath = line;
                ++seen;
            }
        }
    }
    return seen == wanted;
}

void BoardSim::kill()
{
    // Asks politely, then forces the end after three seconds. Calling it again on a stopped
    // process does nothing.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }
}

QString BoardSim::tcpUrl() const
{
    return QStringLiteral("tcp://127.0.0.1:%1").arg(m_tcpPort);
}

QList<BoardSim::Event> BoardSim::events() const
{
    QList<Event> out;
    QFile f(m_dir.filePath(QStringLiteral("time.log")));
    if (!f.open(QIODevice::ReadOnly))
        return out;
    while (!f.atEnd()) {
        QString line = QString::fromUtf8(f.readLine());
        // Only the line end goes. Trimming would hide spaces that were part of what the board
        // received.
        if (line.endsWith(u'\n'))
            line.chop(1);
        // Splits at the first space only: "120 rx #1P1500 T100" gives 120 and "rx #1P1500 T100". A
        // line without a time in front is skipped.
        const qsizetype space = line.indexOf(u' ');
        if (space > 0)
            out.append({line.left(space).toLongLong(), line.mid(space + 1)});
    }
    return out;
}

namespace {
constexpr QLatin1StringView kMarkPrefix("#TestMark-");
}

QString BoardSim::mark(int n)
{
    return kMarkPrefix + QString::number(n);
}

bool BoardSim::isMark(QStringView line)
{
    return line.startsWith(kMarkPrefix);
}

bool BoardSim::syncWith(BoardLink &link, int timeoutMs)
{
    // A fresh number for each call, so a mark from an earlier step cannot satisfy this wait.
    const QString line = mark(++m_marks);
    return link.SendData(line + QStringLiteral("\r\n"))
        && QTest::qWaitFor([&] { return hasReceived(line); }, timeoutMs);
}

bool BoardSim::hasReceived(const QString &line) const
{
    const QString wanted = QStringLiteral("rx ") + line;
    for (const Event &e : events()) {
        // Whole lines are compared; a prefix test would let mark 10 pass for mark 1.
        if (e.what == wanted)
            return true;
    }
    return false;
}

QStringList BoardSim::receivedLines() const
{
    QStringList lines;
    for (const Event &e : events()) {
        if (e.what.startsWith(QLatin1StringView("rx ")) && !isMark(QStringView(e.what).mid(3)))
            lines << e.what.mid(3);
    }
    return lines;
}

QStringList BoardSim::receivedCommands() const
{
    QStringList lines = receivedLines();
    lines.removeIf([](const QString &line) { return line.startsWith(QLatin1StringView("#Veri+")); });
    return lines;
}

QByteArray BoardSim::receivedBytes() const
{
    QFile f(m_dir.filePath(QStringLiteral("rx.log")));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
