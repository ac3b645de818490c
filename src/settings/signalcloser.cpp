/*
 * Carries SIGINT and SIGTERM from the signal handler into the Qt event loop: the handler writes
 * one byte to a socket pair, and the notifier on the other end runs drain(), which emits
 * closeRequested().
 */
#include "signalcloser.h"

#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int g_pipe[2] = {-1, -1}; // written by the handler, read on the event loop
}

SignalCloser::SignalCloser(QObject *parent)
    : QObject(parent)
{
    // The pair belongs to the process and outlives the object, so a later instance reuses it.
    if (g_pipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_pipe) != 0)
        return;
    m_notifier = new QSocketNotifier(g_pipe[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SignalCloser::drain);

    struct sigaction sa = {};
    sa.sa_handler = &SignalCloser::onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &sa, nullptr);
    ::sigaction(SIGTERM, &sa, nullptr);
}

SignalCloser::~SignalCloser()
{
    ::signal(SIGINT, SIG_DFL);
    ::signal(SIGTERM, SIG_DFL);
}

void SignalCloser::onSignal(int)
{
    // Only async-signal-safe calls here.
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[0], &c, 1);
}

void SignalCloser::drain()
{
    char buf[16];
    // Up to 16 waiting signals fold into one closeRequested().
    [[maybe_unused]] const ssize_t n = ::read(g_pipe[1], buf, sizeof buf);
    emit closeRequested();
}
