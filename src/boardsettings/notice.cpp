/*
 * Looks up a notice's key in the text table and fills in its arguments in order.
 */
#include "notice.h"

#include "ui/texttable.h"

QString noticeText(const Notice &notice, const QString &language)
{
    QString text = TextTable::builtIn().LangString(notice.key, language);
    for (const QString &arg : notice.args)
        text = text.arg(arg);
    return text;
}
