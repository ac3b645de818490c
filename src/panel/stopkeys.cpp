#include "stopkeys.h"

#include <QCoreApplication>
#include <QKeyEvent>

StopKeys::StopKeys(QObject *parent)
    : QObject(parent)
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(this);
}

bool StopKeys::isStopKey(int key)
{
    return key == Qt::Key_F12 || key == Qt::Key_Pause;
}

bool StopKeys::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    if (!isStopKey(key->key()))
        return false;
    if (type == QEvent::ShortcutOverride) {
        // Claimed ahead of every shortcut: the key then comes as a key press, here.
        event->accept();
        return true;
    }
    // Taken whatever the modifiers: a hand in a hurry may hold Shift or Ctrl. Taken
    // here, the press goes no further, so it stops once even as it would travel up
    // through the widgets that ignore it.
    if (!key->isAutoRepeat())
        emit pressed();
    return true;
}
