#pragma once

#include <QListWidget>

#include <array>
#include <functional>

// The timeline's legend: one entry per channel in its panel colour, ticked while its
// curve shows. Channels follow the panel (hidden there, hidden here) until the user
// ticks or unticks them; a double click (or Enter) shows a channel alone, and again
// shows them all as before. Reached by Tab; Space ticks.
class TimelineLegend final : public QListWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TimelineLegend)

public:
    static constexpr int kChannels = 32;

    explicit TimelineLegend(QWidget *parent = nullptr);

    // Where the panel's colours and shown channels are read.
    void setPanelSource(std::function<QColor(int channel)> colour, std::function<bool(int channel)> shown);
    // Reads the panel again: colours, and the channels that follow it.
    void refresh();

    bool shows(int channel) const;
    // Bit n - 1 for each channel whose curve shows.
    quint32 visibleMask() const;
    QColor colour(int channel) const;

    void solo(int channel);
    void showAll();
    void followPanel();
    int soloChannel() const { return m_solo; }
    // The context menu's captions, in the window's language.
    void setMenuTexts(const QString &solo, const QString &showAll, const QString &followPanel);

signals:
    // The channels shown changed.
    void changed();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    enum class Choice
    {
        Panel,
        Shown,
        Hidden,
    };
    void itemTicked(QListWidgetItem *item);
    void popupMenu(const QPoint &pos);

    std::function<QColor(int)> m_colour;
    std::function<bool(int)> m_shown;
    std::array<Choice, kChannels + 1> m_choice{};
    std::array<QRgb, kChannels + 1> m_iconColour{};
    int m_solo = 0;
    bool m_refreshing = false;
    QString m_soloText;
    QString m_showAllText;
    QString m_followText;
};
