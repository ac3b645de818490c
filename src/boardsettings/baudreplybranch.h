#pragma once

#include "link/replybranch.h"

#include <QString>

#include <functional>

// The board's answer to a baud command: "Baud" k "+" rate "+OK". It counts only while
// the options dialog is open, and acts once its "+OK" has arrived, so a reply split
// across two reads still yields the whole rate. Several replies in one read are each
// taken.
class BaudReplyBranch final : public ReplyBranch
{
public:
    using Gate = std::function<bool()>;
    using Confirmed = std::function<void(int uart, const QString &rateText)>;

    BaudReplyBranch(Gate optionsOpen, Confirmed confirmed);
    DispatchStep step() const override { return DispatchStep::BaudSet; }
    Flow run(ReceiveState &state) override;

private:
    Gate m_optionsOpen;
    Confirmed m_confirmed;
};
