/*
 * Moves the keyboard focus between the panes of a window with F6 and Shift+F6. Focus changes feed
 * remember, which notes the last focused control of a pane; move steps round the list from the
 * current pane and asks entry for a control to focus, passing over panes that offer none. m_panes
 * and m_last are matched by index and must stay the same length.
 */
#include "panecycle.h"

#include <QApplication>
#include <QShortcut>
#include <QWidget>

namespace {
bool takesFocus(const QWidget *w)
{
    // A widget that takes focus only by click does not count.
    return w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus);
}

bool inside(const QWidget *pane, const QWidget *w)
{
    return w && (w == pane || pane->isAncestorOf(w));
}
} // namespace

PaneCycle::PaneCycle(QWidget *window, const QList<QWidget *> &panes)
    : QObject(window)
{
    for (QWidget *pane : panes) {
        m_panes << pane;
        m_last << nullptr;
    }
    auto *forward = new QShortcut(QKeySequence(Qt::Key_F6), window);
    auto *back = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F6), window);
    connect(forward, &QShortcut::activated, this, &PaneCycle::next);
    connect(back, &QShortcut::activated, this, &PaneCycle::previous);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { remember(now); });
}

int PaneCycle::currentPane() const
{
    const QWidget *focus = QApplication::focusWidget();
    // If panes are nested, the first in the list that holds the focus wins.
    for (int i = 0; i < m_panes.size(); ++i) {
        if (m_panes[i] && inside(m_panes[i], focus))
            return i;
    }
    return -1;
}

void PaneCycle::remember(QWidget *now)
{
    // Focus that is nowhere or outside the panes changes nothing, so each pane keeps its last
    // control meanwhile.
    for (int i = 0; i < m_panes.size(); ++i) {
        if (m_panes[i] && inside(m_panes[i], now))
            m_last[i] = now;
    }
}

QWidget *PaneCycle::entry(int pane) const
{
    QWidget *root = m_panes[pane];
    if (!root || !root->isVisible() || !root->isEnabled())
        return nullptr;
    // The remembered control may since have been hidden, disabled or moved out of the pane, so it
    // is checked again before use.
    if (QWidget *last = m_last[pane]; last && inside(root, last) && takesFocus(last))
        return last;
    if (takesFocus(root))
        return root;
    // The first control of the pane in the window's Tab order.
    for (QWidget *w = root->nextInFocusChain(); w && w != root; w = w->nextInFocusChain()) {
        // The focus chain is a ring through the whole window, so controls outside the pane turn up
        // too and are skipped.
        if (root->isAncestorOf(w) && takesFocus(w))
            return w;
    }
    return nullptr;
}

void PaneCycle::move(int step)
{
    const int count = int(m_panes.size());
    if (count == 0)
        return;
    const int current = currentPane();
    // From outside every pane, F6 starts at the first and Shift+F6 at the last.
    int at = current >= 0 ? current : (step > 0 ? -1 : count);
    for (int tries = 0; tries < count; ++tries) {
        // Adding count keeps the index from going negative: with 3 panes, a step of -1 from 0
        // gives (-1 + 3) % 3 = 2.
        at = ((at + step) % count + count) % count;
        // Back at the starting pane, no other could take the focus, so it stays put. From outside
        // the panes this never matches, and the count of tries ends the loop.
        if (at == current)
            return;
        if (QWidget *w = entry(at)) {
            w->setFocus(step > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    }
}
