#pragma once

#include <QObject>

// The emergency stop's keys, F12 and Pause, from anywhere in the program. Installed on
// the application, it sees every key before any window, dialog frame, message box or
// text box does, so none of them can take the key for itself, and no shortcut can
// claim it either.
class StopKeys final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StopKeys)

public:
    // Installs itself on the running application; removed again when it is destroyed.
    explicit StopKeys(QObject *parent = nullptr);

    static bool isStopKey(int key);

signals:
    // Once per press: a key held down does not repeat the stop.
    void pressed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
