#pragma once

#include <QObject>

// Lets through only keys whose character is a number or a control character, and keys
// without a character (arrows, Backspace, Delete). Pasting is not filtered.
class DigitKeyFilter final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DigitKeyFilter)

public:
    explicit DigitKeyFilter(QObject *parent = nullptr);

    static bool passes(const QString &keyText);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
