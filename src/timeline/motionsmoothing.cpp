/*
 * Turns selected servo rows of a command list into runs of shorter rows that follow an easing
 * curve. The row picker asks the model where each channel stands before a row and where it ends,
 * then hands those channels on to be sampled once per step. Lines that do not qualify are copied
 * across in order. The model must describe the same lines as the list passed in, since row numbers
 * index both.
 */
#include "motionsmoothing.h"

#include "timeline/motionedit.h"
#include "timeline/motionmodel.h"

#include <QEasingCurve>

#include <algorithm>
#include <cmath>

double MotionSmoothing::ease(Easing easing, double progress)
{
    QEasingCurve::Type type = QEasingCurve::Linear;
    switch (easing) {
    case Easing::Linear:
        break;
    case Easing::EaseIn:
        type = QEasingCurve::InQuad;
        break;
    case Easing::EaseOut:
        type = QEasingCurve::OutQuad;
        break;
    case Easing::EaseInOut:
        type = QEasingCurve::InOutQuad;
        break;
    }
    // Half way through, EaseIn gives 0.25, EaseOut 0.75 and the other two 0.5.
    return QEasingCurve(type).valueForProgress(std::clamp(progress, 0.0, 1.0));
}

QStringList MotionSmoothing::shortRows(const QList<Channel> &channels, qint64 time, Easing easing, int step)
{
    // The division rounds down and the last row takes the remainder: 500 ms in steps of 40 gives k
    // = 12, so 11 rows of 40 ms and a last one of 60. With k = 1 the loop is skipped, so a time of
    // 0 does not become a divisor.
    const qint64 k = std::max<qint64>(1, time / step);
    QStringList rows;
    for (qint64 j = 1; j < k; ++j) {
        const double share = ease(easing, double(j * step) / double(time));
        QString groups;
        for (const Channel &c : channels) {
            if (c.from == c.to)
                continue;
            // Nearest, ties to even, as the sliders round.
            const auto pulse = qint64(std::nearbyint(c.from + (c.to - c.from) * share));
            groups += MotionEdit::groupText(c.channel, c.relative, c.relative ? pulse - c.reference : pulse);
        }
        rows << Protocol::withTime(groups, QString::number(step));
    }
    QString last;
    for (const Channel &c : channels)
        last += MotionEdit::groupText(c.channel, c.relative, c.written);
    rows << Protocol::withTime(last, QString::number(time - (k - 1) * step));
    return rows;
}

MotionSmoothing::Result MotionSmoothing::smooth(const MotionModel &model, const QStringList &lines, QList<int> rows,
                                                Easing easing, int step)
{
    step = std::clamp(step, kMinStep, kMaxStep);
    // The slices copied below only run forward, so the rows must ascend and a row must not come
    // twice.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    Result result;
    qsizetype copied = 0;
    for (int row : std::as_const(rows)) {
        if (row < 0 || row >= lines.size() || row >= model.count())
            continue;
        const MotionRow &r = model.row(row);
        if (r.kind != MotionRow::Kind::Servo || r.time < 2 * step)
            continue;
        QList<Channel> channels;
        bool moves = false;
        bool known = true;
        const MotionModel::Cursor at = model.cursor(row);
        for (int g = 0; g < r.count && known; ++g) {
            const quint32 group = at.groups()[g];
            Channel c;
            c.channel = MotionRow::channelOf(group);
            const std::optional<int> from = model.heldBefore(row, c.channel);
            known = from.has_value();
            c.from = from.value_or(0);
            c.to = model.resolve(group);
            c.relative = MotionRow::isRelative(group);
            c.reference = model.references()[std::size_t(c.channel)];
            c.written = MotionRow::valueOf(group);
            moves = moves || c.from != c.to;
            channels << c;
        }
        if (!known || !moves)
            continue;
        // copied is the first source line not yet taken over. Rows skipped by the checks above
        // travel with this slice or with the tail after the loop.
        result.lines += lines.mid(copied, row - copied);
        const QStringList made = shortRows(channels, r.time, easing, step);
        if (result.first < 0)
            result.first = int(result.lines.size());
        result.lines += made;
        result.last = int(result.lines.size()) - 1;
        copied = row + 1;
        ++result.moves;
    }
    result.lines += lines.mid(copied);
    return result;
}
