/*
 * Sends the board-file commands over the link and notes which answer is due. Listing and reading
 * set flags in the link's receive state, commands sent through sendAwaiting() register a
 * confirmation with the requests object, and run() registers nothing.
 */
#include "boardfilecommands.h"

#include "link/boardlink.h"
#include "link/protocol.h"
#include "storage/boardfilerequests.h"

void BoardFileCommands::requestList()
{
    if (m_link.SendData(Protocol::fileListRequest()))
        m_requests.listRequested();
    m_link.state().readfilelist = true;
    m_link.state().filelistline.clear();
}

bool BoardFileCommands::read(const QString &name)
{
    if (!m_link.LinkIsOpen())
        return false;
    m_link.SendData(Protocol::fileRead(name));
    m_link.state().Freadbtn = true;
    return true;
}

bool BoardFileCommands::sendAwaiting(const QString &command)
{
    if (!m_link.SendData(command))
        return false;
    // Reached only after a successful send, so a failed one leaves no confirmation awaited.
    m_requests.confirmationAwaited();
    return true;
}

bool BoardFileCommands::remove(const QString &name)
{
    return sendAwaiting(Protocol::fileDelete(name));
}

bool BoardFileCommands::rename(const QString &base, const QString &newBase)
{
    return sendAwaiting(Protocol::fileRename(base, newBase));
}

bool BoardFileCommands::format()
{
    return sendAwaiting(Protocol::format());
}

bool BoardFileCommands::run(const QString &base, const QString &times)
{
    return m_link.SendData(Protocol::runFile(base, times));
}

bool BoardFileCommands::setOffline(const QString &base, const QString &times)
{
    return sendAwaiting(Protocol::enableOffline(base, times));
}

bool BoardFileCommands::clearOffline()
{
    return sendAwaiting(Protocol::disableOffline());
}

bool BoardFileCommands::validTimes(const QString &text)
{
    if (text.isEmpty() || text.size() > 3)
        return false;
    for (QChar c : text) {
        // Compares with ASCII digits because QChar::isDigit() would also accept those of other
        // scripts.
        if (c < u'0' || c > u'9')
            return false;
    }
    // Turns down "0" and "000", while "007" passes as 7.
    return text.toInt() >= 1;
}
