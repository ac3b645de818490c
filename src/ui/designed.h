#pragma once

#include <QString>

class QAction;
class QMenu;

// The main window's controls as designed, in Simplified Chinese, before the first
// language pass: captions of "Tmain.<name>.Text" and grid headers of
// "Tmain.<name>.Header", with a fallback where the table has no row.
namespace Designed {
QString caption(const QString &name, const QString &fallback);
QString header(const QString &name, const QString &fallback);
// A menu entry named name with its designed caption.
QAction *addAction(QMenu *menu, const QString &name, const QString &fallback, bool enabled);
} // namespace Designed
