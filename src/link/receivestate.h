#pragma once

#include <QChar>
#include <QString>

// The receive text and the flags by which sending operations tell the dispatcher
// which replies to expect.
struct ReceiveState
{
    QString usbrxdata;         // everything received and not yet consumed
    QChar lastChar;            // last character of usbrxdata after this tick's append
    bool hasLastChar = false;  // false when usbrxdata was empty, or a branch used the "A"
    bool Freadbtn = false;     // a file read runs: "#Start" … "#End"
    bool readsetbtn = false;   // a settings read runs: "#Start" … "End"
    bool readfilelist = false; // "#FList#Flist" was sent and its answer is awaited
    QString filelistline;      // that answer so far, from its "{"; a new request starts it afresh
    bool DownStart = false;    // a list download streams rows
    int Downhang = 0;          // index of the next row to send

    void forgetLastChar()
    {
        lastChar = QChar();
        hasLastChar = false;
    }
    bool lastCharIs(char16_t c) const { return hasLastChar && lastChar == c; }
};
