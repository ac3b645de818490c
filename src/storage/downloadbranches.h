#pragma once

#include "link/replybranch.h"

#include <QString>

#include <functional>
#include <optional>

// The board's "A" while a list download streams: it asks for the next row. Only an
// "A" that is the very last character received counts.
class DownloadRowBranch final : public ReplyBranch
{
public:
    explicit DownloadRowBranch(std::function<void()> nextRow);
    DispatchStep step() const override { return DispatchStep::DownloadRow; }
    Flow run(ReceiveState &state) override;

private:
    std::function<void()> m_nextRow;
};

// "Down+OK+" and the number of stored rows: the download is complete. Waits for the
// line end, so a reply split over two reads still yields its whole number.
class DownloadStoredBranch final : public ReplyBranch
{
public:
    explicit DownloadStoredBranch(std::function<void(const QString &number)> stored);
    DispatchStep step() const override { return DispatchStep::DownloadStored; }
    Flow run(ReceiveState &state) override;

    // The number of stored rows in decimal: the reply's leading digits without their
    // zero padding ("0012" gives "12", "0001" gives "1"). Empty while the line end
    // has not arrived or when no digit came; no value without the marker.
    static std::optional<QString> storedCount(const QString &text);

private:
    std::function<void(const QString &)> m_stored;
};
