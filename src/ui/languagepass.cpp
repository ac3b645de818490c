/*
 * Captions a window from the built-in text table. A key is joined from the class name, an object
 * name and a property, and PickLangText turns the raw row into text for the held language.
 * Controls, hints and menus go through lookupRow, which reports a missing row so that the caller
 * can leave the present text alone; tabs and headers hand their current text to raw instead.
 */
#include "languagepass.h"

#include "texttable.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>

LanguagePass::LanguagePass(QString className, QString language)
    : m_className(std::move(className))
    , m_language(std::move(language))
{
}

bool LanguagePass::lookup(const QString &name, QString *text) const
{
    return lookupRow(m_className, name, QStringLiteral(".Text"), text);
}

bool LanguagePass::lookupRow(const QString &className, const QString &name, const QString &property,
                             QString *text) const
{
    // An unnamed control would otherwise ask for a key with nothing between the two dots.
    if (name.isEmpty())
        return false;
    const QString key = className + u'.' + name + property;
    const TextTable &table = TextTable::builtIn();
    // A miss leaves *text as it was, so callers may share one string between lookups but must read
    // it only after true.
    if (!table.contains(TextTable::kOther, key))
        return false;
    *text = TextTable::PickLangText(table.raw(TextTable::kOther, key), m_language);
    return true;
}

bool LanguagePass::hint(const QString &name, QString *text) const
{
    return lookupRow(m_className, name, QStringLiteral(".Hint"), text);
}

void LanguagePass::applyToControls(QWidget *root) const
{
    QString text;
    // The tooltip comes first because the caption branches below return early.
    if (hint(root->objectName(), &text))
        root->setToolTip(text);
    if (auto *button = qobject_cast<QAbstractButton *>(root)) {
        if (lookup(root->objectName(), &text)) {
            button->setText(text);
            // Only a captioned control stops here; a button or label without a row still has its
            // children visited.
            return;
        }
    } else if (auto *label = qobject_cast<QLabel *>(root)) {
        if (lookup(root->objectName(), &text)) {
            label->setText(text);
            return;
        }
    }
    for (QObject *child : root->children()) {
        // A child that is a window of its own is skipped with everything in it, so it is not
        // captioned under this class name.
        if (child->isWidgetType() && !qobject_cast<QWidget *>(child)->isWindow())
            applyToControls(static_cast<QWidget *>(child));
    }
}

void LanguagePass::applyToTabs(QTabWidget *tabs) const
{
    for (int i = 0; i < tabs->count(); ++i) {
        const QString key = m_className + u'.' + tabs->widget(i)->objectName() + QStringLiteral(".Text");
        const QString value = TextTable::builtIn().raw(TextTable::kOther, key, tabs->tabText(i));
        tabs->setTabText(i, TextTable::PickLangText(value, m_language));
    }
}

QString LanguagePass::header(const QString &columnName, const QString &current) const
{
    const QString key = m_className + u'.' + columnName + QStringLiteral(".Header");
    return TextTable::PickLangText(TextTable::builtIn().raw(TextTable::kOther, key, current), m_language);
}

void LanguagePass::applyToMenu(const QList<QAction *> &actions) const
{
    for (QAction *action : actions) {
        if (action->isSeparator())
            continue;
        QMenu *sub = action->menu();
        // The action that opens a submenu may have no name of its own; the menu's name then stands
        // in, while a named action keeps its own.
        const QString name = sub && action->objectName().isEmpty() ? sub->objectName() : action->objectName();
        QString text;
        if (!lookup(name, &text))
            continue;
        action->setText(text);
        if (sub)
            applyToMenu(sub->actions());
    }
}
