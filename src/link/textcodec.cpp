#include "textcodec.h"

#include <QList>
#include <QStringEncoder>

namespace {
constexpr const char *kBoardCodec = "GBK";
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
    for (const uint cp : text.toUcs4())
        out.append(cp < 0x80 ? char(cp) : '?');
    return out;
}

QString TextCodec::decodeGbk(const QByteArray &bytes)
{
    QStringDecoder decoder(kBoardCodec);
    return decoder.decode(bytes);
}

QString TextCodec::decodeUserText(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder decoder(bytes.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE
                                                              : QStringConverter::Utf16BE);
        return decoder.decode(bytes.mid(2));
    }
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString asUtf8 = utf8.decode(bytes);
    if (!utf8.hasError())
        return asUtf8;
    return decodeGbk(bytes);
}

QStringDecoder TextCodec::streamDecoder()
{
    return QStringDecoder(kBoardCodec);
}
