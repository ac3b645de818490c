#pragma once

#include <QtGlobal>

// The timeline's horizontal scale: which time stands at the view's left edge and how
// many milliseconds a pixel spans; zooming keeps the time under the pointer in place.
class TimelineScale
{
public:
    static constexpr double kFinest = 0.05;       // ms per pixel: 20 pixels per millisecond
    static constexpr double kCoarsest = 3'600'000; // an hour per pixel

    double msPerPixel() const { return m_msPerPixel; }
    double origin() const { return m_origin; }
    double xOf(double ms) const { return (ms - m_origin) / m_msPerPixel; }
    double msAt(double x) const { return m_origin + x * m_msPerPixel; }

    // Zooms by factor (above 1: closer) keeping the time at x where it is.
    void zoomAt(double x, double factor);
    // Moves the view by dx pixels (positive: later times come into view); the view
    // never starts far before the list.
    void panBy(double dx);
    // Shows [0, totalMs] in width pixels, with a little room at the right.
    void fit(double totalMs, int width);
    // Shows span ms from start.
    void show(double start, double span, int width);

    // A tick step of 1, 2 or 5 times a power of ten (in ms) that keeps ticks at least
    // minPixels apart.
    static double tickStep(double msPerPixel, double minPixels);

private:
    void clampOrigin();

    double m_msPerPixel = 10;
    double m_origin = 0;
};
