#pragma once

#include <QString>

class BoardFileRequests;
class BoardLink;

// The board-file exchanges as every front end starts them: the command through the
// board link, and what the dispatcher and the bounded waits are then told to expect.
// The answers come through the reply branches each front end registers.
class BoardFileCommands
{
public:
    // Both must outlive the commands.
    BoardFileCommands(BoardLink &link, BoardFileRequests &requests)
        : m_link(link)
        , m_requests(requests)
    {
    }

    // "#FList#Flist"; the dispatcher then expects the list.
    void requestList();
    // "#FRead-" name; the dispatcher then expects "#Start" … "#End". False without a link.
    bool read(const QString &name);
    // Rename, delete, erase and the offline setting wait for their confirmation; a run
    // answers only when it has finished, which may take minutes. False without a link.
    bool remove(const QString &name);
    bool rename(const QString &base, const QString &newBase);
    bool format();
    bool run(const QString &base, const QString &times);
    bool setOffline(const QString &base, const QString &times);
    bool clearOffline();

    // A run count as the board takes it: a whole number from 1 to 999, digits only, so
    // nothing else can ride along in the command.
    static bool validTimes(const QString &text);

private:
    bool sendAwaiting(const QString &command);

    BoardLink &m_link;
    BoardFileRequests &m_requests;
};
