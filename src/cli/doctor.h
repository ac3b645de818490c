#pragma once

#include "link/linktarget.h"
#include "link/portdiagnosis.h"
#include "link/protocol.h"

#include <QObject>

#include <optional>

class CliSession;

// korvand-cli doctor: every check between this user and the board, each printed with
// its verdict and the exact fix. A serial device: present, may be opened, not held by
// another process, no brltty or ModemManager in the way, the board answering at the
// chosen rate or else at which standard rate. TCP: the name resolves, the port
// accepts, the board answers. The link works end to end, or the exit status is 1.
class Doctor final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Doctor)

public:
    // A probe of another rate waits this long for the identity reply.
    static constexpr std::chrono::milliseconds kProbeWait{1000};

    Doctor(CliSession &session, const PortFacts &facts, QObject *parent = nullptr);

    int run(const std::optional<LinkTarget> &target);

private:
    int serial(const LinkTarget &target);
    int tcp(const LinkTarget &target);
    // Opens the device at a rate and asks for the identity; the reply, or nothing.
    std::optional<BoardIdentity> answersAt(const QString &device, const QString &baud,
                                           LinkManager::OpenResult *opened = nullptr);
    void report(const char *check, const PortDiagnosis::Check &result);
    void programsInTheWay();
    int summary(bool works, const QString &target);

    CliSession &m_session;
    const PortFacts &m_facts;
    PortDiagnosis m_diagnosis;
};
