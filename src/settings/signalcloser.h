#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGINT and SIGTERM into a Qt signal, so a logout or Ctrl+C closes the main
// window the way its close box does (and its settings get saved).
class SignalCloser final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SignalCloser)

public:
    explicit SignalCloser(QObject *parent = nullptr);
    ~SignalCloser() override;

signals:
    void closeRequested();

private:
    static void onSignal(int signo);
    void drain();

    QSocketNotifier *m_notifier = nullptr;
};
