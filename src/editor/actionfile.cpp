#include "actionfile.h"

#include "panel/commandlines.h"
#include "editor/savedtext.h"
#include "link/textcodec.h"

#include <QBuffer>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

const QString kRoot = QStringLiteral("NewDataSet");
const QString kTable = QStringLiteral("Table1");
const QString kColors = QStringLiteral("ServoColor");
const QString kPosition = QStringLiteral("ServoPosition");
const QString kId = QStringLiteral("ID");
const QString kCmd = QStringLiteral("Cmd");

// The writer leaves the encoding out of a declaration written into a QString; the file
// is GBK and says so under the name that readers of action files expect. The writer
// starts the root element on a new line itself.
const QString kDeclaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"GB2312\"?>");

// How far into a file its XML declaration may reach.
constexpr qsizetype kDeclarationSpan = 512;

// One Table1: its ServoPosition and Cmd texts, when present.
void readTable(QXmlStreamReader &xml, ActionFile::Content &content)
{
    while (xml.readNextStartElement()) {
        if (xml.name() == kPosition) {
            QString text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            if (!content.ServoPosition)
                content.ServoPosition = std::move(text);
        } else if (xml.name() == kCmd) {
            content.commands.append(xml.readElementText(QXmlStreamReader::IncludeChildElements));
        } else {
            xml.skipCurrentElement();
        }
    }
}

// Reads the whole document into content; empty when it is an action file, else what
// is wrong with it.
QString readDocument(QXmlStreamReader &xml, ActionFile::Content &content)
{
    if (xml.readNextStartElement()) {
        if (xml.name() != kRoot)
            return QStringLiteral("root element %1").arg(xml.name());
        while (xml.readNextStartElement()) {
            if (xml.name() == kTable)
                readTable(xml, content);
            else
                xml.skipCurrentElement();
        }
        // Whatever follows the root must still be well-formed.
        while (!xml.atEnd())
            xml.readNext();
    }
    if (xml.hasError())
        return QStringLiteral("line %1, column %2: %3")
            .arg(xml.lineNumber())
            .arg(xml.columnNumber())
            .arg(xml.errorString());
    if (xml.tokenType() != QXmlStreamReader::EndDocument)
        return QStringLiteral("no root element");
    return QString();
}

} // namespace

QString ActionFile::decode(const QByteArray &bytes)
{
    // Only the declaration is needed here, and it stands at the very start: Qt's reader
    // finds it without decoding the rest, and a name it does not know leaves the text
    // rule to decide.
    QXmlStreamReader probe(bytes.left(kDeclarationSpan));
    probe.readNext();
    const QString declared = probe.isStartDocument() ? probe.documentEncoding().toString() : QString();
    return TextCodec::decodeDeclared(bytes, declared);
}

ActionFile::Parsed ActionFile::parse(const QByteArray &bytes, const QString &fileName)
{
    Parsed result;
    if (TextCodec::isAscii(bytes)) {
        // Plain ASCII reads the same under any name a declaration gives, so Qt's reader
        // can take the bytes piece by piece without a copy of the whole text.
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QXmlStreamReader xml(&buffer);
        result.parserMessage = readDocument(xml, result.content);
        if (result.parserMessage.isEmpty())
            return result;
        // An encoding name that Qt does not know, say: the text rule decides below.
        result = Parsed{};
    }
    // Reading from a QString, the reader ignores the declared encoding: decode() has
    // already applied it.
    QXmlStreamReader xml(decode(bytes));
    result.parserMessage = readDocument(xml, result.content);
    if (!result.parserMessage.isEmpty()) {
        result.content = Content{};
        result.error = FileError{QStringLiteral("Tmain.NotActionFile"), {fileName}};
    }
    return result;
}

ActionFile::Built ActionFile::build(const Content &content)
{
    SavedText saved(SavedText::Form::ActionFile, content.commands);
    if (std::optional<FileError> error = saved.uncarriedRow())
        return Built{{}, std::move(error)};

    // The writer fills a small buffer that is encoded and emptied every few rows, so a
    // long list never exists as one large document text.
    QString chunk;
    QXmlStreamWriter xml(&chunk);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(2);
    const auto flush = [&] {
        saved.append(chunk);
        chunk.resize(0);
    };
    saved.reserve(2048 + content.commands.size() * 80);
    saved.append(kDeclaration);
    xml.writeStartElement(kRoot);
    xml.writeStartElement(kColors);
    for (int n = 0; n < content.colorTexts.size(); ++n)
        xml.writeTextElement(QStringLiteral("Servo%1Color").arg(n + 1), content.colorTexts[n]);
    xml.writeEndElement();
    xml.writeStartElement(kTable);
    xml.writeTextElement(kPosition, content.ServoPosition.value_or(QString()));
    xml.writeEndElement();
    for (qsizetype row = 0; row < content.commands.size(); ++row) {
        xml.writeStartElement(kTable);
        xml.writeTextElement(kId, CommandLines::rowNumber(row));
        xml.writeTextElement(kCmd, content.commands[row]);
        xml.writeEndElement();
        if (chunk.size() > 16 * 1024)
            flush();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    flush();

    SavedText::Result result = saved.finish();
    return Built{std::move(result.bytes), std::move(result.error)};
}
