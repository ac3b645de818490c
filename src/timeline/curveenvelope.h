#pragma once

#include <QLineF>
#include <QPointF>
#include <QRect>

#include <optional>
#include <utility>
#include <vector>

// A dense curve as its pixels show it: per pixel column, the lowest and highest point
// the polyline reaches inside the column, drawn as one filled vertical span. Filling
// the spans costs a fraction of stroking the polyline and covers the same pixels. A
// segment that crosses many columns (a long hold, a slow move) stays a line.
class CurveEnvelope
{
public:
    static constexpr int kLongestSpan = 8; // columns a segment may cross and still be spans

    // Columns first..last (x in whole pixels) are kept; what lies beside them is dropped.
    CurveEnvelope(int first, int last);

    void clear();
    // The polyline's next segment, in either direction.
    void addSegment(QPointF a, QPointF b);

    // The lowest and highest y the curve reaches in the column, when it reaches it.
    std::optional<std::pair<double, double>> range(int column) const;
    // One span per column reached, in whole pixels: the rows holding its lowest and
    // highest y.
    void spans(std::vector<QRect> &out) const;
    // The segments that cross too many columns to be spans.
    const std::vector<QLineF> &lines() const { return m_lines; }

private:
    void put(int column, double low, double high);

    int m_first;
    std::vector<double> m_low;
    std::vector<double> m_high;
    std::vector<QLineF> m_lines;
};
