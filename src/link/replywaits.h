#pragma once

#include <chrono>

// How long each exchange waits for the board. The defaults are the program's own; a test
// harness may hand in shorter ones.
struct ReplyWaits
{
    using ms = std::chrono::milliseconds;
    ms downloadRow{5000};     // the list download's row and confirmation time-out
    ms fileRead{10000};       // a file read without new data
    ms settingsRead{10000};   // a settings read without new data
    ms fileList{5000};        // a file list without new data
    ms batchBlock{5000};      // a batch download without a block request or confirmation
    ms confirmation{5000};    // rename, delete, the start of an erase, a key map, the fall sensor
    ms eraseDone{60000};      // "Format+OK" after "Format+Start": as long as the erase toast stays
    ms identity{3000};        // the identity reply after the query
    ms transferEnd{1500};     // the board's confirmation that a transfer given up has ended
};
