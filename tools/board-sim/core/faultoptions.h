#pragma once

#include "exchangefault.h"

#include <QByteArray>
#include <QtGlobal>

#include <chrono>

// How the simulated board misbehaves on its output side. Plain data so that the command
// line, the tests and every link share one description.
struct FaultOptions {
    int chunkSize = 0;                         // > 0: replies leave in pieces of at most this many bytes
    std::chrono::milliseconds latency{0};      // delay before every reply
    bool silence = false;                      // never reply
    bool garbage = false;                      // junk burst before every reply
    quint64 seed = 1;                          // makes garbage and flood reproducible
    qint64 floodBytes = 0;                     // junk sent when a link opens
    int dropAfter = 0;                         // > 0: close the link after this many command lines
    bool cutReply = false;                     // the next reply leaves half sent, later ones not at all
    // A fault aimed at one exchange (see ExchangeFault); faultTime is how slow "slow" is and
    // how long "stall" lasts.
    ExchangeFault::Kind exchangeFault = ExchangeFault::Kind::None;
    QByteArray faultOn;
    std::chrono::milliseconds faultTime{3000};
};
