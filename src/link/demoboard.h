#pragma once

#include <QObject>
#include <QProcess>
#include <QTimer>

#include <chrono>

// The simulated board that `korvand --demo` drives: a child process listening on a free
// loopback port, started without blocking the window and ended with the program, even
// when the program itself dies.
class DemoBoard final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DemoBoard)

public:
    static constexpr auto kProgram = "korvand-board-sim";

    explicit DemoBoard(QObject *parent = nullptr);
    ~DemoBoard() override;

    // Beside the executable first, so that a build tree or an installed pair stays
    // together; then the PATH. Empty when there is none.
    static QString findSimulator(const QString &besideDir);

    // Starts program (a path from findSimulator) with extra arguments and reports ready
    // or failed once.
    void start(const QString &program, std::chrono::milliseconds deadline = std::chrono::seconds(10),
               const QStringList &extraArguments = {});
    quint16 port() const { return m_port; }

signals:
    void ready(quint16 port);
    void failed(const QString &why);

private:
    void readAnnouncement();
    void fail(const QString &why);

    QProcess m_process;
    QTimer m_deadline;
    quint16 m_port = 0;
    bool m_reported = false;
};
