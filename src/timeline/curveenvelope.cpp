/*
 * Reduces a polyline to one low and high value per pixel column, so a dense curve costs by width,
 * not by points. addSegment widens the columns a short segment crosses and sets long ones aside as
 * lines; clear empties both for the next curve.
 */
#include "curveenvelope.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// An unreached column holds low above high; the first value put there replaces both.
constexpr double kEmpty = std::numeric_limits<double>::max();
} // namespace

// Columns 10 to 19 give ten entries; last below first gives none.
CurveEnvelope::CurveEnvelope(int first, int last)
    : m_first(first)
    , m_low(std::size_t(std::max(0, last - first + 1)), kEmpty)
    , m_high(m_low.size(), -kEmpty)
{
}

void CurveEnvelope::clear()
{
    std::fill(m_low.begin(), m_low.end(), kEmpty);
    std::fill(m_high.begin(), m_high.end(), -kEmpty);
    m_lines.clear();
}

void CurveEnvelope::addSegment(QPointF a, QPointF b)
{
    if (a.x() > b.x())
        std::swap(a, b);
    const double left = m_first;
    const double right = m_first + double(m_low.size());
    if (b.x() < left || a.x() >= right)
        return;
    const int first = int(std::floor(a.x()));
    const int last = int(std::floor(b.x()));
    // Columns 2 to 10 still become spans; 2 to 11 become a line.
    if (last - first > kLongestSpan) {
        m_lines.emplace_back(a, b);
        return;
    }
    // Within one column the slope is unused, which avoids dividing by zero for vertical segments.
    const double slope = last == first ? 0 : (b.y() - a.y()) / (b.x() - a.x());
    double y0 = a.y();
    for (int column = first; column <= last; ++column) {
        // Where the segment leaves the column, or its end inside it.
        const double y1 = column == last ? b.y() : a.y() + slope * (column + 1 - a.x());
        // From (0.5, 0) to (2.5, 4) the columns receive 0 to 1, 1 to 3 and 3 to 4.
        put(column, std::min(y0, y1), std::max(y0, y1));
        y0 = y1;
    }
}

void CurveEnvelope::put(int column, double low, double high)
{
    const int i = column - m_first;
    if (i < 0 || i >= int(m_low.size()))
        return;
    m_low[std::size_t(i)] = std::min(m_low[std::size_t(i)], low);
    m_high[std::size_t(i)] = std::max(m_high[std::size_t(i)], high);
}

std::optional<std::pair<double, double>> CurveEnvelope::range(int column) const
{
    const int i = column - m_first;
    if (i < 0 || i >= int(m_low.size()) || m_low[std::size_t(i)] > m_high[std::size_t(i)])
        return std::nullopt;
    return std::pair{m_low[std::size_t(i)], m_high[std::size_t(i)]};
}

void CurveEnvelope::spans(std::vector<QRect> &out) const
{
    out.clear();
    for (std::size_t i = 0; i < m_low.size(); ++i) {
        if (m_low[i] > m_high[i])
            continue;
        const int top = int(std::floor(m_low[i]));
        // Values 2.3 to 4.7 fill rows 2 to 4, a height of 3.
        const int bottom = int(std::floor(m_high[i]));
        out.emplace_back(m_first + int(i), top, 1, bottom - top + 1);
    }
}
