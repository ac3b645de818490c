#pragma once

#include <QList>
#include <QString>

class QAction;
class QMenu;
class QTabWidget;
class QWidget;

// Puts the current language's captions on a window: buttons, labels, check boxes and
// radio buttons by "<class>.<objectName>.Text" rows, tabs likewise, and menu entries.
// A control without a row keeps its designed caption. Any control with a
// "<class>.<objectName>.Hint" row (or a "DialogFrame.<objectName>.Hint" row) gets
// that text as its tooltip.
class LanguagePass
{
public:
    LanguagePass(QString className, QString language);

    // Walks root and its children in order; a captioned control's own children are
    // not visited.
    void applyToControls(QWidget *root) const;
    // Each tab's caption from its page's objectName; a missing row empties it.
    void applyToTabs(QTabWidget *tabs) const;
    // A grid column header: its ".Header" row, the current text standing in for a
    // missing one.
    QString header(const QString &columnName, const QString &current) const;
    // Entries without a row are left alone together with their sub-entries.
    void applyToMenu(const QList<QAction *> &actions) const;

    // The tooltip row of a control's objectName; false without one.
    bool hint(const QString &name, QString *text) const;

private:
    bool lookup(const QString &name, QString *text) const;
    bool lookupRow(const QString &className, const QString &name, const QString &property, QString *text) const;

    QString m_className;
    QString m_language;
};
