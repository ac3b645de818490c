#pragma once

#include <QTimer>
#include <QWidget>

class MessageLayer;

// The toast: one line of text in a dark rounded box 50 px above the bottom of the
// window, over a faint layer that swallows clicks. A click or its timer closes it.
class TMsgTaost final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TMsgTaost)

public:
    // Shows text for the given seconds; a toast already up takes the new text and
    // starts its countdown again in full.
    static TMsgTaost *ShowTaost(MessageLayer *layer, const QString &text, int seconds);

    QString Msg() const { return m_msg; }
    void setMsg(const QString &text);
    // The dark box: 10 px wider than the text, centred, 24 high, 50 above the bottom.
    QRect messageRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit TMsgTaost(MessageLayer *layer);
    void closeToast();

    QString m_msg;
    QTimer m_closeTime;
    bool m_closing = false;
};
