/*
 * Keeps a widget stretched over its parent window and visible only while it has child widgets. It
 * filters the window's events to follow its size, and childEvent calls updatePresence, so creating
 * or deleting a child is enough to show or hide the layer.
 */
#include "messagelayer.h"

#include <QChildEvent>
#include <QTimer>

MessageLayer::MessageLayer(QWidget *window)
    : QWidget(window)
{
    setObjectName(QStringLiteral("pMsg"));
    setGeometry(window->rect());
    window->installEventFilter(this);
    hide();
}

bool MessageLayer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void MessageLayer::childEvent(QChildEvent *event)
{
    QWidget::childEvent(event);
    if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildRemoved)
        updatePresence();
}

void MessageLayer::updatePresence()
{
    bool any = false;
    // Children that are not widgets, such as timers, do not keep the layer up.
    for (QObject *child : children()) {
        if (child->isWidgetType()) {
            any = true;
            break;
        }
    }
    if (any) {
        setGeometry(parentWidget()->rect());
        show();
        raise();
    } else {
        hide();
    }
}
