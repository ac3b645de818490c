#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

// F6 and Shift+F6 move the keyboard focus from one pane of a window to the next and
// back, where Tab would cross every control on the way. A pane gets back the control
// it last had focused, else its first one; a hidden or disabled pane is passed over.
// While a dialog frame holds the focus, its shortcut block keeps the keys in it.
class PaneCycle final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PaneCycle)

public:
    // The panes in the order F6 visits them, all inside window.
    PaneCycle(QWidget *window, const QList<QWidget *> &panes);

    void next() { move(1); }
    void previous() { move(-1); }
    // The pane holding the focus, or -1.
    int currentPane() const;

private:
    void move(int step);
    void remember(QWidget *now);
    // The control that takes the focus in pane, or null when it has none to take it.
    QWidget *entry(int pane) const;

    QList<QPointer<QWidget>> m_panes;
    QList<QPointer<QWidget>> m_last; // per pane, the control last focused in it
};
