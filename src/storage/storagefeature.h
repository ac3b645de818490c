#pragma once

#include "storage/batchdownload.h"
#include "ui/feature.h"

#include <QElapsedTimer>
#include <QObject>

#include <memory>

class BoardFileCommands;
class BoardFileModel;
class CommandListModel;
class EditorFeature;
class FeatureHost;
class BoardFileRequests;
class ListDownload;
class ListGrid;
class OutcomeBox;
class QAction;
class QLabel;
class QAction;
class QMenu;
class QPushButton;
class QWidget;

// Board storage: the download of the command list, the File tab with the board's
// files and the read grid, the batch download of files, and their replies.
class StorageFeature final : public QObject, public Feature
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StorageFeature)

public:
    StorageFeature(FeatureHost &host, EditorFeature &editor, QObject *parent = nullptr);
    ~StorageFeature() override;

    QWidget *fileTab() const { return m_tab; }
    BoardFileModel *boardFiles() const { return FileList; }
    CommandListModel *readData() const { return ReadData; }
    BatchDownload &batchDownload() { return m_batch; }

    // Start-up: the board file list kept at the last shutdown.
    void loadAtStart();
    void SetLanguage(const LanguagePass &pass) override;
    void saveAtShutdown(Values &values) override;

    // Asks the board for its file list; the dispatcher then expects the answer.
    void requestFileList();
    // Fills the file grid from a JSON file list; a text that is no JSON leaves it as
    // it is, a JSON text that is no file list is reported.
    void readfilename(const QString &Data);

    void btndownClick();
    void menufileRefreshClick();
    void MenufilerenameClick();
    void menufilerunClick();
    void MenuinputcmdClick();
    void MenufileopenClick();
    void MenufiledelClick();
    void MenufiledelallClick();
    void menufilesetofflineClick();
    void menufilenosetofflineClick();
    void btnopenwithcmdClick();
    void MenureadfilecopyClick();
    void MenuItem13Click();
    void MenuUpFileClick();

private:
    void buildFileTab();
    void buildMenus();
    void connectDownload();
    void connectBatch();
    void installBranches();
    // The selected file's name when one is selected and can go into a command.
    bool selectedBoardFile(QString &name);
    // Run and set-offline: the command for the selected file and the typed count.
    void runStoredFile(bool offline);
    // The file entries of the popup act on the highlighted file only.
    void updateFileActions();
    // The read pane and its heading naming the file it shows.
    void showReadFile(const QString &name);
    void clearReadPane();
    QString readPaneHeading() const;
    // False, with a toast, for typed text that would not stay one command line.
    bool typedTextUsable(const QString &text);
    void toast(const char *key, int seconds);
    void refreshSoon();

    FeatureHost &m_host;
    EditorFeature &m_editor;
    BatchDownload m_batch;
    ListDownload *m_download = nullptr;
    OutcomeBox *m_outcome = nullptr; // how a transfer ended
    BoardFileRequests *m_requests = nullptr;
    std::unique_ptr<BoardFileCommands> m_commands;
    QWidget *m_tab = nullptr;
    BoardFileModel *FileList = nullptr;
    CommandListModel *ReadData = nullptr;
    ListGrid *GridFile = nullptr;
    ListGrid *StringGrid1 = nullptr;
    QMenu *MenuFile = nullptr;
    QMenu *Menureaddata = nullptr;
    QPushButton *btnopenwithcmd = nullptr;
    QLabel *LabelReadFile = nullptr;
    QList<QAction *> m_fileActions;    // need a highlighted file
    QList<QAction *> m_runActions;     // need a highlighted action group (.txt)
    QString m_shownFile;               // the board file the read pane shows
    QString m_deleting;                // the file of the delete sent last
    QString m_renamingFrom, m_renamingTo;
    QElapsedTimer m_formatStarted;
    QElapsedTimer m_rowShown; // when the download last selected its row
};
