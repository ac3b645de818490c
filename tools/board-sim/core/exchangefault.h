#pragma once

#include <QByteArray>
#include <QStringList>
#include <QStringView>

#include <optional>

// A fault aimed at one exchange, so that connecting and the identity go through first and
// the board behaves again afterwards. It starts at the first received line that begins with
// the trigger text and lasts until the next line; without a trigger every line starts it.
class ExchangeFault
{
public:
    enum class Kind {
        None,
        Silence, // no reply
        Cut,     // the first half of the first reply, nothing after it
        Garbage, // junk before every reply
        Bytes,   // replies one byte at a time
        Slow,    // replies delayed by the fault time
        Stall,   // neither reading nor answering for the fault time, the link kept open
        Drop,    // the link closed at once (TCP reset, pty closed)
        Restart, // the exchange forgotten, the power-on banner sent instead
    };
    enum class Change { None, Started, Ended };

    static std::optional<Kind> kindFromName(QStringView name);
    static QStringList kindNames();

    ExchangeFault() = default;
    ExchangeFault(Kind kind, QByteArray trigger);

    Kind kind() const { return m_kind; }
    bool active() const { return m_active; }
    // Call for every received line, before it is handled.
    Change onLine(const QByteArray &line);

private:
    Kind m_kind = Kind::None;
    QByteArray m_trigger;
    bool m_active = false;
    bool m_spent = false; // a trigger fires once
};
