/*
 * Collects rows through a line callback set on the session and writes them to storage in one go at
 * the stop line. Until then the rows live only in memory owned by the callback, so an abandoned
 * download leaves no partial file.
 */
#include "listdownload.h"

#include "boardsession.h"
#include "boardstorage.h"
#include "simboard.h"

#include <memory>

namespace {

struct Rows {
    QByteArray content;
    int count = 0;
};

void finish(const Rows &rows, BoardSession &session)
{
    BoardStorage &storage = session.board().storage();
    const QByteArray name = storage.nextListName();
    QString error;
    if (!storage.write(name, rows.content, &error)) {
        // No confirmation: the host must not believe the list is stored.
        session.note("download not stored: " + error.toUtf8());
        return;
    }
    session.note("stored " + name + ' ' + QByteArray::number(rows.content.size()) + " bytes");
    session.reply(ListDownload::doneReply(rows.count));
}

} // namespace

void ListDownload::handle(const QByteArray &, BoardSession &session)
{
    // Shared because the callback is still called after handle() has returned.
    auto rows = std::make_shared<Rows>();
    session.beginLines([&session, rows](const QByteArray &line) {
        if (line == "#Stop") {
            session.endLines();
            finish(*rows, session);
            return;
        }
        // The 2 counts the CR LF added below; content of exactly the limit is still accepted.
        if (rows->content.size() + line.size() + 2 > BoardStorage::kMaxFileSize) {
            // Stop asking: the host times out instead of the board filling up.
            session.endLines();
            session.note("download abandoned: more than the board can store");
            return;
        }
        rows->content += line + "\r\n";
        ++rows->count;
        session.reply("A");
    });
    // Asked for only after the callback is set, so that it is in place for the first row.
    session.reply("A");
}

QByteArray ListDownload::doneReply(int rows)
{
    // 7 becomes "0007"; 12345 keeps all its digits.
    return "Down+OK+" + QByteArray::number(rows).rightJustified(4, '0') + "\r\n";
}
