/*
 * Makes the desktop open ".kvx" files with this program by writing an icon, a MIME package, a
 * desktop entry and the user's mimeapps.list. registerForUser writes them in that order and stops
 * at the first failure, handing its reason and folder to the caller. It then queues two database
 * tools, which runNext starts one after the other from the event loop. m_process is set while a
 * tool is running or its follow-up is queued, and m_pending holds what is left. refreshed() ends
 * the chain, whether or not the tools were found.
 */
#include "fileassociation.h"

#include "ui/texttable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QXmlStreamWriter>

#include <SimpleIni.h>

// Outside any namespace, as the resource's initialiser must be.
static void initUpdateResource()
{
    Q_INIT_RESOURCE(update);
}

namespace {

const QString kIconResource = QStringLiteral(":/update/korvand.svg");

// The reason starts with the file name alone, since the folder travels separately: a failed
// "/a/b/korvand.xml" gives "korvand.xml: ..." and "/a/b".
FileAssociation::Result failure(const QString &path, const QString &reason)
{
    return {false, QFileInfo(path).fileName() + QStringLiteral(": ") + reason,
            QDir::toNativeSeparators(QFileInfo(path).absolutePath())};
}

// Replaces path in one step; ok, or the reason and the folder.
FileAssociation::Result writeFile(const QString &path, const QByteArray &bytes)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return {false, QStringLiteral("the folder cannot be created"), QDir::toNativeSeparators(folder)};
    // QSaveFile writes to a temporary file and replaces the target only in commit(). If opening or
    // writing fails, the old file stays as it was, which matters most for mimeapps.list, where
    // other programs' choices are kept too.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        return failure(path, out.errorString());
    return {true, {}, {}};
}

// "a;b;" with entry first and no second copy of it.
QString withFirst(const QString &list, const QString &entry)
{
    // "a;korvand.desktop; b;" with entry "korvand.desktop" becomes "korvand.desktop;a;b;". An
    // empty list becomes "korvand.desktop;", so running it again changes nothing.
    QStringList items{entry};
    for (const QString &item : list.split(u';', Qt::SkipEmptyParts)) {
        if (item.trimmed() != entry)
            items << item.trimmed();
    }
    return items.join(u';') + u';';
}

} // namespace

QByteArray FileAssociation::iconSvg()
{
    // The resource is registered before the first read, and the static keeps the bytes for later
    // calls.
    static const QByteArray svg = [] {
        initUpdateResource();
        QFile icon(kIconResource);
        return icon.open(QIODevice::ReadOnly) ? icon.readAll() : QByteArray();
    }();
    return svg;
}

FileAssociation::Folders FileAssociation::userFolders()
{
    return Folders{QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation),
                   QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)};
}

FileAssociation::FileAssociation(Folders folders, QObject *parent)
    : QObject(parent)
    , m_folders(std::move(folders))
{
}

FileAssociation::~FileAssociation()
{
    if (m_process) {
        // The refresh is harmless to stop; the next run does it again.
        m_process->disconnect(this);
        // The signals are disconnected first, so the kill cannot queue another runNext. The wait,
        // at most one second, lets the process end before its QProcess is destroyed.
        m_process->kill();
        m_process->waitForFinished(1000);
    }
}

QString FileAssociation::mimePackagePath() const
{
    return m_folders.dataHome + QStringLiteral("/mime/packages/") + kPackageFile;
}

QString FileAssociation::desktopEntryPath() const
{
    return m_folders.dataHome + QStringLiteral("/applications/") + kDesktopId;
}

QString FileAssociation::mimeAppsPath() const
{
    return m_folders.configHome + QStringLiteral("/mimeapps.list");
}

QString FileAssociation::iconPath() const
{
    return m_folders.dataHome + QStringLiteral("/icons/hicolor/scalable/apps/") + kIconName + QStringLiteral(".svg");
}

QString FileAssociation::mimeXml(const QString &description)
{
    QString text;
    QXmlStreamWriter xml(&text);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(2);
    xml.writeStartDocument();
    // The namespace has to be declared before the root element starts, as the writer attaches it
    // to the next element.
    xml.writeDefaultNamespace(QStringLiteral("http://www.freedesktop.org/standards/shared-mime-info"));
    xml.writeStartElement(QStringLiteral("mime-info"));
    xml.writeStartElement(QStringLiteral("mime-type"));
    xml.writeAttribute(QStringLiteral("type"), kMimeType);
    xml.writeTextElement(QStringLiteral("comment"), description);
    // An attribute written straight after writeEmptyElement still belongs to that element, so each
    // of these pairs must stay together.
    xml.writeEmptyElement(QStringLiteral("sub-class-of"));
    xml.writeAttribute(QStringLiteral("type"), QStringLiteral("application/xml"));
    xml.writeEmptyElement(QStringLiteral("glob"));
    xml.writeAttribute(QStringLiteral("pattern"), QStringLiteral("*.kvx"));
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return text;
}

QString FileAssociation::execArgument(const QString &executable)
{
    QString quoted;
    for (const QChar c : executable) {
        // A null result is unmistakable as failure, because a successful one holds at least the
        // two quotes.
        if (c.category() == QChar::Other_Control)
            return {};
        // Inside the quotes these four are escaped by a backslash; "%" opens a field
        // code and is doubled.
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        if (c == u'%')
            quoted += u'%';
        quoted += c;
    }
    // The Exec value is itself an escaped string, where a backslash is written twice.
    quoted.replace(u'\\', QStringLiteral("\\\\"));
    // The outer quotes are added after the doubling pass. A "$" in the path ends up as two
    // backslashes and "$", a single backslash as four, and "100%" as "100%%".
    return u'"' + quoted + u'"';
}

QString FileAssociation::desktopEntry(const QString &executable)
{
    const QStringList lines{
        QStringLiteral("[Desktop Entry]"),
        QStringLiteral("Type=Application"),
        QStringLiteral("Name=KORVAND"),
        QStringLiteral("GenericName=Servo Controller"),
        QStringLiteral("Comment=Edit and play servo motions on a 32-channel servo controller board"),
        QStringLiteral("Exec=") + execArgument(executable) + QStringLiteral(" %f"),
        QStringLiteral("Icon=") + kIconName,
        QStringLiteral("Terminal=false"),
        QStringLiteral("Categories=Development;Electronics;"),
        QStringLiteral("MimeType=") + kMimeType + u';',
    };
    return lines.join(u'\n') + u'\n';
}

FileAssociation::Result FileAssociation::registerForUser(const QString &executable, const QString &language)
{
    // Checked before anything is written, so an unusable path leaves no files behind. desktopEntry
    // relies on this, as it does not test for an empty argument itself.
    if (execArgument(executable).isEmpty())
        return failure(executable, QStringLiteral("the program's path holds a control character"));
    const QString description = TextTable::builtIn().LangString(QStringLiteral("Tmain.KorvandFile"), language);

    // The files come before mimeapps.list, so the default never names a desktop entry that has not
    // been written. Files written before a failure stay, and a later run replaces them.
    if (Result written = writeFile(iconPath(), iconSvg()); !written.ok)
        return written;
    if (Result written = writeFile(mimePackagePath(), mimeXml(description).toUtf8()); !written.ok)
        return written;
    if (Result written = writeFile(desktopEntryPath(), desktopEntry(executable).toUtf8()); !written.ok)
        return written;
    if (Result written = writeMimeApps(); !written.ok)
        return written;

    m_pending = {{QStringLiteral("update-mime-database"), m_folders.dataHome + QStringLiteral("/mime")},
                 {QStringLiteral("update-desktop-database"), m_folders.dataHome + QStringLiteral("/applications")}};
    // While a tool is still running, only the list is replaced; its finish picks up the new
    // commands, so two runs never overlap and one refreshed() may serve both calls. With no
    // process and neither tool installed, refreshed() is emitted before this method returns.
    if (!m_process)
        runNext();
    return Result{true, {}, {}};
}

FileAssociation::Result FileAssociation::writeMimeApps() const
{
    const QString path = mimeAppsPath();
    CSimpleIniA ini;
    ini.SetUnicode(true);
    ini.SetSpaces(false);
    QFile in(path);
    // A missing file is normal and starts from an empty list. An existing one that cannot be read
    // or parsed ends the method, because saving then would wipe the user's other associations.
    if (in.exists()) {
        if (!in.open(QIODevice::ReadOnly))
            return failure(path, in.errorString());
        const QByteArray text = in.readAll();
        if (ini.LoadData(text.constData(), size_t(text.size())) < 0)
            return failure(path, QStringLiteral("not a key file"));
    }
    const QByteArray type = QString(kMimeType).toUtf8();
    const QString desktopId = kDesktopId;
    ini.SetValue("Default Applications", type.constData(), desktopId.toUtf8().constData());
    // The value is copied into a QString before SetValue changes the entry it came from. A missing
    // key reads as "", which withFirst accepts.
    const QString added = QString::fromUtf8(ini.GetValue("Added Associations", type.constData(), ""));
    ini.SetValue("Added Associations", type.constData(), withFirst(added, desktopId).toUtf8().constData());
    std::string text;
    // The false leaves out the UTF-8 byte order mark.
    ini.Save(text, false);
    return writeFile(path, QByteArray::fromStdString(text));
}

void FileAssociation::runNext()
{
    // Drops the finished process. This is why runNext is queued rather than called from the
    // process's own signal, where the sender would be deleted while still emitting.
    m_process.reset();
    while (!m_pending.isEmpty()) {
        QStringList command = m_pending.takeFirst();
        const QString program = QStandardPaths::findExecutable(command.takeFirst());
        if (program.isEmpty())
            continue; // that desktop database is not in use here
        m_process = std::make_unique<QProcess>();
        m_process->setStandardOutputFile(QProcess::nullDevice());
        m_process->setStandardErrorFile(QProcess::nullDevice());
        // The next step runs from the event loop, where the finished process can go.
        const auto next = [this] { QMetaObject::invokeMethod(this, &FileAssociation::runNext, Qt::QueuedConnection); };
        connect(m_process.get(), &QProcess::finished, this, next);
        // A process that fails to start emits no finished, so the chain must move on from here.
        // Other errors, such as a crash, are followed by finished, and reacting to both would
        // advance twice.
        connect(m_process.get(), &QProcess::errorOccurred, this, [next](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart)
                next();
        });
        m_process->start(program, command);
        // Leaves the loop with one tool running; the rest wait in m_pending until its signal
        // arrives.
        return;
    }
    emit refreshed();
}
