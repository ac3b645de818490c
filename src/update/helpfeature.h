#pragma once

#include "ui/feature.h"
#include "update/fileassociation.h"
#include "update/tsvformupdate.h"
#include "update/webpages.h"

#include <QObject>
#include <QStringList>
#include <QUrl>

#include <functional>

class FeatureHost;
class QLabel;
class TsvFormAbout;

// The Help menu and the status bar's "Powered by MERIDAX": the maker's web pages, the
// update frame, the about frame and the ".kvx" association.
class HelpFeature final : public QObject, public Feature
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HelpFeature)

public:
    // What the feature takes from the running process rather than from the window;
    // tests put a fake program, a recorder and scratch folders in their place.
    struct Process
    {
        QString executable;    // the running program's file; the application's when empty
        QStringList arguments; // its arguments for the restart; the application's when executable is empty
        // The desktop's URL handler when empty.
        std::function<bool(const QUrl &)> openUrl;
        FileAssociation::Folders folders = FileAssociation::userFolders();
    };

    explicit HelpFeature(FeatureHost &host, QObject *parent = nullptr);
    HelpFeature(FeatureHost &host, Process process, QObject *parent = nullptr);

    void SetLanguage(const LanguagePass &pass) override;

    // The label whose click opens the home page (the window's Label8).
    void setHomeLabel(QLabel *label);

    // Hands an http or https address to the desktop; anything else is not opened.
    // When no browser can take it, a message shows the address.
    bool OpenWebPage(const QString &address);
    void softhelpClick();
    void hardhelpClick();
    void MenuhomeClick();
    void Label8Click();

    void MenuaboutClick();
    TsvFormAbout *ShowAbout();

    // Registers ".kvx" for the user: a toast says it is done, a message box gives the
    // reason and the folder when it failed.
    void MenufileguanlianClick();

    // Nothing until the window's first-run check has run.
    void MenuUpdateClick();
    TsvFormUpdate *ShowUpdate(bool visible);
    // The update frame's settings, from config.ini and the running program.
    UpdateProcess::Config updateConfig() const;

    FileAssociation *association() { return &m_association; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void openPage(WebPages::Page page);

    FeatureHost &m_host;
    Process m_process;
    FileAssociation m_association;
    QLabel *m_homeLabel = nullptr;
};
