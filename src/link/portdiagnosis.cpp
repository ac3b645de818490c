/*
 * Turns facts about a serial port into a verdict, a message key with its values and, where there
 * is one, a fix. The single checks look at one cause at a time, while openFailure goes through the
 * causes in a fixed order and returns the first that applies. No result is stored: the facts are
 * asked again on each call, so two checks may see different states of the system.
 */
#include "portdiagnosis.h"

#include <algorithm>

namespace {

using Check = PortDiagnosis::Check;
using Verdict = PortDiagnosis::Verdict;

PortFinding say(const char *key, QStringList args = {})
{
    return {QString::fromLatin1(key), std::move(args)};
}

QString octal(uint mode)
{
    // At least four octal digits, filled with zeros: read and write for owner and group shows as
    // "0660".
    return QStringLiteral("%1").arg(mode, 4, 8, QLatin1Char('0'));
}

} // namespace

QList<PortFacts::Holder> PortDiagnosis::liveHolders(const QString &device) const
{
    QList<PortFacts::Holder> holders = m_facts.openers(device);
    for (const PortFacts::Holder &h : m_facts.lockHolders(device)) {
        // A program may both have the device open and own a lock file; comparing process ids keeps
        // it from being listed twice.
        const bool listed = std::any_of(holders.cbegin(), holders.cend(),
                                        [&h](const PortFacts::Holder &o) { return o.pid == h.pid; });
        // Locks of dead processes are left to staleLock.
        if (h.alive && !listed)
            holders.append(h);
    }
    return holders;
}

Check PortDiagnosis::heldBy(const QString &device, const PortFacts::Holder &holder) const
{
    // The name can be empty when it could not be read; the message still needs a value in that
    // place.
    const QString name = holder.name.isEmpty() ? QStringLiteral("?") : holder.name;
    const QString pid = QString::number(holder.pid);
    Check check{Verdict::Failed, say("Port.HeldBy", {device, name, pid}), say("Port.FixClose", {device, name, pid})};
    // The two programs known to take adapters have fixes of their own.
    if (holder.name == QLatin1StringView("brltty"))
        check.fix = say("Port.FixBrltty");
    else if (holder.name == QLatin1StringView("ModemManager"))
        check.fix = say("Port.FixModemManager");
    return check;
}

std::optional<Check> PortDiagnosis::staleLock(const QString &device) const
{
    // Reports the first lock whose process is gone, and names the file in the fix so the user can
    // find it.
    for (const PortFacts::Holder &h : m_facts.lockHolders(device)) {
        if (!h.alive)
            return Check{Verdict::Failed, say("Port.StaleLock", {device, h.lockFile, QString::number(h.pid)}),
                         say("Port.FixStaleLock", {h.lockFile})};
    }
    return std::nullopt;
}

Check PortDiagnosis::presence(const QString &device) const
{
    const PortFacts::Node node = m_facts.node(device);
    if (!node.exists) {
        // The fix depends on what else is plugged in: other serial adapters are listed by name,
        // and with none the advice is about the adapter itself.
        const QStringList present = m_facts.usbSerialDevices();
        return {Verdict::Failed, say("Port.Missing", {device}),
                present.isEmpty() ? say("Port.FixNoAdapter") : say("Port.FixOtherDevices", {present.join(QStringLiteral(", "))})};
    }
    // A warning and not a failure, so openFailure goes on to look for another cause.
    if (!node.charDevice)
        return {Verdict::Warning, say("Port.NotDevice", {device}), say("Port.FixNotDevice")};
    return {Verdict::Ok, say("Port.Present", {device}), std::nullopt};
}

Check PortDiagnosis::permission(const QString &device) const
{
    const PortFacts::Node node = m_facts.node(device);
    if (!node.exists)
        return {Verdict::Failed, say("Port.Missing", {device}), std::nullopt};
    const QString user = m_facts.userName();
    // The order is fixed by the placeholders in the messages: device, mode, owner, group, user.
    const QStringList facts{device, octal(node.mode), node.owner, node.group, user};
    // The system's own answer comes first; the mode and groups below just explain a refusal.
    if (m_facts.accessible(device))
        return {Verdict::Ok, say("Port.AccessOk", facts), std::nullopt};
    // Group read and write is how Debian hands serial devices to users (dialout).
    const bool groupMayOpen = (node.mode & 0060) == 0060;
    // Both group bits are needed: mode 0640 leaves 0040 and fails. For the owner the system
    // applies the owner bits and not the group's, so joining the group would not help.
    if (!groupMayOpen || node.uid == m_facts.uid())
        return {Verdict::Failed, say("Port.NoAccessMode", facts), say("Port.FixMode", facts)};
    if (!m_facts.accountGroups().contains(node.gid))
        return {Verdict::Failed, say("Port.NotInGroup", facts), say("Port.FixAddGroup", facts)};
    // The account has the group but the running session does not: groups are taken over at login,
    // so a new login is needed.
    if (!m_facts.sessionGroups().contains(node.gid))
        return {Verdict::Failed, say("Port.NeedsLogin", facts), say("Port.FixRelogin", facts)};
    // Group and mode would allow the open, yet access was refused, so the answer falls back to the
    // mode.
    return {Verdict::Failed, say("Port.NoAccessMode", facts), say("Port.FixMode", facts)};
}

Check PortDiagnosis::holders(const QString &device) const
{
    const QList<PortFacts::Holder> holders = liveHolders(device);
    // One holder is enough for the verdict. Those with the device open come before those known
    // from a lock, so the stronger evidence is named.
    if (!holders.isEmpty())
        return heldBy(device, holders.first());
    if (const std::optional<Check> stale = staleLock(device))
        return *stale;
    // Another user's process stays hidden from /proc without root.
    return {Verdict::Ok, say(m_facts.uid() == 0 ? "Port.Free" : "Port.FreeVisible", {device}), std::nullopt};
}

Check PortDiagnosis::brltty() const
{
    const QStringList claims = m_facts.brlttyClaims();
    const bool installed = m_facts.brlttyInstalled();
    if (m_facts.running(QStringLiteral("brltty")))
        return {Verdict::Failed, say("Port.BrlttyRunning"), say("Port.FixBrltty")};
    // Rules count just when the program is installed, since rules alone do not take an adapter.
    if (installed && !claims.isEmpty())
        return {Verdict::Failed, say("Port.BrlttyClaims", {claims.join(QStringLiteral(", "))}), say("Port.FixBrltty")};
    return {Verdict::Ok, say(installed ? "Port.BrlttyQuiet" : "Port.BrlttyAbsent"), std::nullopt};
}

Check PortDiagnosis::modemManager() const
{
    if (m_facts.running(QStringLiteral("ModemManager")))
        return {Verdict::Warning, say("Port.ModemManager"), say("Port.FixModemManager")};
    return {Verdict::Ok, say("Port.NoModemManager"), std::nullopt};
}

Check PortDiagnosis::openFailure(const QString &device, LinkManager::OpenError error, const QString &detail) const
{
    const Check present = presence(device);
    if (present.verdict == Verdict::Failed)
        return present;
    // Holders come before access rights, so a port in use is reported with the program's name even
    // if the user also lacks the right to open it.
    const QList<PortFacts::Holder> holders = liveHolders(device);
    if (!holders.isEmpty())
        return heldBy(device, holders.first());
    if (!m_facts.accessible(device))
        return permission(device);
    // Looked at after the live holders and the access rights, so an old lock file does not hide
    // either of them.
    if (const std::optional<Check> stale = staleLock(device))
        return *stale;
    // The open refused a port this user may open and no visible process holds: another
    // user's program, or a driver that keeps it.
    if (error == LinkManager::OpenError::Busy || error == LinkManager::OpenError::Permission)
        return {Verdict::Failed, say("Port.HeldUnknown", {device}), say("Port.FixHeldUnknown", {device})};
    // No known cause fits, so the error text from the open itself is passed on, without a fix.
    return {Verdict::Failed, say("Tmain.PortOpenFailed", {device, detail}), std::nullopt};
}
