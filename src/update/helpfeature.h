#pragma once

#include "update/fileassociation.h"
#include "update/tsvformupdate.h"
#include "update/webpages.h"

#include <QObject>
#include <QUrl>

#include <functional>

class MessageLayer;
class TsvFormAbout;

// The Help menu and the status bar's "Powered by MERIDAX": the maker's web pages, the
// update frame, the about frame and the ".kvx" association. The window connects its
// menu entries and Label8's click to the handlers of the same names.
class HelpFeature final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HelpFeature)

public:
    // What the feature needs from the main window.
    struct Host
    {
        MessageLayer *layer = nullptr;
        std::function<QString()> language;
        // A config.ini value, its default when missing (Settings::value).
        std::function<QString(const QString &key)> setting;
        std::function<void(const QString &text, int seconds)> ShowTaost;
        // The first-run timer has fired (Upgrade does nothing before).
        std::function<bool()> firstRunDone;
        QString executable;    // the running program's file
        QStringList arguments; // its arguments, for the restart
        // The updated program started: end this one.
        std::function<void()> quit;
        // The desktop's URL handler; tests record instead.
        std::function<bool(const QUrl &)> openUrl;
        FileAssociation::Folders folders = FileAssociation::userFolders();
    };

    explicit HelpFeature(Host host, QObject *parent = nullptr);

    // Hands an http or https address to the desktop; anything else is not opened.
    bool OpenWebPage(const QString &address);
    void softhelpClick();
    void hardhelpClick();
    void MenuhomeClick();
    void Label8Click();

    void MenuaboutClick();
    TsvFormAbout *ShowAbout();

    // Registers ".kvx" for the user; a toast with the reason when that fails.
    void MenufileguanlianClick();

    void MenuUpdateClick();
    TsvFormUpdate *ShowUpdate(bool visible);
    // The update frame's settings, from config.ini and the running program.
    UpdateProcess::Config updateConfig() const;

    FileAssociation *association() { return &m_association; }

private:
    void openPage(WebPages::Page page);

    Host m_host;
    FileAssociation m_association;
};
