#pragma once

#include <QString>

#include <functional>

// What host playback needs of the link; both are called on the link's own thread.
struct PlaybackWire
{
    std::function<bool()> linkOpen;
    // Sends one row (given without its line end) and gives the row as it went out,
    // after the safety limits: a row slowed down on the way is timed as it went.
    std::function<QString(const QString &line)> send;
};
