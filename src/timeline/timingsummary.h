#pragma once

#include "timeline/motionrow.h"

#include <QtGlobal>

// What a run of rows does to host playback's clock: how many rows at its start keep
// the wait that comes in, the sum of every other row's wait, and the wait it hands on.
// Runs compose in order, so a tree of them gives any row's start, or the row at any
// time, with one walk from the root.
struct TimingSummary
{
    qint64 rows = 0;
    qint64 lead = 0;  // rows at the start that keep the incoming wait
    qint64 sum = 0;   // the waits of the rows after them
    qint64 out = 0;   // the wait after the run, when own
    bool own = false; // some row sets its own wait

    static TimingSummary of(const MotionRow &row)
    {
        if (row.wait == MotionRow::kInherit)
            return {1, 1, 0, 0, false};
        return {1, 0, qint64(row.wait), qint64(row.wait), true};
    }

    // a, then b.
    static TimingSummary compose(const TimingSummary &a, const TimingSummary &b)
    {
        if (!a.own)
            return {a.rows + b.rows, a.lead + b.lead, b.sum, b.out, b.own};
        return {a.rows + b.rows, a.lead, a.sum + b.lead * a.out + b.sum, b.own ? b.out : a.out, true};
    }

    // The run's length in ms, when incoming is the wait before it.
    qint64 length(qint64 incoming) const { return lead * incoming + sum; }
    // The wait after the run.
    qint64 outgoing(qint64 incoming) const { return own ? out : incoming; }
};
