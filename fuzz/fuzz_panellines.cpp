// Lines applied to the panel: servo lines absolute and relative, sound and delay lines as
// playback times them, the panel state string and the reference string.

#include "fuzzinput.h"

#include "panel/commandlines.h"
#include "editor/hostplayback.h"
#include "panel/pwmread.h"
#include "panel/panelstate.h"
#include "panel/referencestring.h"

#include <QString>

#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fail(const char *what, const QString &text)
{
    fprintf(stderr, "property violated: %s: %s\n", what, qPrintable(text.left(200)));
    abort();
}

void checkPose(const PanelPose &pose, const QString &line)
{
    for (int n = 1; n <= PanelPose::kChannels; ++n) {
        const ChannelPose &c = pose.ch[size_t(n)];
        if (c.P < c.minimum || c.P > c.maximum)
            fail("a pulse left its channel's range", line);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput in(data, size);
    // A panel whose ranges and references come from the input too.
    PanelPose pose;
    CommandLines::Pulses refs{};
    for (int n = 1; n <= PanelPose::kChannels; n += 7) {
        ChannelPose &c = pose.ch[size_t(n)];
        c.minimum = 500 + in.byte() * 4;
        c.maximum = c.minimum + in.byte() * 8;
        c.R = 400 + in.byte() * 10;
        c.P = c.held(c.P); // the panel never holds a pulse outside the range
        refs[size_t(n)] = c.R;
    }
    const QString text = QString::fromUtf8(in.rest());

    const CommandLines::ApplyResult applied = CommandLines::CmdtoServoPosition(text, pose, refs);
    checkPose(pose, text);
    for (int channel : applied.channels)
        if (channel < 1 || channel > PanelPose::kChannels)
            fail("a line named a channel outside 1..32", text);
    PwmRead::pwmtoServoPosition(text, pose);
    checkPose(pose, text);

    const HostPlayback::Timing timing = HostPlayback::timingOf(text, 100);
    if (timing.wait < 0)
        fail("a negative wait", text);

    for (const ReferenceString::Entry &e : ReferenceString::parse(text))
        if (e.channel < 1 || e.channel > PanelPose::kChannels)
            fail("a reference outside 1..32", text);

    // The panel string as stored: what it reads as is what it writes back as.
    const QList<PanelState::Entry> entries = PanelState::parse(text);
    const QString built = PanelState::build(entries);
    if (PanelState::build(PanelState::parse(built)) != built)
        fail("panel state string does not read back", text);

    CommandLines::timeBoxText(text);
    CommandLines::readNumber(text);
    CommandLines::channelNumber(text);
    return 0;
}
