#pragma once

#include "boardmodel.h"

#include <QByteArray>
#include <QByteArrayView>

class BoardSession;

// "#Veri+yyyymmddhhmm": answered with "#Veri+<model words>+OK+<firmware>" and CR LF.
class IdentityHandler
{
public:
    // Only a well-formed query is taken: twelve digits that form a plausible date and time.
    // A malformed one (minutes in the month's place, a 12-hour clock, missing digits) stays
    // unanswered, so the host's mistake shows instead of being forgiven.
    static bool matches(QByteArrayView line);
    static void handle(const QByteArray &line, BoardSession &session);
    static QByteArray replyFor(BoardModel model, const QByteArray &firmware);
};
