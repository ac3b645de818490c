#pragma once

#include <QByteArray>
#include <QString>

// The update list is signed by its maker: a detached Ed25519 signature, served beside
// the list as "Update.ini.sig", holds the 64 signature bytes in base64 on one line.
// The public key that checks it is a setting (32 bytes in base64).
namespace UpdateSignature {

enum class Check
{
    Valid,
    BadPublicKey, // the setting is not a base64 Ed25519 public key
    BadSignature, // the signature file is not one base64 signature
    Mismatch,     // well-formed, but the list was not signed by that key
};

// Checks the list's bytes exactly as they were received.
Check verify(const QByteArray &list, const QByteArray &signatureFile, const QString &publicKey);

// The 32 key bytes, or empty when the text is not one key.
QByteArray decodePublicKey(const QString &text);

} // namespace UpdateSignature
