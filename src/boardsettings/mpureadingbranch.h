#pragma once

#include "link/replybranch.h"

#include <QString>

#include <functional>

// One fall-sensor reading, "MPU6050-" with "P:" pitch ",R:" roll ",Y:" yaw and CR LF,
// while the fall-sensor dialog is open. It acts once the reading's line end has
// arrived, so the yaw is never cut; readings that came with it are dropped.
class MpuReadingBranch final : public ReplyBranch
{
public:
    using Gate = std::function<bool()>;
    using Shown = std::function<void(const QString &pitch, const QString &roll, const QString &yaw)>;

    MpuReadingBranch(Gate dialogOpen, Shown shown);
    DispatchStep step() const override { return DispatchStep::MpuReading; }
    Flow run(ReceiveState &state) override;

    // The text between the first open and the first close after it; to the end for an
    // empty close; empty when either is missing.
    static QString between(const QString &line, QLatin1StringView open, QLatin1StringView close);

private:
    Gate m_dialogOpen;
    Shown m_shown;
};
