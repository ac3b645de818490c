/*
 * Checks a detached Ed25519 signature over the list's bytes with libsodium. The key and the
 * signature both pass through decodeBase64, where an empty result stands for failure; that is
 * unambiguous because neither expected size is zero.
 */
#include "updatesignature.h"

#include <sodium.h>

namespace UpdateSignature {

namespace {

// Strict base64: one value, blanks only around it.
QByteArray decodeBase64(const QByteArray &text, qsizetype expectedSize)
{
    const auto decoded = QByteArray::fromBase64Encoding(text.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    // libsodium gets bare pointers to the key and the signature and reads fixed lengths from them,
    // so a shorter value would be read past its end.
    if (!decoded || decoded.decoded.size() != expectedSize)
        return {};
    return decoded.decoded;
}

} // namespace

QByteArray decodePublicKey(const QString &text)
{
    return decodeBase64(text.toLatin1(), crypto_sign_PUBLICKEYBYTES);
}

// The key is judged before the signature, so with both malformed the answer is BadPublicKey. If
// the library cannot start, the answer is Mismatch, and an unchecked list does not pass as Valid.
Check verify(const QByteArray &list, const QByteArray &signatureFile, const QString &publicKey)
{
    const QByteArray key = decodePublicKey(publicKey);
    if (key.isEmpty())
        return Check::BadPublicKey;
    const QByteArray signature = decodeBase64(signatureFile, crypto_sign_BYTES);
    if (signature.isEmpty())
        return Check::BadSignature;
    // Safe to call again and again; it only fails when the library cannot start at all.
    if (sodium_init() < 0)
        return Check::Mismatch;
    const int rc = crypto_sign_verify_detached(reinterpret_cast<const unsigned char *>(signature.constData()),
                                               reinterpret_cast<const unsigned char *>(list.constData()),
                                               static_cast<unsigned long long>(list.size()),
                                               reinterpret_cast<const unsigned char *>(key.constData()));
    return rc == 0 ? Check::Valid : Check::Mismatch;
}

} // namespace UpdateSignature
