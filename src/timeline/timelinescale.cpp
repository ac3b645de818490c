/*
 * Converts between time and pixels with one linear mapping, origin plus pixels times milliseconds
 * per pixel. Zooming, panning and fitting change those two values and end in clampOrigin(), which
 * limits the empty lead before time 0 to 40 pixels at any zoom.
 */
#include "timelinescale.h"

#include <algorithm>
#include <cmath>

namespace {
// How far before the list's start the view may scroll, in pixels.
constexpr double kLeadPixels = 40;
} // namespace

void TimelineScale::zoomAt(double x, double factor)
{
    // Written as a negation so that NaN is refused along with zero and negative factors.
    if (!(factor > 0))
        return;
    const double at = msAt(x);
    m_msPerPixel = std::clamp(m_msPerPixel / factor, kFinest, kCoarsest);
    m_origin = at - x * m_msPerPixel;
    clampOrigin();
}

void TimelineScale::panBy(double dx)
{
    m_origin += dx * m_msPerPixel;
    clampOrigin();
}

void TimelineScale::fit(double totalMs, int width)
{
    show(0, std::max(totalMs, 1000.0), width);
}

void TimelineScale::show(double start, double span, int width)
{
    const double pixels = std::max(40, width - 24);
    m_msPerPixel = std::clamp(span / pixels, kFinest, kCoarsest);
    m_origin = start - 8 * m_msPerPixel;
    clampOrigin();
}

void TimelineScale::clampOrigin()
{
    m_origin = std::max(m_origin, -kLeadPixels * m_msPerPixel);
}

// At 10 ms per pixel and 60 pixels, least is 600: 100, 200 and 500 fall short, so the next power
// gives 1000.
double TimelineScale::tickStep(double msPerPixel, double minPixels)
{
    const double least = msPerPixel * minPixels;
    double power = std::pow(10.0, std::floor(std::log10(std::max(least, 1e-9))));
    for (;;) {
        for (const double m : {1.0, 2.0, 5.0}) {
            if (m * power >= least)
                return m * power;
        }
        power *= 10;
    }
}
