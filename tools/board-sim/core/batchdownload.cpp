#include "batchdownload.h"

#include "boardsession.h"
#include "boardstorage.h"
#include "simboard.h"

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
    session.beginRaw([&session, transfer](QByteArrayView bytes) {
        const qsizetype before = transfer->data.size();
        const qsizetype take = qMin<qsizetype>(bytes.size(), transfer->size - before);
        transfer->data.append(bytes.first(take));
        if (transfer->data.size() == transfer->size) {
            session.endRaw();
            store(*transfer, session);
            return take;
        }
        // One "A" per block completed by these bytes.
        for (qsizetype blocks = transfer->data.size() / kBlockSize - before / kBlockSize; blocks > 0; --blocks)
            session.reply("A");
        return take;
    });
    session.reply("A");
}
