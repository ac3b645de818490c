/*
 * Maps fault names to kinds through one table, and runs the small state machine that decides, line
 * by line, whether a fault is on. With a trigger the state goes from waiting to active to spent
 * and never back.
 */
#include "exchangefault.h"

namespace {

struct Named {
    const char *name;
    ExchangeFault::Kind kind;
};

// None has no row, so it can be neither chosen by name nor listed.
constexpr Named kKinds[] = {
    {"silence", ExchangeFault::Kind::Silence}, {"cut", ExchangeFault::Kind::Cut},
    {"garbage", ExchangeFault::Kind::Garbage}, {"bytes", ExchangeFault::Kind::Bytes},
    {"slow", ExchangeFault::Kind::Slow},       {"stall", ExchangeFault::Kind::Stall},
    {"drop", ExchangeFault::Kind::Drop},       {"restart", ExchangeFault::Kind::Restart},
};

} // namespace

std::optional<ExchangeFault::Kind> ExchangeFault::kindFromName(QStringView name)
{
    for (const Named &k : kKinds) {
        if (name == QLatin1StringView(k.name))
            return k.kind;
    }
    return std::nullopt;
}

QStringList ExchangeFault::kindNames()
{
    QStringList names;
    for (const Named &k : kKinds)
        names << QLatin1StringView(k.name);
    return names;
}

ExchangeFault::ExchangeFault(Kind kind, QByteArray trigger)
    : m_kind(kind)
    , m_trigger(std::move(trigger))
{
}

ExchangeFault::Change ExchangeFault::onLine(const QByteArray &line)
{
    if (m_kind == Kind::None)
        return Change::None;
    if (m_trigger.isEmpty()) {
        m_active = true;
        return Change::Started;
    }
    // Checked before the trigger, so the line that ends a fault cannot start it again, even when
    // it begins with the trigger text.
    if (m_active) {
        m_active = false;
        m_spent = true;
        return Change::Ended;
    }
    if (!m_spent && line.startsWith(m_trigger)) {
        m_active = true;
        return Change::Started;
    }
    return Change::None;
}
