/*
 * Converts between the board's JSON file list and a list of BoardFile. parse() cuts the text at
 * the first line end, then checks the document, the array and each entry, and leaves at the first
 * failure with the status reached so far. stored() writes the same shape back, so its output can
 * be given to parse() again.
 */
#include "boardfilelist.h"

#include "link/protocol.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace {

// Sizes are integers; a double beyond 2^53 no longer is one exactly.
constexpr double kMaxExactInteger = 9007199254740992.0;

} // namespace

BoardFileList::Result BoardFileList::parse(const QString &data)
{
    Result result;
    // A JSON string cannot hold a raw line break, so the object ends before the first one.
    const qsizetype end = data.indexOf(Protocol::kLineEnd);
    const QString text = end < 0 ? data : data.left(end);
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return result; // NotJson
    // From here the text is known to be a JSON object, so each early return below reports Invalid
    // instead of NotJson.
    result.status = Status::Invalid;
    const QJsonValue list = doc.object().value(Protocol::kJsonFileList);
    if (!list.isArray())
        return result;
    // Filled apart from the result: a bad entry halfway returns Invalid with no files, not a
    // partial list.
    QList<BoardFile> files;
    for (const QJsonValue &item : list.toArray()) {
        const QJsonObject entry = item.toObject();
        const QJsonValue name = entry.value(QLatin1StringView("name"));
        const QJsonValue size = entry.value(QLatin1StringView("size"));
        if (!item.isObject() || !name.isString() || !size.isDouble())
            return result;
        const double bytes = size.toDouble();
        // 120.5 fails the floor test and 1e300 the range test, so the cast to qint64 below is
        // exact and cannot overflow.
        if (std::floor(bytes) != bytes || std::fabs(bytes) > kMaxExactInteger)
            return result;
        files.append({name.toString(), qint64(bytes)});
    }
    result.status = Status::Ok;
    result.files = std::move(files);
    return result;
}

QString BoardFileList::stored(const QList<BoardFile> &files)
{
    QJsonArray list;
    for (const BoardFile &file : files)
        list.append(QJsonObject{{QStringLiteral("name"), file.name}, {QStringLiteral("size"), double(file.size)}});
    const QJsonObject root{{QString(Protocol::kJsonFileList), list}};
    return QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Compact));
}
