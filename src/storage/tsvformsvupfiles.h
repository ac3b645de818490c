#pragma once

#include "ui/dialogframe.h"
#include "storage/batchdownload.h"

#include <functional>

class OutcomeBox;
class QLabel;
class QModelIndex;
class QPainter;
class QPushButton;
class QStyleOptionViewItem;
class QTableWidget;

// The batch download dialog: the user picks command files, presses Start and watches
// each file's size and result appear while the board stores them one by one. It shows
// a transfer that the board storage owns; closing the dialog ends it.
class TsvFormsvUpFiles final : public DialogFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TsvFormsvUpFiles)
    friend class DialogFrame;

public:
    // What the dialog needs from the main window.
    struct Host
    {
        QString language;                 // captions and messages
        std::function<bool()> linkIsOpen; // says so to the user when no link is open
        BatchDownload *transfer = nullptr; // outlives the dialog
        QString startFolder;              // where the file dialog starts; empty: Qt's choice
        std::function<void(const QString &path)> fileChosen; // the first file the user picked
    };

    enum Column
    {
        UpFileGridFileName,
        UpFileGridFileSize,
        UpFileGridResult,
    };

    static TsvFormsvUpFiles *UpFilesFrame() { return current<TsvFormsvUpFiles>(); }

    void SetLanguage();
    void btnSelectfilesClick();
    void btnUpFileClick();
    void btnUpCloseClick();
    // Gives a running transfer up, then closes.
    void btExitClick() override;

    // What the user reads when the batch stops at a file, or when a file given up is
    // confirmed late; the board storage tells it once the dialog is closed.
    static QString failureMessage(const QString &language, const BatchDownload &transfer, int row,
                                  BatchDownload::Failure failure, const QString &detail);
    static QString storedLateMessage(const QString &language, const BatchDownload &transfer, int row);

    // What the file dialog delivers: the table is emptied and gets one row per path,
    // in order. An empty list (the user cancelled) keeps the earlier rows.
    void selectFiles(const QStringList &paths);

    void UpFileGridDrawColumnCell(QPainter *painter, const QStyleOptionViewItem &option,
                                  const QModelIndex &index) const;

    BatchDownload *transfer() const { return m_transfer; }
    QTableWidget *grid() const { return UpFileGrid; }
    QPushButton *startButton() const { return btnUpFile; }
    QPushButton *selectButton() const { return btnSelectfiles; }
    QPushButton *closeButton() const { return btnUpClose; }
    QLabel *notice() const { return Label1; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void dialogsResized() override;

private:
    TsvFormsvUpFiles(MessageLayer *layer, Host host);

    void setCell(int row, Column column, const QString &text);
    void onFileStarted(int row, qint64 size);
    void onFileConfirmed(int row);
    void onFinished();
    void onFailed(int row, BatchDownload::Failure failure, const QString &detail);
    void onStoredLate(int row);
    // Start, Select Files and Close are usable only while no batch runs.
    void updateButtons();

    Host m_host;
    MessageLayer *m_layer = nullptr;
    BatchDownload *m_transfer;
    OutcomeBox *m_outcome = nullptr;
    QLabel *Label1 = nullptr;
    QTableWidget *UpFileGrid = nullptr;
    QPushButton *btnSelectfiles = nullptr;
    QPushButton *btnUpFile = nullptr;
    QPushButton *btnUpClose = nullptr;
};

// Opens the dialog over the window unless it is open; returns it, or null then.
TsvFormsvUpFiles *ShowUpFilesFrame(MessageLayer *layer, TsvFormsvUpFiles::Host host);
