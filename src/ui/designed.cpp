/*
 * Builds the table key from a control's name, so "X" is looked up as "Tmain.X.Text" or
 * "Tmain.X.Header", and passes the fallback along with it.
 */
#include "designed.h"

#include "ui/texttable.h"

#include <QAction>
#include <QMenu>

namespace Designed {

QString caption(const QString &name, const QString &fallback)
{
    return TextTable::designedCaption(QStringLiteral("Tmain.") + name + QStringLiteral(".Text"), fallback);
}

QString header(const QString &name, const QString &fallback)
{
    return TextTable::designedCaption(QStringLiteral("Tmain.") + name + QStringLiteral(".Header"), fallback);
}

// The name is both lookup key and object name; the menu owns the action.
QAction *addAction(QMenu *menu, const QString &name, const QString &fallback, bool enabled)
{
    QAction *a = menu->addAction(caption(name, fallback));
    a->setObjectName(name);
    a->setEnabled(enabled);
    return a;
}

} // namespace Designed
