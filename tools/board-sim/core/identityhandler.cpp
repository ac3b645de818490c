/*
 * Recognises an identity query by its exact length and digit ranges, then answers from the
 * session's board. The time in the query is checked but has no effect on the reply.
 */
#include "identityhandler.h"

#include "boardsession.h"
#include "simboard.h"

namespace {

const QByteArray kPrefix("#Veri+");

// Both characters must already be known to be digits.
int twoDigits(QByteArrayView digits, qsizetype at)
{
    return (digits[at] - '0') * 10 + (digits[at + 1] - '0');
}

} // namespace

bool IdentityHandler::matches(QByteArrayView line)
{
    if (!line.startsWith(kPrefix) || line.size() != kPrefix.size() + 12)
        return false;
    const QByteArrayView digits = line.sliced(kPrefix.size());
    for (char c : digits) {
        if (c < '0' || c > '9')
            return false;
    }
    // For "202501311530" this gives month 1, day 31, hour 15 and minute 30. The year is not
    // checked, and day 31 passes in any month.
    const int month = twoDigits(digits, 4);
    const int day = twoDigits(digits, 6);
    const int hour = twoDigits(digits, 8);
    const int minute = twoDigits(digits, 10);
    return month >= 1 && month <= 12 && day >= 1 && day <= 31 && hour <= 23 && minute <= 59;
}

void IdentityHandler::handle(const QByteArray &, BoardSession &session)
{
    const SimBoard &board = session.board();
    session.reply(replyFor(board.model(), board.firmware()));
}

QByteArray IdentityHandler::replyFor(BoardModel model, const QByteArray &firmware)
{
    return kPrefix + boardModelWords(model) + "+OK+" + firmware + "\r\n";
}
