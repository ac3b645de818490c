/*
 * Turns start-up text into a link target or a baud string; on failure both parsers return nullopt
 * and write the reason only if error is non-null.
 */
#include "linktarget.h"

#include <QUrl>

std::optional<LinkTarget> LinkTarget::parse(const QString &text, QString *error)
{
    LinkTarget target;
    if (text.startsWith(QLatin1StringView("tcp://"))) {
        const QUrl url(text);
        if (!url.isValid() || url.host().isEmpty() || url.port() <= 0) {
            if (error)
                *error = QStringLiteral("--connect tcp://HOST:PORT needs a host and a port from 1 to 65535.");
            return std::nullopt;
        }
        target.tcp = true;
        target.host = url.host();
        target.port = quint16(url.port());
        return target;
    }
    if (text.isEmpty()) {
        if (error)
            *error = QStringLiteral("--connect needs a link.");
        return std::nullopt;
    }
    target.device = text;
    return target;
}

std::optional<QString> LinkTarget::parseBaud(const QString &text, QString *error)
{
    bool ok = false;
    const uint rate = text.toUInt(&ok);
    if (!ok || rate == 0) {
        if (error)
            *error = QStringLiteral("--baud needs a positive whole number.");
        return std::nullopt;
    }
    // Printed back from the number, so 09600 comes out as 9600.
    return QString::number(rate);
}
