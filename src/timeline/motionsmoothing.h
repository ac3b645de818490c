#pragma once

#include <QList>
#include <QStringList>

class MotionModel;

// "Smooth": each selected move becomes short rows that follow an eased curve. Every
// move still ends on exactly its original pulses and takes exactly its original time:
// the short rows take the step each, the last one the rest. The result is plain rows.
class MotionSmoothing
{
public:
    enum class Easing
    {
        Linear,
        EaseIn,
        EaseOut,
        EaseInOut,
    };
    static constexpr int kMinStep = 20;
    static constexpr int kMaxStep = 200;
    static constexpr int kDefaultStep = 40;

    // One channel of a move: where it starts (as the board stands when the row plays),
    // where the curve ends (the target as the board follows it), and how the row writes
    // its value: the last short row writes exactly that.
    struct Channel
    {
        int channel = 0;
        double from = 0;
        int to = 0;
        bool relative = false;
        int reference = 0;    // what a relative value is an offset from
        qint64 written = 0;   // the row's own value: a pulse, or an offset
    };

    // The share of the way done at progress 0..1.
    static double ease(Easing easing, double progress);

    // The short rows for one move of time ms: step ms each, the last one the rest.
    // Channels that do not move are written in the last row only.
    static QStringList shortRows(const QList<Channel> &channels, qint64 time, Easing easing, int step);

    struct Result
    {
        QStringList lines; // the whole list after smoothing
        int moves = 0;     // moves replaced by short rows
        int first = -1;    // the rows the selection now spans
        int last = -1;
    };
    // Smooths the moves among rows (a selection) of lines, which model reads. A row is
    // a move when it is a servo row whose time makes at least two steps and every
    // channel it names has a pulse before it; other rows stay as they are.
    static Result smooth(const MotionModel &model, const QStringList &lines, QList<int> rows, Easing easing,
                         int step);
};
