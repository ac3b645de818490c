#pragma once

// What the update tests share: a signing key made for the test run, update lists
// written and signed like the maintainer's, and a folder holding a stand-in for the
// program's executable.
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sodium.h>

namespace UpdateFixture {

struct SigningKey
{
    QByteArray publicKey; // 32 bytes
    QByteArray secretKey; // 64 bytes

    static SigningKey generate()
    {
        SigningKey key;
        if (sodium_init() < 0)
            return key;
        key.publicKey.resize(crypto_sign_PUBLICKEYBYTES);
        key.secretKey.resize(crypto_sign_SECRETKEYBYTES);
        crypto_sign_keypair(reinterpret_cast<unsigned char *>(key.publicKey.data()),
                            reinterpret_cast<unsigned char *>(key.secretKey.data()));
        return key;
    }

    QString publicKeyText() const { return QString::fromLatin1(publicKey.toBase64()); }

    // The ".sig" file of bytes: the detached signature in base64 on one line.
    QByteArray sign(const QByteArray &bytes) const
    {
        QByteArray signature(crypto_sign_BYTES, '\0');
        crypto_sign_detached(reinterpret_cast<unsigned char *>(signature.data()), nullptr,
                             reinterpret_cast<const unsigned char *>(bytes.constData()),
                             static_cast<unsigned long long>(bytes.size()),
                             reinterpret_cast<const unsigned char *>(secretKey.constData()));
        return signature.toBase64() + '\n';
    }
};

struct FileEntry
{
    QString url;
    QByteArray content; // size and hash are taken from it
};

inline QByteArray sha256Hex(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

inline QByteArray updateList(const QString &version, const QString &message, const QList<FileEntry> &files)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Update>\n";
    xml += "  <Version>" + version.toUtf8() + "</Version>\n";
    xml += "  <Message>" + message.toHtmlEscaped().toUtf8() + "</Message>\n";
    xml += "  <FileList>\n";
    for (const FileEntry &f : files) {
        xml += "    <File>\n      <FileURL>" + f.url.toHtmlEscaped().toUtf8() + "</FileURL>\n";
        xml += "      <FileSize>" + QByteArray::number(f.content.size()) + "</FileSize>\n";
        xml += "      <FileSHA256>" + sha256Hex(f.content) + "</FileSHA256>\n    </File>\n";
    }
    xml += "  </FileList>\n</Update>\n";
    return xml;
}

inline QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// A folder standing in for the program's own: its executable and nothing else.
struct ProgramFolder
{
    QTemporaryDir dir;
    QString executable;
    QByteArray oldProgram = QByteArrayLiteral("#!/bin/sh\necho old program\n");

    ProgramFolder()
    {
        executable = dir.filePath(QStringLiteral("korvand"));
        writeAll(executable, oldProgram);
        QFile::setPermissions(executable, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                              | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                                              | QFileDevice::ReadOther | QFileDevice::ExeOther);
    }

    QStringList entries() const
    {
        QStringList names = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
        names.sort();
        return names;
    }
};

} // namespace UpdateFixture
