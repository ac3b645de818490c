#pragma once

#include "link/replybranch.h"

#include <QString>

#include <functional>

// A game-pad key event: "Key=" + the key's code + "U" or "D" + CR LF. It acts once the
// event's line end has arrived and hands on the code with its "U" or "D" ("13D").
class KeyEventBranch final : public ReplyBranch
{
public:
    using Shown = std::function<void(const QString &keyText)>;

    explicit KeyEventBranch(Shown shown);
    DispatchStep step() const override { return DispatchStep::Ps2Key; }
    Flow run(ReceiveState &state) override;

private:
    Shown m_shown;
};
