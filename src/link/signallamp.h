#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

// An RX or TX lamp of the status bar: lit while characters pass and for 100 ms after.
class SignalLamp final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SignalLamp)

public:
    SignalLamp(const QString &text, QColor lit, QColor dark, QWidget *parent = nullptr);

    void pulse();
    bool isLit() const { return m_lit; }
    QColor color() const { return m_lit ? m_litColor : m_darkColor; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    QColor m_litColor;
    QColor m_darkColor;
    bool m_lit = false;
    QTimer m_off;
};
