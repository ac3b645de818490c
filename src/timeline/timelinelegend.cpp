/*
 * Decides which channels' curves show and in what colour, and lets the user change that by
 * ticking, by double click, by Enter or from a menu. A solo channel outranks the user's own choice
 * for a channel, which in turn outranks the panel's answer, and the drawing side reads the result
 * from shows() or visibleMask(). A user action stores its new state first, then calls refresh() to
 * bring ticks and icons in line, then emits changed(), so listeners find the new state already in
 * place.
 */
#include "timelinelegend.h"

#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPixmap>

namespace {
// The one-pixel pen makes the 9 by 9 rectangle cover 10 by 10 pixels, which leaves a clear pixel
// on every side of the 12 by 12 icon.
QIcon swatch(const QColor &colour)
{
    QPixmap pixmap(12, 12);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(colour.darker(140));
    p.setBrush(colour);
    p.drawRect(1, 1, 9, 9);
    return QIcon(pixmap);
}
} // namespace

TimelineLegend::TimelineLegend(QWidget *parent)
    : QListWidget(parent)
{
    setObjectName(QStringLiteral("TimelineLegend"));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setFocusPolicy(Qt::StrongFocus);
    setUniformItemSizes(true);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setIconSize(QSize(12, 12));
    for (int n = 1; n <= kChannels; ++n) {
        auto *item = new QListWidgetItem(QStringLiteral("S%1").arg(n), this);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
        // Row n - 1 holds channel n, and refresh() relies on that order. The handlers read the
        // number from UserRole instead. Filling the list before itemChanged is connected keeps
        // these first ticks from counting as user choices.
        item->setData(Qt::UserRole, n);
    }
    m_choice.fill(Choice::Panel);
    connect(this, &QListWidget::itemChanged, this, &TimelineLegend::itemTicked);
    connect(this, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *item) { solo(m_solo == item->data(Qt::UserRole).toInt() ? 0 : item->data(Qt::UserRole).toInt()); });
    connect(this, &QWidget::customContextMenuRequested, this, &TimelineLegend::popupMenu);
}

void TimelineLegend::setPanelSource(std::function<QColor(int)> colour, std::function<bool(int)> shown)
{
    m_colour = std::move(colour);
    m_shown = std::move(shown);
    refresh();
}

void TimelineLegend::refresh()
{
    // Setting an icon or a tick emits itemChanged. Without this flag itemTicked() would take the
    // panel's state for the user's and stop the channel from following the panel.
    m_refreshing = true;
    for (int n = 1; n <= kChannels; ++n) {
        QListWidgetItem *entry = item(n - 1);
        const QColor c = colour(n);
        // An icon is redrawn only for a new colour; the null test covers the first pass, when no
        // swatch exists yet.
        if (m_iconColour[std::size_t(n)] != c.rgba() || entry->icon().isNull()) {
            m_iconColour[std::size_t(n)] = c.rgba();
            entry->setIcon(swatch(c));
        }
        const Qt::CheckState state = shows(n) ? Qt::Checked : Qt::Unchecked;
        if (entry->checkState() != state)
            entry->setCheckState(state);
    }
    m_refreshing = false;
}

bool TimelineLegend::shows(int channel) const
{
    if (channel < 1 || channel > kChannels)
        return false;
    if (m_solo)
        return channel == m_solo;
    switch (m_choice[std::size_t(channel)]) {
    case Choice::Shown:
        return true;
    case Choice::Hidden:
        return false;
    case Choice::Panel:
        break;
    }
    // With no panel source set, channels that follow the panel show.
    return !m_shown || m_shown(channel);
}

quint32 TimelineLegend::visibleMask() const
{
    quint32 mask = 0;
    for (int n = 1; n <= kChannels; ++n) {
        // The unsigned 1u matters for channel 32, which takes bit 31.
        if (shows(n))
            mask |= 1u << (n - 1);
    }
    return mask;
}

QColor TimelineLegend::colour(int channel) const
{
    const QColor c = m_colour ? m_colour(channel) : QColor();
    return c.isValid() && c.alpha() > 0 ? c : QColor(Qt::darkGray);
}

void TimelineLegend::itemTicked(QListWidgetItem *entry)
{
    if (m_refreshing)
        return;
    const int n = entry->data(Qt::UserRole).toInt();
    // A tick while one channel shows alone brings the others back as they were.
    const bool ticked = entry->checkState() == Qt::Checked;
    // With channel 3 alone, ticking 5 ends the solo, stores Shown for 5 and leaves the other
    // stored choices as they were.
    m_solo = 0;
    m_choice[std::size_t(n)] = ticked ? Choice::Shown : Choice::Hidden;
    refresh();
    emit changed();
}

void TimelineLegend::solo(int channel)
{
    m_solo = channel >= 1 && channel <= kChannels ? channel : 0;
    refresh();
    emit changed();
}

void TimelineLegend::showAll()
{
    m_solo = 0;
    // Shown overrides the panel, so channels hidden there show too until followPanel() or a new
    // tick.
    m_choice.fill(Choice::Shown);
    refresh();
    emit changed();
}

void TimelineLegend::followPanel()
{
    m_solo = 0;
    m_choice.fill(Choice::Panel);
    refresh();
    emit changed();
}

void TimelineLegend::setMenuTexts(const QString &soloText, const QString &showAll, const QString &followPanel)
{
    m_soloText = soloText;
    m_showAllText = showAll;
    m_followText = followPanel;
}

void TimelineLegend::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentItem()) {
        const int n = currentItem()->data(Qt::UserRole).toInt();
        solo(m_solo == n ? 0 : n);
        return;
    }
    QListWidget::keyPressEvent(event);
}

void TimelineLegend::popupMenu(const QPoint &pos)
{
    QListWidgetItem *entry = itemAt(pos);
    if (!entry)
        entry = currentItem();
    auto *menu = new QMenu(this);
    // popup() returns at once, so the menu lives on the heap and deletes itself when closed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (entry) {
        const int n = entry->data(Qt::UserRole).toInt();
        menu->addAction(m_soloText.arg(n), this, [this, n] { solo(n); });
    }
    menu->addAction(m_showAllText, this, &TimelineLegend::showAll);
    menu->addAction(m_followText, this, &TimelineLegend::followPanel);
    menu->popup(viewport()->mapToGlobal(pos));
}
