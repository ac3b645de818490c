#pragma once

#include <QTimer>
#include <QWidget>

class QCheckBox;
class QPlainTextEdit;

// The debug monitor: a narrow window docked at the right of the main window that
// echoes the text sent and received.
class TDebugForm final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TDebugForm)

public:
    explicit TDebugForm(QWidget *owner);

    void appendReceived(const QString &text); // chunks, without separators
    void appendSent(const QString &text);     // commands carry their own CR LF
    void appendLogLine(const QString &line);  // only while Other Data is ticked

    QString receivedText() const;
    QString sentText() const;
    QCheckBox *otherData() const { return m_otherData; }
    QCheckBox *autoClear() const { return m_autoClear; }

    static constexpr int kAutoClearLimit = 2000;

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void DebugTimer1Timer();

    QPlainTextEdit *m_memoRX = nullptr;
    QPlainTextEdit *m_memoTX = nullptr;
    QCheckBox *m_otherData = nullptr;
    QCheckBox *m_autoClear = nullptr;
    QTimer m_debugTimer1;
};
