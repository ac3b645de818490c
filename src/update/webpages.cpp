/*
 * Picks the settings key for a page and filters address text down to http and https URLs that have
 * a host, keeping no state.
 */
#include "webpages.h"

#include "settings/settings.h"

namespace WebPages {

QString settingKey(Page page)
{
    switch (page) {
    case Page::SoftHelp:
        return Settings::kSoftHelpUrl;
    case Page::HardHelp:
        return Settings::kHardHelpUrl;
    case Page::Home:
        break;
    }
    return Settings::kHomePageUrl;
}

QUrl openableUrl(const QString &text)
{
    // StrictMode rejects stray characters that the default TolerantMode would repair.
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return {};
    return url;
}

} // namespace WebPages
