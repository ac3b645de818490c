#pragma once

// The load a playback or a live drag must stand: the window busy repainting a large
// widget at 60 frames a second and scrolling a 10,000-row list, and a busy process on
// every core of the machine.
#include <QListView>
#include <QPainter>
#include <QProcess>
#include <QStringListModel>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <vector>

namespace Bench {

class Stress final
{
public:
    Stress()
    {
        // A busy loop per core, as a separate process, at the same priority as ours.
        for (int i = 0; i < QThread::idealThreadCount(); ++i) {
            auto p = std::make_unique<QProcess>();
            p->start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("while :; do :; done")});
            m_busy.push_back(std::move(p));
        }

        m_canvas = std::make_unique<Canvas>();
        m_canvas->resize(1600, 1000);
        m_canvas->show();

        QStringList rows;
        rows.reserve(10'000);
        for (int i = 0; i < 10'000; ++i)
            rows << QStringLiteral("%1  #1P%2#2P%3#3P%4T%5").arg(i + 1).arg(500 + i % 2000).arg(2500 - i % 2000)
                        .arg(1500 + i % 300).arg(20 + i % 400);
        m_model.setStringList(rows);
        m_list = std::make_unique<QListView>();
        m_list->setModel(&m_model);
        m_list->resize(600, 900);
        m_list->show();

        // 60 frames a second: every frame repaints the canvas and moves the list on.
        m_frame.setInterval(16);
        m_frame.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_frame, &QTimer::timeout, [this] {
            m_canvas->tick();
            m_row = (m_row + 7) % 10'000;
            m_list->scrollTo(m_model.index(m_row), QAbstractItemView::PositionAtTop);
            m_list->repaint();
            m_canvas->repaint();
        });
        m_frame.start();
    }

    ~Stress()
    {
        m_frame.stop();
        for (auto &p : m_busy) {
            p->kill();
            p->waitForFinished(2000);
        }
    }

    Stress(const Stress &) = delete;
    Stress &operator=(const Stress &) = delete;

private:
    // A large widget whose every frame draws thousands of lines, as a busy timeline would.
    class Canvas final : public QWidget
    {
    public:
        void tick() { ++m_phase; }

    protected:
        void paintEvent(QPaintEvent *) override
        {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            p.fillRect(rect(), Qt::white);
            for (int curve = 0; curve < 32; ++curve) {
                p.setPen(QColor::fromHsv(curve * 11, 200, 180));
                QPointF last(0, height() / 2);
                for (int x = 0; x < width(); x += 8) {
                    const QPointF next(x, height() / 2 + (curve * 13 + (x + m_phase * 5) % 397) % (height() / 2) - height() / 4);
                    p.drawLine(last, next);
                    last = next;
                }
            }
        }

    private:
        int m_phase = 0;
    };

    std::vector<std::unique_ptr<QProcess>> m_busy;
    std::unique_ptr<Canvas> m_canvas;
    QStringListModel m_model;
    std::unique_ptr<QListView> m_list;
    QTimer m_frame;
    int m_row = 0;
};

} // namespace Bench
