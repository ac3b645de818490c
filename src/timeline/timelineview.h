#pragma once

#include "timeline/timelinescale.h"

#include <QColor>
#include <QPointF>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class MotionModel;

// The timeline: a ruler in seconds over one curve per channel, a marker where each row
// ends its move, flags for sound rows, the list's selected rows as spans and its
// marked rows as bands, and the playhead. It shows the motion model and tells what
// the user did; the feature turns that into edits of the list.
//
// Mouse: the wheel zooms at the pointer; dragging the ruler, an empty part of the plot
// or anything with the middle button pans; a click on the ruler (or dragging the
// playhead) scrubs; a marker dragged up or down changes its pulse, sideways its row's
// time. Keys: arrows nudge the selected marker (Shift: larger steps), Ctrl with the
// arrows picks another marker, + and - zoom, 0 fits the list, Page Up and Page Down
// pan, Escape ends a drag where it began.
class TimelineView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TimelineView)

public:
    static constexpr int kRuler = 20;       // the ruler's height
    static constexpr int kLegend = 18;      // the legend line under an exported picture
    static constexpr int kTimeStep = 10;    // ms: a dragged time snaps to this
    static constexpr int kNudgePulse = 10;  // µs per arrow key (Shift: ten times)
    static constexpr int kNudgeTime = 10;   // ms per arrow key (Shift: ten times)

    // A row's target for one channel, drawn as a marker.
    struct Marker
    {
        int row = -1;
        int channel = 0;
        bool isValid() const { return row >= 0 && channel > 0; }
        bool operator==(const Marker &) const = default;
    };

    // What the view reads besides the model.
    struct Sources
    {
        std::function<quint32()> visibleChannels;          // bit n - 1: channel n's curve shows
        std::function<QColor(int channel)> colour;
        std::function<QList<std::pair<int, int>>()> selectedRows; // first and last row of each span
        std::function<QColor(int row)> markColour;         // invalid: the row has no mark
        std::function<QString(int row)> markTip;
        std::function<QString(int row)> line;              // a row's text, for a sound flag's tip
        std::function<QString(int channel, double pulse)> pulseText; // pulse and angle
        std::function<void()> beforePaint;                 // brings the model's references and limits up to date
    };

    explicit TimelineView(const MotionModel &model, QWidget *parent = nullptr);

    void setSources(Sources sources);
    // Texts in the window's language: a tip's words.
    void setTexts(const QString &rowText, const QString &atText);

    TimelineScale &scale() { return m_scale; }
    const TimelineScale &scale() const { return m_scale; }
    // The whole list in view.
    void fitAll();
    // A list just loaded: the whole of it, or its first kOpeningRows rows when longer,
    // so that a very long list opens at a zoom where rows can be told apart.
    void showNewList();
    static constexpr int kOpeningRows = 2000;
    // Zooms about the middle of the view.
    void zoomBy(double factor);
    // Brings the row into view without changing the zoom.
    void showRow(int row);

    // The playhead at ms, none to hide it; follow keeps it in view.
    void setPlayhead(std::optional<double> ms, bool follow);
    std::optional<double> playhead() const { return m_playhead; }
    // Clicks on the ruler scrub only while playback is stopped.
    void setScrubAllowed(bool allowed) { m_scrubAllowed = allowed; }

    Marker selectedMarker() const { return m_selected; }
    void setSelectedMarker(Marker marker);
    // The marker under pos, when markers are drawn.
    Marker markerAt(const QPointF &pos) const;
    // Where a marker stands, when it is drawn.
    std::optional<QPointF> markerPos(Marker marker) const;
    // Markers are drawn when the rows in view leave room for them.
    bool markersShown() const;

    QRect plotRect() const { return plotRectFor(size(), false); }
    double yOf(double pulse, const QRect &plot) const;
    double pulseAtY(double y) const;

    // Draws what the view shows over size, with a legend line under it when asked
    // (the exported pictures).
    void paintTimeline(QPainter &painter, const QSize &size, bool legend) const;
    // The list's marks were looked at again: every row's mark is read anew.
    void invalidateMarks();

    // The rows the last paint went through, for the benchmark.
    int lastPaintRows() const { return m_lastPaintRows; }

signals:
    // A marker was pressed: its row is the one to select.
    void markerPressed(int row, int channel);
    // Ctrl and an arrow picked another marker.
    void markerPicked(int row, int channel);
    // A drag gave the marker's row a new pulse for the channel, or a new time.
    void markerDragged(int row, int channel, std::optional<int> pulse, std::optional<qint64> time);
    // The drag ended: keep (released) or go back to where it began (Escape).
    void dragFinished(bool keep);
    // A click on the plot away from markers: the row playing at that time.
    void rowPicked(int row);
    // A click on the ruler or a drag of the playhead while stopped.
    void scrubbed(double ms);
    // Arrow keys on the selected marker.
    void nudged(int pulseStep, int timeStep);
    void viewChanged();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    enum class Press
    {
        None,
        Pan,     // middle button, or a drag that began on the ruler or the empty plot
        Ruler,   // on the ruler: a click scrubs, a drag pans
        Plot,    // on the plot away from markers: a click picks the row, a drag pans
        Scrub,   // the playhead is dragged
        Marker,  // a marker: a drag edits it
    };
    enum class Axis
    {
        Undecided,
        Pulse,
        Time,
    };

    QRect plotRectFor(const QSize &size, bool legend) const;
    // The mark of a row: 0 none, else 1 + its index in m_markColours. Read lazily.
    int markOf(int row) const;
    void readMarksLater();
    void shiftRows(int first, int removed, int inserted);
    QString tipAt(const QPointF &pos) const;
    void pickNeighbour(int rowStep, int channelStep);
    void changed();

    const MotionModel &m_model;
    Sources m_sources;
    TimelineScale m_scale;
    bool m_fitted = false;
    std::optional<double> m_playhead;
    bool m_scrubAllowed = true;
    Marker m_selected;
    QString m_rowText;
    QString m_atText;

    Press m_press = Press::None;
    QPointF m_pressPos;
    QPointF m_lastPos;
    bool m_moved = false;
    Axis m_axis = Axis::Undecided;
    Marker m_dragged;
    qint64 m_dragStart = 0; // the dragged row's start

    // Per row: 0 unread, 1 no mark, 2 + i: m_markColours[i].
    mutable std::vector<quint8> m_marks;
    mutable std::vector<QRgb> m_markColours;
    bool m_marksQueued = false;
    mutable int m_lastPaintRows = 0;
};
