#pragma once

#include "panel/commandlines.h"
#include "editor/commandlisthistory.h"
#include "ui/feature.h"

#include <QObject>
#include <QTimer>

class CommandListModel;
class DigitKeyFilter;
class FeatureHost;
class EnginePlayback;
class ListFiles;
class ListGrid;
class QAction;
class QLineEdit;
class QMenu;
class QPushButton;
class QSplitter;
class QWidget;

// The command list tab: its button bar, the grid and its menu, every command that
// edits the list or applies a row to the panel, playback from the host and the list's
// text editor.
class EditorFeature final : public QObject, public Feature
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EditorFeature)

public:
    explicit EditorFeature(FeatureHost &host, QObject *parent = nullptr);
    ~EditorFeature() override;

    // The tab page; the window places it.
    QWidget *commandTab() const { return m_tab; }
    // The list on the tab's left; a view beside it is added to the right.
    QSplitter *commandSplitter() const { return m_splitter; }
    // The list's popup menu; other features add their entries for the selected rows.
    QMenu *listMenu() const { return MenuCMD; }
    CommandListModel *commandList() const { return CommandList; }
    ListGrid *commandGrid() const { return GridCmd; }
    QLineEdit *timeBox() const { return Edittime; }
    EnginePlayback *playback() const { return TMplay; }
    // The bar's Download button, whose handler belongs to the board storage.
    QPushButton *downloadButton() const { return btndown; }

    void SetLanguage(const LanguagePass &pass) override;
    void beforeClose(const std::function<void()> &proceed) override;

    // The list's files: open, save, the ".txt" items, drops and the start-up file.
    ListFiles &files() const { return *m_files; }

    // False, with a toast, while the list is being sent to the board.
    bool listEditable();
    // Before the list is played from the host or stored on the board: when the serial
    // link's rate cannot carry some rows in their own time, names them and asks whether
    // to go on; goOn runs at once when every row fits, or when the user goes on.
    void confirmLinkBudget(const std::function<void()> &goOn);
    // "Load to Command list": the lines read from a board file become the list.
    void replaceLines(const QStringList &lines);

    void addtocmd(bool yesorno);
    QString PanelLine() const;
    void InsertLine(const QString &line, CommandListHistory::Edit edit = CommandListHistory::Edit::Insert);
    void btnaddcmdClick();
    void btncmdInsertClick();
    void btnchangcmdClick();
    void ItemCopyClick();
    void ItemReplaceClick();
    void ItemDeleteClick();
    void itemclearClick();
    void btnmp3palyClick();
    void btnmp3stopClick();
    void btnmp3palyaddClick();
    void btnmp3stopaddClick();
    void Button2Click();
    void GridCmdClick();
    void timergridbugTimer();

    void btnplayClick();
    void btncplayClick();
    void MenueditClick();
    void GridCmdDblClick();
    void GridCmdCellDblClick();
    void ShowMemoDataFrame();

    // Undo and redo of the list's edits, refused like any edit while a download or a
    // playback runs.
    void MenuUndoClick();
    void MenuRedoClick();
    QAction *undoAction() const { return MenuUndo; }
    QAction *redoAction() const { return MenuRedo; }

    // F2 on the list: edits the selected row's time in place.
    void editRowTime();

signals:
    // Host playback played a row (selected, shown and sent it).
    void rowPlayed(int row);
    // Host playback started or stopped.
    void playbackChanged(bool active);

private:
    // The command bar's buttons are never narrower than this.
    static constexpr int kCommandButtonWidth = 56;
    // Room beside a caption for the button's frame and margins.
    static constexpr int kCaptionRoom = 16;

    void buildCommandTab();
    void buildMenu();
    void buildListKeys();
    void connectPlayback();
    // The sound-file name, or empty after the toast when it is not 4 characters.
    QString soundName();
    // The row's note for a slow serial link; empty when the link carries it in time.
    QString wireNote(const QString &line) const;
    void startOrStopPlay(bool cycle);
    void playRow(int row, const QString &line);
    void stopPlay();
    void applyPlayCaptions();
    // Debug mode: the caption names the row clicked until the monitor closes.
    void showRowCaption(int row);
    void fitCommandBar();
    bool historyMovable();
    void afterHistoryMove();
    // The entries name the edit they undo or redo, in the current language.
    void applyHistoryCaptions();

    FeatureHost &m_host;
    CommandLines m_lines; // Servopointtemp1/2 of Add
    QWidget *m_tab = nullptr;
    QSplitter *m_splitter = nullptr;
    CommandListModel *CommandList = nullptr;
    ListGrid *GridCmd = nullptr;
    QMenu *MenuCMD = nullptr;
    QAction *Menuedit = nullptr;
    QAction *MenuUndo = nullptr;
    QAction *MenuRedo = nullptr;
    DigitKeyFilter *m_digitKeys = nullptr;
    QLineEdit *Edittime = nullptr;
    QLineEdit *delaytimes = nullptr;
    QLineEdit *editmp3name = nullptr;
    QPushButton *btnaddcmd = nullptr;
    QPushButton *btnchangcmd = nullptr;
    QPushButton *btncmdInsert = nullptr;
    QPushButton *btndown = nullptr;
    QPushButton *btnplay = nullptr;
    QPushButton *btncplay = nullptr;
    EnginePlayback *TMplay = nullptr;
    ListFiles *m_files = nullptr;
    QTimer timergridbug; // a click on the list is read 50 ms later
    bool m_playing = false; // as last told by playbackChanged
};
