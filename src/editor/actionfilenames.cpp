#include "actionfilenames.h"

namespace ActionFileNames {

namespace {
const QString kTxtPattern = QStringLiteral("(*.txt)");
}

bool isActionFileName(QStringView name)
{
    const QStringView tail = name.right(5);
    return tail.contains(u".kvx", Qt::CaseInsensitive) || tail.contains(u".~tmp", Qt::CaseInsensitive);
}

bool savesAsActionFile(QStringView path)
{
    return path.contains(u".kvx", Qt::CaseInsensitive);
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

QString openDialogXmlFilter()
{
    // Qt reads the patterns from the last parentheses; the name before them is shown.
    return QStringLiteral("(配置文件(*.kvx);原始文件(*.txt)) (*.kvx *.txt)");
}

QStringList saveDialogXmlFilters()
{
    return {QStringLiteral("配置文件(*.kvx)"), QStringLiteral("原命令文件") + kTxtPattern};
}

QString openDialogtxtFilter()
{
    return kTxtPattern;
}

QString defaultSuffix(const QString &selectedFilter)
{
    return selectedFilter.endsWith(kTxtPattern) ? QStringLiteral("txt") : QStringLiteral("kvx");
}

} // namespace ActionFileNames
