/*
 * Turns the raw bytes of an update list into a TUpdateInfo in one forward pass over the XML.
 * ParseUpdateList walks the root's children and hands FileList to readFileList, which calls
 * readFile for the File elements. Each reader must leave the stream at the end tag of its own
 * element, or the loop above it loses its place. A bad size or hash does not fail the document: it
 * comes out as -1 or empty, and the caller has to check for that.
 */
#include "updatelist.h"

#include "link/textcodec.h"

#include <QXmlStreamReader>

namespace UpdateList {

namespace {

// The digits are checked by hand because QByteArray::fromHex skips characters that are not hex: 63
// digits and one "g" would otherwise decode to a shorter value without an error.
QByteArray parseSha256(const QString &text)
{
    const QString hex = text.trimmed();
    if (hex.size() != 64)
        return {};
    for (const QChar c : hex) {
        const bool digit = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (!digit)
            return {};
    }
    return QByteArray::fromHex(hex.toLatin1());
}

qint64 parseSize(const QString &text)
{
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    // "123456" gives 123456; "-5", "12 kB", an empty text and a number too big for qint64 give -1.
    // Zero passes here and is refused later by StartDownload.
    return ok && n >= 0 ? n : -1;
}

TFileInfo readFile(QXmlStreamReader &xml)
{
    TFileInfo file;
    // Ends at the end tag of File. An unknown child is skipped whole, so that a FileURL nested
    // inside it is not taken for this file's own; a repeated tag overwrites the earlier value.
    while (xml.readNextStartElement()) {
        const auto name = xml.name();
        if (name == u"FileURL")
            file.FileURL = xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
        else if (name == u"FileSize")
            file.FileSize = parseSize(xml.readElementText(QXmlStreamReader::IncludeChildElements));
        else if (name == u"FileSHA256")
            file.FileSHA256 = parseSha256(xml.readElementText(QXmlStreamReader::IncludeChildElements));
        else
            xml.skipCurrentElement();
    }
    return file;
}

void readFileList(QXmlStreamReader &xml, QList<TFileInfo> &files)
{
    while (xml.readNextStartElement()) {
        if (xml.name().compare(u"File", Qt::CaseInsensitive) == 0)
            files.append(readFile(xml));
        else
            xml.skipCurrentElement();
    }
}

} // namespace

TUpdateInfo ParseUpdateList(const QByteArray &bytes)
{
    // Decoded here, so whatever encoding the list declares is not looked at.
    QXmlStreamReader xml(TextCodec::decodeUserText(bytes));
    TUpdateInfo info;
    if (xml.readNextStartElement()) {
        while (xml.readNextStartElement()) {
            const auto name = xml.name();
            if (name == u"Version")
                info.Version = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            else if (name == u"Message")
                info.UpdateMsg = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            else if (name == u"FileList")
                readFileList(xml, info.FileList);
            else
                xml.skipCurrentElement();
        }
    }
    // Read to the end, so a broken tail counts as a broken document.
    while (!xml.atEnd())
        xml.readNext();
    // An XML error also ends the loops above, with info perhaps half filled, so the values read
    // before the error are dropped.
    if (xml.hasError())
        return {};
    return info;
}

} // namespace UpdateList
