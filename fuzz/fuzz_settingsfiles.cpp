// config.ini as the program reads it at start, the board's set.ini, and the text table.

#include "fuzzinput.h"
#include "scratchfile.h"

#include "settings/settings.h"
#include "boardsettings/boardsnapshot.h"
#include "ui/texttable.h"

#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput in(data, size);
    // The remainder picks the reader: a first byte of 7 gives 1, the board settings. The bytes
    // after it are the file's content.
    const uint8_t which = in.byte() % 3;
    const QByteArray bytes = in.rest();

    if (which == 0) {
        const QString path = scratchDir().filePath(QStringLiteral("config.ini"));
        // Settings takes a path, not bytes, so the input has to be on disk before the object is
        // built. The file is truncated, so nothing of an earlier input remains.
        writeScratchFile(path, bytes);
        const Settings settings(path);
        settings.held();
        for (const QString &key : {Settings::kServoSet, Settings::kReferPosition, Settings::kFileList,
                                   Settings::kLang, Settings::kTcpPort})
            settings.value(key);
    } else if (which == 1) {
        BoardSnapshot::ApplyBoardSettings(bytes);
    } else {
        // The keys come from the parsed table itself, so the lookups reach entries that the input
        // really made.
        const TextTable table(bytes);
        for (const QString &key : table.keys(TextTable::kStrings)) {
            for (const char *lang : {"zh-CN", "zh-TW", "en"})
                table.LangString(key, QString::fromLatin1(lang));
        }
        TextTable::PickLangText(QString::fromUtf8(bytes), QStringLiteral("zh-TW"));
    }
    return 0;
}
