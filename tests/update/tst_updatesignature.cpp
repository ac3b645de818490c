/*
 * Tests the signature check of the update list from two sides. The table-driven test hands
 * UpdateSignature::verify() altered lists, signatures and public keys, and expects a distinct
 * result for malformed input and for well-formed input that does not match. The other test runs
 * the signing tool as a child process and passes its public key and signature file to the same
 * verifier. Both work on m_list and on key pairs generated for each run, so no fixed key is
 * needed.
 */
#include "updatefixture.h"
#include "update/updatesignature.h"

#include <QProcess>
#include <QTest>

using UpdateFixture::SigningKey;
using UpdateSignature::Check;

// QFETCH and addColumn carry values through Qt's meta-type system, so the enum has to be declared
// to it, at global scope, before a column can hold it.
Q_DECLARE_METATYPE(Check)

class TestUpdateSignature final : public QObject
{
    Q_OBJECT

    const SigningKey m_key = SigningKey::generate();
    const SigningKey m_otherKey = SigningKey::generate();
    const QByteArray m_list = UpdateFixture::updateList(QStringLiteral("9.5.0.1"), QStringLiteral("notes"), {});

private slots:
    void verify_data()
    {
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<QByteArray>("signature");
        QTest::addColumn<QString>("publicKey");
        QTest::addColumn<Check>("expected");
        const QByteArray good = m_key.sign(m_list);
        QByteArray changed = m_list;
        changed.replace("9.5.0.1", "9.5.0.2");
        QByteArray flipped = QByteArray::fromBase64(good);
        // The flip is done on the decoded bytes and encoded again afterwards, so the text stays
        // proper base64 of the same length. That is why the row expects Mismatch and not
        // BadSignature.
        flipped[10] = char(flipped[10] ^ 1);

        QTest::newRow("signed by the key") << m_list << good << m_key.publicKeyText() << Check::Valid;
        QTest::newRow("blanks around the signature") << m_list << "  " + good.trimmed() + "\r\n\n"
                                                     << m_key.publicKeyText() << Check::Valid;
        QTest::newRow("list changed after signing") << changed << good << m_key.publicKeyText() << Check::Mismatch;
        QTest::newRow("one bit of the signature") << m_list << flipped.toBase64() << m_key.publicKeyText()
                                                  << Check::Mismatch;
        QTest::newRow("signed by another key") << m_list << m_otherKey.sign(m_list) << m_key.publicKeyText()
                                               << Check::Mismatch;
        QTest::newRow("empty signature file") << m_list << QByteArray() << m_key.publicKeyText()
                                              << Check::BadSignature;
        QTest::newRow("an HTML error page") << m_list << QByteArray("<html>404</html>") << m_key.publicKeyText()
                                            << Check::BadSignature;
        // 40 characters are ten whole base64 groups, or 30 bytes, so the text decodes well and its
        // length is what gets it refused.
        QTest::newRow("signature too short") << m_list << good.left(40) << m_key.publicKeyText()
                                             << Check::BadSignature;
        QTest::newRow("empty public key") << m_list << good << QString() << Check::BadPublicKey;
        // "AAAA" is proper base64 but decodes to 3 bytes, while a public key has 32.
        QTest::newRow("public key of wrong length") << m_list << good << QStringLiteral("AAAA") << Check::BadPublicKey;
        QTest::newRow("public key not base64") << m_list << good << QStringLiteral("公钥") << Check::BadPublicKey;
    }
    void verify()
    {
        QFETCH(QByteArray, list);
        QFETCH(QByteArray, signature);
        QFETCH(QString, publicKey);
        QFETCH(Check, expected);
        QCOMPARE(UpdateSignature::verify(list, signature, publicKey), expected);
    }

    // The maintainer's tool and the program agree on keys and signatures.
    void signingToolMakesWhatTheProgramAccepts()
    {
        QTemporaryDir dir;
        // The macro must expand to a string literal, because it is joined to the path at compile
        // time.
        const QString tool = QStringLiteral(KORVAND_BIN_DIR "/korvand-update-sign");
        const QString secret = dir.filePath(QStringLiteral("maker.key"));
        QProcess keygen;
        keygen.start(tool, {QStringLiteral("keygen"), secret});
        QVERIFY(keygen.waitForFinished(10000));
        QCOMPARE(keygen.exitCode(), 0);
        const QString publicKey = QString::fromLatin1(keygen.readAllStandardOutput().trimmed());
        QCOMPARE(UpdateSignature::decodePublicKey(publicKey).size(), 32);
        QCOMPARE(QFile::permissions(secret) & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                 QFileDevice::Permissions());

        // A second keygen never overwrites the secret key.
        const QByteArray secretBytes = UpdateFixture::readAll(secret);
        QProcess again;
        again.start(tool, {QStringLiteral("keygen"), secret});
        QVERIFY(again.waitForFinished(10000));
        QVERIFY(again.exitCode() != 0);
        QCOMPARE(UpdateFixture::readAll(secret), secretBytes);

        const QString list = dir.filePath(QStringLiteral("Update.ini"));
        // The tool signs the file, but the checks below use m_list from memory, so both must hold
        // the same bytes.
        QVERIFY(UpdateFixture::writeAll(list, m_list));
        QProcess sign;
        sign.start(tool, {QStringLiteral("sign"), secret, list});
        QVERIFY(sign.waitForFinished(10000));
        QCOMPARE(sign.exitCode(), 0);
        const QByteArray signature = UpdateFixture::readAll(list + QStringLiteral(".sig"));
        QCOMPARE(UpdateSignature::verify(m_list, signature, publicKey), Check::Valid);
        // Blanks are tolerated around the signature but not in the list: one added space is a
        // change to the signed bytes.
        QCOMPARE(UpdateSignature::verify(m_list + ' ', signature, publicKey), Check::Mismatch);

        // Its entry command writes what the list parser reads.
        QProcess entry;
        entry.start(tool, {QStringLiteral("entry"), list, QStringLiteral("https://x.example/k?a=1&b=2")});
        QVERIFY(entry.waitForFinished(10000));
        const QByteArray element = entry.readAllStandardOutput();
        QVERIFY2(element.contains("<FileSHA256>" + UpdateFixture::sha256Hex(m_list) + "</FileSHA256>"), element);
        QVERIFY2(element.contains("<FileSize>" + QByteArray::number(m_list.size()) + "</FileSize>"), element);
        // The address goes into XML, so its "&" has to come out as "&amp;" for a parser to read
        // back the same address.
        QVERIFY2(element.contains("k?a=1&amp;b=2"), element);
    }
};

// No application object is created: the waitForFinished() calls block by themselves and need no
// running event loop.
QTEST_APPLESS_MAIN(TestUpdateSignature)
#include "tst_updatesignature.moc"
