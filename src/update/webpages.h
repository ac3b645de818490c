#pragma once

#include <QString>
#include <QUrl>

// The maker's three web pages. Their addresses are settings (config.ini) with built-in
// defaults; an address is opened only when it is a plain http or https one, so a
// setting can never make the desktop run a local file or another handler.
namespace WebPages {

enum class Page
{
    SoftHelp, // software instructions
    HardHelp, // hardware instructions
    Home,     // the maker's home page
};

// The config.ini key holding a page's address.
QString settingKey(Page page);

// The address to open, or an empty QUrl when text is not an absolute http or https
// address with a host.
QUrl openableUrl(const QString &text);

} // namespace WebPages
