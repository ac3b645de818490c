// The real window started on a settings file it cannot trust: it starts, says what it
// could not do, and the user's bytes stay whole through the save at shutdown.
#include "app/tmain.h"
#include "ui/tmsgframe.h"

#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {
// The literal is split after \x7f because a hex escape takes in every hex digit that follows, and
// the E would count as one.
constexpr char kBinaryBytes[] = "\x7f"
                                "ELF\x02\x01\x01\x00\x00\x00\n[Config]\nLang=English\n\x00\xff\x00\x1b";
// The length is given because the data holds zero bytes, at which a plain C string would end; the
// 1 taken off is the literal's own terminator.
const QByteArray kBinary(kBinaryBytes, sizeof(kBinaryBytes) - 1);

// A file that cannot be opened yields a marker instead of an empty array, so it is not mistaken
// for an empty file in a comparison.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Whether text holds every literal piece of a table text around its %1, %2.
bool holdsPieces(const QString &text, const QString &tableText)
{
    // For example, "%1 is full: %2." gives " is full: " and "."; the empty part before %1 is
    // skipped.
    const QStringList pieces = tableText.split(QRegularExpression(QStringLiteral("%\\d")), Qt::SkipEmptyParts);
    // A text without pieces counts as not held, since all_of on an empty list would be true. The
    // order of the pieces is not checked.
    return !pieces.isEmpty()
           && std::all_of(pieces.cbegin(), pieces.cend(), [&text](const QString &p) { return text.contains(p); });
}
} // namespace

// One test body serves all the faults: it prepares the file, starts the window, reads the report,
// closes the window and then looks at the disk.
class TestE2eSettingsFiles final : public QObject
{
    Q_OBJECT

private slots:
    void startsSaysSoAndKeepsTheFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // Above 0, the file is stretched to this size without writing data, so the large case
        // stays cheap.
        QTest::addColumn<qint64>("sparseSize");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("what"); // the first sentence of the report
        // True: the old file moves to a name ending in .damaged and a new one is saved. False:
        // nothing is saved.
        QTest::addColumn<bool>("keptAside");
        QTest::newRow("binary") << kBinary << qint64(0) << "" << "Tmain.SettingsBinary" << true;
        QTest::newRow("100 MB") << QByteArray() << qint64(100) * 1024 * 1024 << ""
                                << "Tmain.SettingsTooLarge" << true;
        QTest::newRow("read-only") << QByteArray("[Config]\nLang=English\n") << qint64(0) << "read-only"
                                   << "Tmain.SettingsReadOnly" << false;
        QTest::newRow("folder cannot be written") << QByteArray() << qint64(0) << "no folder"
                                                  << "Tmain.SettingsFolderUnwritable" << false;
    }
    void startsSaysSoAndKeepsTheFile()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, sparseSize);
        QFETCH(QString, fault);
        QFETCH(QString, what);
        QFETCH(bool, keptAside);
        QTemporaryDir dir;
        QString folder = dir.path();
        if (fault == QLatin1StringView("no folder")) {
            // Where a plain file stands, no folder can be made: this holds even for root.
            QFile plain(dir.filePath(QStringLiteral("plain")));
            QVERIFY(plain.open(QIODevice::WriteOnly));
            folder = plain.fileName() + QStringLiteral("/settings");
        }
        const QString path = folder + QStringLiteral("/config.ini");
        // The case without a folder has neither bytes nor size, so no file is created for it.
        if (!bytes.isEmpty() || sparseSize > 0) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
            if (sparseSize > 0)
                QVERIFY(f.resize(sparseSize));
        }
        // Done after the file is written, as it could no longer be opened for writing by an
        // ordinary user.
        if (fault == QLatin1StringView("read-only"))
            QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
        // The stretched file is not read into memory; only its size is compared later.
        const QByteArray before = sparseSize > 0 ? QByteArray() : readAll(path);

        // Held by pointer so that the window can be destroyed before the files are checked.
        auto window = std::make_unique<Tmain>(
            AppOptions::parse({QStringLiteral("korvand"), QStringLiteral("--config-dir"), folder}));
        window->show();
        QTRY_VERIFY(TMsgFrame::CurrentMsgFrame());
        TMsgFrame *box = TMsgFrame::CurrentMsgFrame();
        // Copied while the box exists, because the text is needed again after the box and the
        // window are gone.
        const QString msg = box->Msg();
        // Where no folder can be made, the report names the folder; otherwise it names the file.
        QVERIFY2(msg.contains(fault == QLatin1StringView("no folder") ? folder : path), qPrintable(msg));
        QVERIFY2(holdsPieces(msg, window->LangString(what)), qPrintable(msg));
        QVERIFY2(holdsPieces(msg, window->LangString(keptAside ? QStringLiteral("Tmain.SettingsKeptAside")
                                                               : QStringLiteral("Tmain.SettingsNotSaved"))),
                 qPrintable(msg));
        box->button(TMsgDlgBtn::mbOK)->click();
        QTRY_VERIFY(!TMsgFrame::CurrentMsgFrame());

        // The save at shutdown.
        window->close();
        window.reset();
        if (keptAside) {
            const QString aside = path + QStringLiteral(".damaged");
            QVERIFY2(msg.contains(aside), qPrintable(msg));
            if (sparseSize > 0)
                QCOMPARE(QFileInfo(aside).size(), sparseSize);
            else
                QCOMPARE(readAll(aside), before);
            // The save at shutdown put a fresh file under the original name, beside the one kept
            // aside.
            QVERIFY(readAll(path).contains("ServoSet=#1SV1"));
        } else if (fault == QLatin1StringView("read-only")) {
            // The same bytes as before the start: the save left the file alone.
            QCOMPARE(readAll(path), before);
        } else {
            // Neither the start nor the save created anything at that path.
            QVERIFY(!QFileInfo::exists(folder));
        }
    }
};

QTEST_MAIN(TestE2eSettingsFiles)
#include "tst_e2e_settingsfiles.moc"
