/*
 * Recognises two board replies during a list download: the request for the next row and the final
 * count of stored rows. Both branches clear the receive text before they call their callback, so
 * one reply is not handled twice, and both return Continue whether or not they matched.
 */
#include "downloadbranches.h"

#include "link/protocol.h"

namespace {
constexpr QLatin1StringView kStored = Protocol::kDownloadStored;
constexpr QLatin1StringView kLineEnd = Protocol::kLineEnd;
} // namespace

DownloadRowBranch::DownloadRowBranch(std::function<void()> nextRow)
    : m_nextRow(std::move(nextRow))
{
}

ReplyBranch::Flow DownloadRowBranch::run(ReceiveState &state)
{
    if (state.DownStart && state.lastCharIs(Protocol::kNextPiece)) {
        state.usbrxdata.clear();
        // The last character is remembered apart from the text; left in place, the same request
        // would match again on the next run.
        state.forgetLastChar();
        m_nextRow();
    }
    return Flow::Continue;
}

DownloadStoredBranch::DownloadStoredBranch(std::function<void(const QString &)> stored)
    : m_stored(std::move(stored))
{
}

std::optional<QString> DownloadStoredBranch::storedCount(const QString &text)
{
    qsizetype at = text.indexOf(kStored);
    if (at < 0)
        return std::nullopt;
    // Searched only after the marker, so the line end of an earlier reply is not taken for this
    // one's.
    const qsizetype end = text.indexOf(kLineEnd, at + kStored.size());
    if (end < 0)
        return QString();
    // The marker this line end closes: a cut reply before it on the same line is junk.
    at = text.lastIndexOf(kStored, end - kStored.size());
    const qsizetype from = at + kStored.size();
    qsizetype digitsEnd = from;
    while (digitsEnd < end && text.at(digitsEnd) >= u'0' && text.at(digitsEnd) <= u'9')
        ++digitsEnd;
    qsizetype first = from;
    // Stops one short of the last digit, so "0000" gives "0" and not an empty number.
    while (first + 1 < digitsEnd && text.at(first) == u'0')
        ++first;
    return text.mid(first, digitsEnd - first);
}

ReplyBranch::Flow DownloadStoredBranch::run(ReceiveState &state)
{
    const qsizetype at = state.usbrxdata.indexOf(kStored);
    if (at < 0 || state.usbrxdata.indexOf(kLineEnd, at) < 0)
        return Flow::Continue;
    // Marker and line end are both present by now, so an empty number means that no digit followed
    // the marker.
    const QString number = storedCount(state.usbrxdata).value_or(QString());
    state.usbrxdata.clear();
    m_stored(number);
    return Flow::Continue;
}
