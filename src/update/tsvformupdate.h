#pragma once

#include "ui/dialogframe.h"
#include "update/updateprocess.h"

#include <QTimer>

#include <functional>

class AniIndicator;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;

// The update frame: checks the maker's signed update list at once, shows the notes
// of a newer version, downloads it with progress, verifies and installs it, then the
// program restarts once its close is settled. The work is the UpdateProcess it owns; closing the frame stops it
// and leaves no partial file.
class TsvFormUpdate final : public DialogFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TsvFormUpdate)
    friend class DialogFrame;

public:
    struct Host
    {
        QString language;
        UpdateProcess::Config config;
        // The new program stands in place: settle this one's close (unsaved work, its
        // settings), then call startNew, and end when it returns true.
        std::function<void(const std::function<bool()> &startNew)> restart;
    };

    static TsvFormUpdate *CurrentUpdateFrame() { return current<TsvFormUpdate>(); }

    void SetLanguage(const QString &language);
    void CheckUpdate();
    void BtnUpdateClick();
    void BtnCloseClick();
    // Stops the transfer, then closes; not while the executable is being swapped.
    void btExitClick() override;

    bool ShowFrame() const { return m_showFrame; }
    UpdateProcess *process() { return &m_process; }
    QStackedWidget *tabControl() const { return TabControl; }
    QWidget *page(TsvUpdateState state) const;
    QPushButton *updateButton() const { return BtnUpdate; }
    QPushButton *closeButton() const { return BtnClose; }
    QLabel *checkHint() const { return LabelCheckHint; }
    QLabel *downFile() const { return LabelDownFile; }
    QLabel *downBytes() const { return LabelDownBytes; }
    QLabel *finishHint() const { return LabelFinishHint; }
    QLabel *infoHint() const { return LabelInfoHint; }
    QLabel *detail() const { return m_detail; }
    QPlainTextEdit *memo() const { return MemoMessage; }
    QProgressBar *progressBar() const { return ProgressBarDown; }
    AniIndicator *indicator() const { return AniIndicatorWait; }

protected:
    void dialogsResized() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TsvFormUpdate(MessageLayer *layer, Host host, bool visible);

    void buildPages();
    void SetUpdateState();
    void ShowTab(QWidget *page);
    void ShowProgress(qint64 position, qint64 size);
    void ShowFrameTimerTimer();
    void requestRestart();
    void paintLeft();
    QString LangString(const QString &key) const;

    Host m_host;
    UpdateProcess m_process;
    bool m_showFrame = true;
    QTimer ShowFrameTimer;

    QWidget *RectangleLeft = nullptr;
    QWidget *RectangleMain = nullptr;
    QStackedWidget *TabControl = nullptr;
    QWidget *TabItemCheck = nullptr;
    QWidget *TabItemInfo = nullptr;
    QWidget *TabItemDown = nullptr;
    QWidget *TabItemFinish = nullptr;
    QLabel *LabelCheckHint = nullptr;
    AniIndicator *AniIndicatorWait = nullptr;
    QPlainTextEdit *MemoMessage = nullptr;
    QLabel *LabelInfoHint = nullptr;
    QLabel *LabelDownFile = nullptr;
    QLabel *LabelDownBytes = nullptr;
    QProgressBar *ProgressBarDown = nullptr;
    QLabel *ImageFinish = nullptr;
    QLabel *LabelFinishHint = nullptr;
    QLabel *m_detail = nullptr; // a failure's reason, under the page
    QPushButton *BtnUpdate = nullptr;
    QPushButton *BtnClose = nullptr;
};

// Opens the update frame over the window unless it is open; visible false checks in
// the background and shows the frame only when a newer version is found. Returns the
// frame, or null when one was open.
TsvFormUpdate *ShowUpdate(MessageLayer *layer, TsvFormUpdate::Host host, bool visible = true);
