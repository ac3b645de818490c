#pragma once

#include "editor/actionfiles.h"
#include "editor/commandlisthistory.h"

#include <QObject>
#include <QString>

#include <functional>

class ActionDocument;
class CommandListModel;
class FeatureHost;
class ListGrid;
class QFileDialog;

// The command list's files: the File menu's Open, Save, Save As and Close, the list
// popup's ".txt" items and conversion, the panel's relative reload, a file dropped on
// the list and the one named on the command line. Every action that would drop an
// edited list asks first.
class ListFiles final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ListFiles)

public:
    // isEditable answers, with its own toast, whether the list may change now.
    ListFiles(FeatureHost &host, CommandListModel *list, ListGrid *grid, std::function<bool()> isEditable,
              QObject *parent = nullptr);
    ~ListFiles() override;

    ActionDocument &document() const { return *m_document; }
    const QString &FFileName() const;

    void MenuopenClick();
    void MenusaveClick();
    void MenusaveasClick();
    void MenucloseClick();
    void MenuinputtxtwzClick();
    void MenuinputtxtxdClick();
    void MenuopentxtxdClick();
    void MenuChangetoxdClick();
    void MenuItem11Click();

    // Each reports a failure in a message box and then leaves the list, the panel and
    // the file name as they were; true when the list now holds the file.
    bool OpenConfig(const QString &aFileName, bool wanzheng);
    // The relative import (wanzheng false) makes the rows absolute: the list is then
    // untitled and unsaved, so Save asks for a name instead of overwriting the file.
    bool Opentxt(const QString &aFileName, bool wanzheng);
    bool Opentxtxd(const QString &aFileName);
    // Opened by the user's choice (the menu or a drop): a command file becomes the file Save
    // writes too, so that saving never puts its rows into the file open before.
    bool openDocument(const QString &aFileName, bool wanzheng);
    bool SaveConfig(const QString &aFileName);
    // Saves to FFileName, asking for a name when there is none; done(false) when the
    // user cancels or the write fails.
    void Save(std::function<void(bool saved)> done);
    void CloseConfig();

    // Start-up: the file named on the command line, opened complete. A failure is
    // shown once the window is on screen.
    void openAtStart(const QString &aFileName);

    // Runs then() once the list's edits are saved or given up; never when the user
    // keeps them (Cancel, or a save that did not happen).
    void keepWork(std::function<void()> then);

    // The window caption: the document's file and unsaved mark.
    void updateCaption();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using Reader = std::function<ActionFiles::Opened()>;
    // Reads with reader and puts the result into the list (as edit) and the panel.
    bool load(const QString &aFileName, const Reader &reader, CommandListHistory::Edit edit);
    void report(const FileError &error, const QString &fileName);
    ActionFiles::Pulses ServoCK() const;
    ActionFiles::Pulses &Servocankao() const;
    // Asks about unsaved edits, then for an existing file, then opens it with open.
    void chooseAndOpen(const char *dialogName, const QString &title, const QString &filter, const QString &suffix,
                       std::function<void(const QString &path)> open);
    // The three ".txt" items share the dialog; item names the menu entry.
    void chooseTxt(const char *item, std::function<void(const QString &path)> open);
    // Starts in the folder last used; the folder of what it accepts is kept in config.ini.
    QFileDialog *fileDialog(const char *objectName, const QString &title, const QStringList &filters);
    QString startFolder() const;
    void saveAs(std::function<void(bool saved)> done);
    QString lang(const char *key) const;

    FeatureHost &m_host;
    CommandListModel *m_list;
    ListGrid *m_grid;
    QObject *m_viewport;
    std::function<bool()> m_isEditable;
    ActionDocument *m_document = nullptr;
    bool m_asking = false;      // the save question is on screen or waiting to be
    bool m_holdReports = false; // start-up: the window is not on screen yet
};
