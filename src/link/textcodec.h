#pragma once

#include <QByteArray>
#include <QString>
#include <QStringDecoder>

#include <optional>

// The one place that knows how text becomes bytes and back: GBK stands in for the
// board's "ANSI code page" on serial links and in files; TCP carries 7-bit ASCII.
class TextCodec
{
public:
    // Plain ASCII reads the same in GBK, UTF-8 and every encoding a file may name, and
    // needs no converter: most files and lines are.
    static bool isAscii(QByteArrayView bytes);
    // Serial links: GBK; characters GBK cannot hold become "?".
    static QByteArray encodeSerial(const QString &text);
    // TCP links: every character outside 7-bit ASCII becomes one "?".
    static QByteArray encodeTcp(const QString &text);
    // Text for a GBK file: its bytes, or nothing when some character would not read
    // back as itself. Files never get "?" in place of what the user typed.
    static std::optional<QByteArray> encodeGbkExact(QStringView text);
    // Bytes from the board or a GBK file, decoded in one go.
    static QString decodeGbk(const QByteArray &bytes);
    // Text a user may have written on Linux: a byte-order mark decides, otherwise
    // valid UTF-8 reads as UTF-8, otherwise GBK.
    static QString decodeUserText(const QByteArray &bytes);
    // A file that names its encoding (an XML declaration): a byte-order mark decides,
    // else the named encoding, where GB2312 and its kin read as GBK, the superset the
    // program writes under that name; no name, a name not known, or bytes not valid
    // in the named encoding fall back to decodeUserText.
    static QString decodeDeclared(const QByteArray &bytes, QStringView declaredEncoding);
    // A stateful decoder for a byte stream, so a two-byte character split across
    // two reads still decodes to one character.
    static QStringDecoder streamDecoder();
};
