// A dense curve's per-column envelope: over random polylines it equals the lowest and
// highest point of the polyline sampled finely inside each column; long segments stay
// lines and what lies beside the kept columns is dropped.
#include "timeline/curveenvelope.h"

#include <QRandomGenerator>
#include <QTest>

#include <cmath>
#include <limits>

// Checks CurveEnvelope from two sides. One test feeds random segments to addSegment() and compares
// range() of every kept column with a brute-force sampling of the same segments, counting the
// overlong ones against lines(). The other uses a few fixed segments whose pixel rows can be
// worked out by hand and reads them back through spans(). Each envelope is built for an inclusive
// range of columns, and segments go in one at a time.
class TestCurveEnvelope final : public QObject
{
    Q_OBJECT

private slots:
    void equalsSampledPolyline()
    {
        // The fixed seed makes every run draw the same polylines, so a reported round and column
        // can be reproduced.
        QRandomGenerator random(11);
        constexpr int kFirst = -4;
        constexpr int kLast = 60;
        for (int round = 0; round < 200; ++round) {
            CurveEnvelope envelope(kFirst, kLast);
            // Mostly forward, sometimes back (a move that overlaps the next row's).
            std::vector<QPointF> points;
            // A negative bound draws from -12 up to 0, so some polylines begin left of column -4
            // and enter the kept range part way.
            double x = random.bounded(-12.0);
            for (int i = random.bounded(2, 40); i > 0; --i) {
                points.emplace_back(x, random.bounded(200.0));
                x += random.bounded(6.0) - (random.bounded(8) == 0 ? 5.0 : 0.5);
            }
            std::vector<double> low(kLast - kFirst + 1, std::numeric_limits<double>::max());
            // The negated maximum is needed because min() of a double is the smallest positive
            // value, not the lowest one.
            std::vector<double> high(low.size(), -std::numeric_limits<double>::max());
            double tolerance = 1e-9;
            int longOnes = 0;
            for (std::size_t i = 1; i < points.size(); ++i) {
                const QPointF a = points[i - 1];
                const QPointF b = points[i];
                envelope.addSegment(a, b);
                // Column 60 reaches up to x = 61, hence the + 1. A long segment wholly outside
                // must not be counted, as the envelope drops it.
                const bool inside = std::max(a.x(), b.x()) >= kFirst && std::min(a.x(), b.x()) < kLast + 1;
                if (std::abs(std::floor(a.x()) - std::floor(b.x())) > CurveEnvelope::kLongestSpan) {
                    longOnes += inside;
                    continue;
                }
                constexpr int kSamples = 4000;
                // Neighbouring samples lie this far apart in y, so sampling can miss a column's
                // true extreme by up to that much. A rise of 200 gives 200 / 4000 = 0.05.
                tolerance = std::max(tolerance, std::abs(b.y() - a.y()) / kSamples);
                for (int s = 0; s <= kSamples; ++s) {
                    const double t = double(s) / kSamples;
                    const double px = a.x() + (b.x() - a.x()) * t;
                    const double py = a.y() + (b.y() - a.y()) * t;
                    const int column = int(std::floor(px));
                    if (column < kFirst || column > kLast)
                        continue;
                    low[std::size_t(column - kFirst)] = std::min(low[std::size_t(column - kFirst)], py);
                    high[std::size_t(column - kFirst)] = std::max(high[std::size_t(column - kFirst)], py);
                }
            }
            QCOMPARE(int(envelope.lines().size()), longOnes);
            for (int column = kFirst; column <= kLast; ++column) {
                const auto range = envelope.range(column);
                const std::size_t i = std::size_t(column - kFirst);
                // Still at the starting values: no sample fell into this column.
                if (low[i] > high[i]) {
                    // Only a segment ending exactly on the column's left edge reaches it
                    // without a sample strictly inside.
                    QVERIFY2(!range || range->second - range->first <= tolerance,
                             qPrintable(QStringLiteral("round %1 column %2").arg(round).arg(column)));
                    continue;
                }
                QVERIFY2(range, qPrintable(QStringLiteral("round %1 column %2").arg(round).arg(column)));
                // The bounds are lopsided on purpose: the envelope may reach past the samples by
                // the tolerance, but may never be narrower than them.
                QVERIFY2(range->first <= low[i] + 1e-9 && range->first >= low[i] - tolerance
                             && range->second >= high[i] - 1e-9 && range->second <= high[i] + tolerance,
                         qPrintable(QStringLiteral("round %1 column %2: %3..%4 against %5..%6")
                                        .arg(round)
                                        .arg(column)
                                        .arg(range->first)
                                        .arg(range->second)
                                        .arg(low[i])
                                        .arg(high[i])));
            }
        }
    }

    void spansCoverTheRowsOfEachColumn()
    {
        CurveEnvelope envelope(0, 9);
        envelope.addSegment({0.5, 10.2}, {2.5, 30.7}); // rises over three columns
        envelope.addSegment({2.5, 30.7}, {2.9, 30.7});
        envelope.addSegment({-30, 5}, {-20, 50}); // beside the kept columns
        std::vector<QRect> spans;
        envelope.spans(spans);
        QCOMPARE(spans.size(), std::size_t(3));
        // The slope is 20.5 / 2 = 10.25 a column, so half a column climbs 5.125. Rows 10 to 15 are
        // touched, six in all.
        QCOMPARE(spans[0], QRect(0, 10, 1, 6)); // 10.2 .. 15.325
        QCOMPARE(spans[1], QRect(1, 15, 1, 11)); // 15.325 .. 25.575
        QCOMPARE(spans[2], QRect(2, 25, 1, 6)); // 25.575 .. 30.7, then level
        envelope.clear();
        // The vector still holds three spans, so this also checks that spans() discards earlier
        // content.
        envelope.spans(spans);
        QVERIFY(spans.empty());
    }
};

// No application object is needed, as the envelope works on plain geometry values.
QTEST_APPLESS_MAIN(TestCurveEnvelope)
#include "tst_curveenvelope.moc"
