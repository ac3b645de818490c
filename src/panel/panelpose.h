#pragma once

#include "link/protocol.h"

#include <QtGlobal>

#include <algorithm>
#include <array>

// What the command lines need of one servo channel: whether it is shown on the panel,
// its position P and reference R, and the slider range that P is held within.
struct ChannelPose
{
    bool shown = true;
    int P = 1500;
    int R = 1500;
    int minimum = 500;
    int maximum = 2500;

    // A pulse as the slider takes it: clipped to the range, never overflowing int.
    int held(qint64 pulse) const
    {
        // A reversed range must not trip std::clamp's precondition.
        return int(std::clamp<qint64>(pulse, std::min(minimum, maximum), std::max(minimum, maximum)));
    }
};

// The servo panel as plain values, so that lines can be built from it and applied to
// it without the widgets. The window copies its channels in and the changed ones out.
struct PanelPose
{
    static constexpr int kChannels = Protocol::kChannels;

    // Index 1..32; entry 0 is unused so that channel numbers index directly.
    std::array<ChannelPose, kChannels + 1> ch{};
};
