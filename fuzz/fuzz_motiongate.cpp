// The motion gate: any channel setups, any history of earlier commands and reports, any
// command text. No pulse of a set-up channel leaves outside its limits, no live move is
// faster than its channel's speed limit (or the soft start) on a board that moves each
// servo evenly over the line's time, and a text without a servo group passes byte for
// byte.

#include "fuzzinput.h"

#include "link/motiongate.h"

#include <QRegularExpression>
#include <QString>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>

namespace {

// Digits as the gate reads them: saturated, so runaway numbers stay huge.
qint64 number(const QString &digits)
{
    // Empty digits give 0, so a line without T counts as a move in no time. The cap is applied
    // after each digit: 1,000,000,000 * 10 + 9 still fits in qint64, so v never overflows.
    qint64 v = 0;
    for (QChar c : digits)
        v = std::min<qint64>(v * 10 + c.digitValue(), 1'000'000'000);
    return v;
}

[[noreturn]] void fail(const char *what, const QString &text)
{
    fprintf(stderr, "property violated: %s: %s\n", what, qPrintable(text.left(200)));
    abort();
}

// Where the board has each servo: an even move from one pulse to another.
struct Servo
{
    bool known = false;
    bool soft = true;
    qint64 from = 0;
    qint64 to = 0;
    qint64 start = 0;
    qint64 duration = 0;
    qint64 at(qint64 now) const
    {
        // A move of no duration is at its target at once, which also keeps the division below from
        // a zero divisor. From 1000 to 2000 over 400 ms, 100 ms after the start gives 1250.
        if (duration <= 0 || now >= start + duration)
            return to;
        return from + (to - from) * (now - start) / duration;
    }
};

struct Board
{
    std::array<Servo, MotionGate::kChannels + 1> servos{};
    std::array<int, MotionGate::kChannels + 1> refs{};

    void check(const MotionGate &gate, const QString &sent, qint64 now)
    {
        static const QRegularExpression move(QStringLiteral("^(?:#\\d+P[+-]?\\d+)+(?:T(\\d*))?$"));
        static const QRegularExpression group(QStringLiteral("#(\\d+)P([+-]?)(\\d+)"));
        for (const QString &line : sent.split(QStringLiteral("\r\n"))) {
            // Lines that are not wholly servo groups with an optional time are not taken as moves
            // and leave the model as it is.
            const QRegularExpressionMatch m = move.match(line);
            if (!m.hasMatch())
                continue;
            const qint64 time = number(m.captured(1));
            auto it = group.globalMatch(line);
            while (it.hasNext()) {
                const QRegularExpressionMatch g = it.next();
                const qint64 channelNumber = number(g.captured(1));
                if (channelNumber < 1 || channelNumber > MotionGate::kChannels)
                    continue;
                const int channel = int(channelNumber);
                const ChannelSetup setup = gate.setup(channel);
                const qint64 value = number(g.captured(3));
                // With a sign the value is an offset: reference 1500, trim 30 and -200 make 1330.
                // Without one it is the pulse itself.
                const qint64 target = g.captured(2).isEmpty() ? value
                                      : refs[size_t(channel)] + setup.trim + (g.captured(2) == u"-" ? -value : value);
                const bool setUp = setup.limits != PulseLimits::Range{} || setup.trim != 0;
                if (setUp && (target < setup.limits.minimum || target > setup.limits.maximum))
                    fail("a pulse left its limits", line);
                const qint64 held = std::clamp<qint64>(target, setup.limits.minimum, setup.limits.maximum);
                Servo &s = servos[size_t(channel)];
                // An unknown servo is taken to stand at the limit farther from the target, the
                // longest way it could have to go within its limits. With limits 500 to 2500 and a
                // target of 1200 that is 2500, a distance of 1300.
                const qint64 far = held - setup.limits.minimum > setup.limits.maximum - held ? setup.limits.minimum
                                                                                           : setup.limits.maximum;
                const qint64 distance = std::abs(held - (s.known ? s.at(now) : far));
                // Speed is in pulse units per second and time in milliseconds; multiplying out
                // avoids rounding. At speed 400 a T1000 line may cover 400 units: 500 * 1000
                // exceeds 400 * 1000 and fails.
                if (setup.speed > 0 && distance * 1000 > qint64(setup.speed) * time)
                    fail("a move faster than its speed limit", line);
                if (!s.known && s.soft && gate.softStart() > 0
                    && distance * gate.softStart() > qint64(MotionGate::kTravel) * time)
                    fail("a first move faster than the soft start", line);
                // The new state is built from the old one's position at now before it replaces it,
                // so a command in mid-move starts where the servo has got to.
                s = Servo{true, false, s.known ? s.at(now) : far, held, now, time};
            }
        }
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput in(data, size);
    MotionGate gate;
    Board board;
    board.refs.fill(1500);
    for (int n = 1; n <= MotionGate::kChannels; n += 1 + in.byte() % 8) {
        ChannelSetup setup;
        setup.limits.minimum = 500 + in.byte() * 8;
        // Built on top of the minimum so that it is never below it, which std::clamp in check
        // requires.
        setup.limits.maximum = setup.limits.minimum + in.byte() * 8;
        setup.trim = (in.byte() - 128) * 3;
        setup.speed = in.byte() * 40;
        gate.setSetup(n, setup);
        board.refs[size_t(n)] = 400 + in.byte() * 10;
    }
    // The gate reads the same references the model uses, so both resolve a signed pulse from the
    // same base.
    gate.limits().setReferenceSource([&board](int channel) { return board.refs[size_t(channel)]; });
    gate.setSoftStart(in.byte() * 100);
    static const QRegularExpression anyGroup(QStringLiteral("#\\d+P[+-]?\\d"));
    qint64 now = 0;
    while (!in.atEnd()) {
        const uint8_t op = in.byte();
        // Time never runs backwards, and a small step lets a command arrive while an earlier move
        // is still running.
        now += in.byte() * 20;
        switch (op % 6) {
        case 0:
            gate.restart();
            // After a restart the model forgets its positions too, so the next move is judged from
            // the far limit and against the soft start.
            for (Servo &s : board.servos)
                s = Servo{};
            break;
        case 1: {
            const int channel = 1 + in.byte() % MotionGate::kChannels;
            const int pulse = 500 + in.byte() * 8;
            gate.positionKnown(channel, pulse, now);
            board.servos[size_t(channel)] = Servo{true, false, pulse, pulse, now, 0};
            break;
        }
        default: {
            const QString text = QString::fromLatin1(in.chunk(120));
            const auto context = op % 6 == 2   ? MotionGate::Context::FileFirst
                                 : op % 6 == 3 ? MotionGate::Context::FileRow
                                               : MotionGate::Context::Live;
            const MotionGate::Outcome out = gate.pass(text, context, now);
            if (!anyGroup.match(text).hasMatch() && out.text != text)
                fail("a text without a servo group changed", text);
            // Fails when the two are equal: changed() has to be true exactly when the text
            // differs.
            if (out.changed() == (out.text == text))
                fail("the outcome misreports a change", text);
            if (context == MotionGate::Context::Live)
                board.check(gate, out.text, now);
            break;
        }
        }
    }
    return 0;
}
