/*
 * Converts between QString and the byte forms used on links and in files. Encoding differs by
 * destination: serial and TCP output put up with loss, while file output is refused if it would
 * not read back unchanged. Decoding of files works as a chain, from byte-order mark to declared
 * encoding to UTF-8 to GBK, each step handing on to the next when it does not fit.
 */
#include "textcodec.h"

#include <QList>
#include <QStringList>
#include <QStringEncoder>

namespace {
constexpr const char *kBoardCodec = "GBK";

bool hasByteOrderMark(const QByteArray &bytes)
{
    return bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
}

bool isAsciiText(QStringView text)
{
    // ORing the units together keeps each high bit that occurs, so one comparison at the end
    // covers the whole text: 0x41 | 0xE9 is 0xE9, not below 0x80. Empty text counts as ASCII.
    char16_t any = 0;
    for (const QChar c : text)
        any |= c.unicode();
    return any < 0x80;
}

} // namespace

bool TextCodec::isAscii(QByteArrayView bytes)
{
    unsigned char any = 0;
    for (const char c : bytes)
        any |= static_cast<unsigned char>(c);
    return any < 0x80;
}

QByteArray TextCodec::encodeSerial(const QString &text)
{
    QStringEncoder encoder(kBoardCodec, QStringConverter::Flag::Default);
    QByteArray out = encoder.encode(text);
    return out;
}

QByteArray TextCodec::encodeTcp(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    // Going through code points makes a surrogate pair one "?" instead of two. The reserve above
    // is enough, since there are never more code points than UTF-16 units.
    for (const uint cp : text.toUcs4())
        out.append(cp < 0x80 ? char(cp) : '?');
    return out;
}

std::optional<QByteArray> TextCodec::encodeGbkExact(QStringView text)
{
    if (isAsciiText(text))
        return text.toLatin1();
    QStringEncoder encoder(kBoardCodec, QStringConverter::Flag::Stateless);
    QByteArray out = encoder.encode(text);
    // A character without its own code fails the encoder; one the codec maps to a look-
    // alike would pass it, so the bytes must also read back as the same text.
    if (encoder.hasError() || decodeGbk(out) != text)
        return std::nullopt;
    return out;
}

QString TextCodec::decodeGbk(const QByteArray &bytes)
{
    if (isAscii(bytes))
        return QString::fromLatin1(bytes);
    QStringDecoder decoder(kBoardCodec);
    return decoder.decode(bytes);
}

QString TextCodec::decodeUserText(const QByteArray &bytes)
{
    // The marks are cut off before decoding, three bytes here and two for UTF-16, so none ends up
    // as a character in the text.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder decoder(bytes.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE
                                                              : QStringConverter::Utf16BE);
        return decoder.decode(bytes.mid(2));
    }
    // Stateless matters here: a sequence cut off at the end counts as an error instead of being
    // held back for a next call, and the bytes then go on to GBK.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString asUtf8 = utf8.decode(bytes);
    if (!utf8.hasError())
        return asUtf8;
    return decodeGbk(bytes);
}

QString TextCodec::decodeDeclared(const QByteArray &bytes, QStringView declaredEncoding)
{
    if (declaredEncoding.isEmpty() || hasByteOrderMark(bytes))
        return decodeUserText(bytes);
    if (isAscii(bytes))
        return QString::fromLatin1(bytes);
    static const QStringList gbkNames = {QStringLiteral("GB2312"), QStringLiteral("GBK"),
                                         QStringLiteral("CP936"),  QStringLiteral("windows-936"),
                                         QStringLiteral("x-gbk"),  QStringLiteral("EUC-CN")};
    const bool gbk = gbkNames.contains(declaredEncoding, Qt::CaseInsensitive);
    const QByteArray name = gbk ? QByteArray(kBoardCodec) : declaredEncoding.toLatin1();
    QStringDecoder decoder(name.constData(), QStringConverter::Flag::Stateless);
    // Checked before decoding, because a name the converter does not know gives an invalid
    // decoder.
    if (!decoder.isValid())
        return decodeUserText(bytes);
    QString text = decoder.decode(bytes);
    return decoder.hasError() ? decodeUserText(bytes) : text;
}

QStringDecoder TextCodec::streamDecoder()
{
    // The caller must keep this one object for the whole stream, as the pending half of a
    // character lives inside it.
    return QStringDecoder(kBoardCodec);
}
