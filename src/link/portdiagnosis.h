#pragma once

#include "link/linkmanager.h"
#include "link/portfacts.h"

#include <QString>
#include <QStringList>

#include <optional>

// A message of the text table and the values for its %1, %2 …: the diagnosis names what
// it found, each front end words it in its language.
struct PortFinding
{
    QString key;
    QStringList args;

    bool operator==(const PortFinding &) const = default;
};

// Why a serial port cannot be used, from the system's facts: whether it exists, whether
// this user may open it (and which group, and whether a new login is needed), which
// process holds it, and the programs known to take USB serial adapters (brltty,
// ModemManager). The window words its connect failures with it; the doctor prints
// every check.
class PortDiagnosis
{
public:
    enum class Verdict
    {
        Ok,
        Warning, // may get in the way
        Failed,  // stops the port from working
    };
    struct Check
    {
        Verdict verdict = Verdict::Ok;
        PortFinding finding;
        std::optional<PortFinding> fix;
    };

    // The facts must outlive the diagnosis.
    explicit PortDiagnosis(const PortFacts &facts)
        : m_facts(facts)
    {
    }

    // The real reason an open failed, with its fix. The facts decide over the error
    // code, which on Linux reports a port held by another program as a permission error.
    Check openFailure(const QString &device, LinkManager::OpenError error, const QString &detail) const;

    // The doctor's checks of a device.
    Check presence(const QString &device) const;
    Check permission(const QString &device) const;
    Check holders(const QString &device) const;
    Check brltty() const;
    Check modemManager() const;

private:
    // Processes that hold the device now: those with it open, then live lock files.
    QList<PortFacts::Holder> liveHolders(const QString &device) const;
    Check heldBy(const QString &device, const PortFacts::Holder &holder) const;
    std::optional<Check> staleLock(const QString &device) const;

    const PortFacts &m_facts;
};
