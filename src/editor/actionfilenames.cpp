/*
 * Tells action files from other files by extension, and builds the caption and the dialog filter
 * texts. One pattern text is shared: commandFilesFilter ends with it and defaultSuffix looks for
 * that ending.
 */
#include "actionfilenames.h"

namespace ActionFileNames {

namespace {
const QString kTxtPattern = QStringLiteral("(*.txt)");
}

bool isActionFileName(QStringView path)
{
    // Without a slash lastIndexOf gives -1, so the + 1 keeps the whole path as the name.
    const QStringView name = path.mid(path.lastIndexOf(u'/') + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0)
        return false;
    const QStringView extension = name.mid(dot + 1);
    return extension.compare(u"kvx", Qt::CaseInsensitive) == 0 || extension.compare(u"~tmp", Qt::CaseInsensitive) == 0;
}

QString maincaption(QStringView version)
{
    return QStringLiteral("KORVAND V") + version.toString();
}

QString maincaption()
{
    return maincaption(QStringLiteral(KORVAND_VERSION));
}

QString caption(const QString &fileName, const QString &maincaption, bool modified)
{
    const QString text = fileName.isEmpty() ? maincaption : fileName + QStringLiteral(" - ") + maincaption;
    return modified ? u'*' + text : text;
}

QString listFilesFilter(const QString &name)
{
    return name + QStringLiteral(" (*.kvx *.txt)");
}

QString actionFilesFilter(const QString &name)
{
    return name + QStringLiteral(" (*.kvx)");
}

QString commandFilesFilter(const QString &name)
{
    return name + u' ' + kTxtPattern;
}

QString defaultSuffix(const QString &selectedFilter)
{
    // The Open filter ends in " *.txt)", without the bracket right before the star, so it does not
    // match and gives "kvx".
    return selectedFilter.endsWith(kTxtPattern) ? QStringLiteral("txt") : QStringLiteral("kvx");
}

} // namespace ActionFileNames
