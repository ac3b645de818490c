#include "batchdownload.h"

#include "boardsession.h"
#include "boardstorage.h"
#include "simboard.h"

#include <algorithm>
#include <memory>

namespace {

struct Transfer {
    QByteArray name;
    qint64 size = 0;
    QByteArray data;
};

void store(const Transfer &transfer, BoardSession &session)
{
    QString error;
    if (!session.board().storage().write(transfer.name, transfer.data, &error)) {
        session.note("batch file not stored: " + transfer.name + " (" + error.toUtf8() + ')');
        return;
    }
    session.note("stored " + transfer.name + ' ' + QByteArray::number(transfer.data.size()) + " bytes");
    session.reply("#Down+File\r\n");
}

const QByteArray kStop("#Stop\r\n");

enum class StopTest { No, Yes, Undecided };

// Whether the bytes at a block boundary are the host's "#Stop" CR LF. A part of it waits for
// more bytes, unless the file's remaining bytes are all there: then it is data.
StopTest stopAtBoundary(QByteArrayView bytes, qint64 remaining)
{
    if (bytes.size() >= kStop.size())
        return bytes.startsWith(kStop) ? StopTest::Yes : StopTest::No;
    if (!QByteArrayView(kStop).startsWith(bytes) || bytes.size() >= remaining)
        return StopTest::No;
    return StopTest::Undecided;
}

// Back to line mode, where the "#Stop" line ends the file: it is received and logged as the
// command it is.
void endAtStop(const std::shared_ptr<Transfer> &transfer, BoardSession &session)
{
    session.endRaw();
    session.beginLines([&session, transfer](const QByteArray &) {
        session.endLines();
        session.note("batch file ended early: " + transfer->name + ' ' + QByteArray::number(transfer->data.size())
                     + " of " + QByteArray::number(transfer->size) + " bytes");
        store(*transfer, session);
    });
}

// Takes the file's bytes block by block, looking for "#Stop" where each block would start.
// Returns how many bytes it took; fewer than given while it waits to tell a "#Stop".
qsizetype takeData(const std::shared_ptr<Transfer> &transfer, QByteArrayView bytes, BoardSession &session)
{
    qsizetype used = 0;
    int blocksDone = 0;
    const auto askForMore = [&] {
        // One "A" per block completed by these bytes while bytes are missing.
        for (; blocksDone > 0; --blocksDone)
            session.reply("A");
    };
    while (used < bytes.size()) {
        const qsizetype have = transfer->data.size();
        if (have % BatchDownload::kBlockSize == 0) {
            const StopTest stop = stopAtBoundary(bytes.sliced(used), transfer->size - have);
            if (stop != StopTest::No) {
                askForMore();
                if (stop == StopTest::Yes)
                    endAtStop(transfer, session);
                return used;
            }
        }
        const qsizetype take = std::min<qsizetype>(
            {bytes.size() - used, transfer->size - have, BatchDownload::kBlockSize - have % BatchDownload::kBlockSize});
        transfer->data.append(bytes.sliced(used, take));
        used += take;
        if (transfer->data.size() == transfer->size) {
            session.endRaw();
            store(*transfer, session);
            return used;
        }
        if (transfer->data.size() % BatchDownload::kBlockSize == 0)
            ++blocksDone;
    }
    askForMore();
    return used;
}

// The size as plain decimal digits within the board's limit; -1 otherwise.
qint64 parseSize(QByteArrayView digits)
{
    if (digits.isEmpty() || digits.size() > 9)
        return -1;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return -1;
    }
    const qint64 size = digits.toLongLong();
    return size <= BoardStorage::kMaxFileSize ? size : -1;
}

} // namespace

void BatchDownload::handle(const QByteArray &line, BoardSession &session)
{
    // The name may hold "-" itself: the size follows the last one.
    const QByteArrayView header = QByteArrayView(line).sliced(6);
    const qsizetype dash = header.lastIndexOf('-');
    auto transfer = std::make_shared<Transfer>();
    transfer->name = header.first(qMax<qsizetype>(dash, 0)).toByteArray();
    transfer->size = dash < 0 ? -1 : parseSize(header.sliced(dash + 1));
    if (transfer->size < 0) {
        session.note("batch file refused: bad size in " + line);
        return;
    }
    if (!BoardStorage::isValidName(transfer->name)) {
        session.note("batch file refused: refused file name " + transfer->name);
        return;
    }
    if (transfer->size == 0) {
        store(*transfer, session);
        return;
    }
    transfer->data.reserve(transfer->size);
    session.beginRaw([&session, transfer](QByteArrayView bytes) { return takeData(transfer, bytes, session); });
    session.reply("A");
}
