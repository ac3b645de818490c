// The board's file list as it arrives and as config.ini keeps it. A list that parses
// must survive its stored form unchanged.

#include "fuzzinput.h"

#include "link/textcodec.h"
#include "storage/boardfilelist.h"

#include <QString>

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const QString &text : {TextCodec::decodeGbk(bytes), QString::fromUtf8(bytes)}) {
        const BoardFileList::Result first = BoardFileList::parse(text);
        if (first.status != BoardFileList::Status::Ok)
            continue;
        const QString stored = BoardFileList::stored(first.files);
        const BoardFileList::Result again = BoardFileList::parse(stored);
        if (again.status != BoardFileList::Status::Ok || again.files != first.files) {
            fprintf(stderr, "stored list reads back differently: %s\n", qPrintable(stored.left(200)));
            abort();
        }
    }
    return 0;
}
