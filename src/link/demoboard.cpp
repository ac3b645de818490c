/*
 * Runs a child process and turns its output into a single ready or failed signal per start.
 * start() resets the outcome and arms a deadline; then a valid port line, the deadline, a process
 * error and the process's exit compete, and the first of them sets m_reported, which silences the
 * others. An exit after ready is therefore not signalled.
 */
#include "demoboard.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <csignal>
#include <sys/prctl.h>

DemoBoard::DemoBoard(QObject *parent)
    : QObject(parent)
{
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this,
            [this] { fail(QStringLiteral("it did not announce its port in time")); });
    // Its own diagnostics belong on the terminal the program was started from.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(&m_process, &QProcess::readyReadStandardOutput, this, &DemoBoard::readAnnouncement);
    connect(&m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError) {
        fail(m_process.errorString());
    });
    connect(&m_process, &QProcess::finished, this, [this](int code, QProcess::ExitStatus) {
        fail(QStringLiteral("it ended with exit code %1").arg(code));
    });
    // A program that crashes must not leave the simulator listening behind it.
    m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

DemoBoard::~DemoBoard()
{
    // Disconnected first, so that ending the child here cannot run fail() and emit failed() from
    // an object being destroyed.
    m_process.disconnect(this);
    if (m_process.state() == QProcess::NotRunning)
        return;
    // The simulator ends on SIGTERM at once; the wait only covers a stuck one.
    m_process.terminate();
    if (!m_process.waitForFinished(2000)) {
        m_process.kill();
        m_process.waitForFinished(1000);
    }
}

QString DemoBoard::findSimulator(const QString &besideDir)
{
    const QFileInfo beside(QDir(besideDir).filePath(QLatin1StringView(kProgram)));
    if (beside.isFile() && beside.isExecutable())
        return beside.absoluteFilePath();
    return QStandardPaths::findExecutable(QLatin1StringView(kProgram));
}

void DemoBoard::start(const QString &program, std::chrono::milliseconds deadline, const QStringList &extraArguments)
{
    // Outcome and deadline are set before the process starts, because an error raised from within
    // start() may already reach fail().
    m_reported = false;
    m_port = 0;
    m_deadline.start(deadline);
    m_process.start(program, QStringList{QStringLiteral("--tcp"), QStringLiteral("0")} + extraArguments);
}

void DemoBoard::readAnnouncement()
{
    // Only complete lines are taken; a partial one stays buffered until the next readyRead. Lines
    // without the prefix are skipped.
    while (!m_reported && m_process.canReadLine()) {
        const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
        static const QLatin1StringView prefix("tcp://127.0.0.1:");
        if (!line.startsWith(prefix))
            continue;
        bool ok = false;
        const uint port = QStringView(line).mid(prefix.size()).toUInt(&ok);
        // The range is checked before narrowing: 70000 would otherwise become port 4464 in a
        // quint16.
        if (!ok || port == 0 || port > 65535) {
            fail(QStringLiteral("it announced an unusable port: %1").arg(line));
            return;
        }
        m_port = quint16(port);
        m_reported = true;
        m_deadline.stop();
        emit ready(m_port);
    }
    // Anything it prints later is of no interest; keep the pipe from filling.
    if (m_reported)
        m_process.readAllStandardOutput();
}

void DemoBoard::fail(const QString &why)
{
    m_deadline.stop();
    if (m_reported)
        return;
    // Set before the kill, since the killed process reports an error and an exit that lead back
    // here and must not emit failed() again.
    m_reported = true;
    if (m_process.state() != QProcess::NotRunning)
        m_process.kill();
    emit failed(why);
}
