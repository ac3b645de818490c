/*
 * Works as an event filter that stops a key press when its text holds anything but numbers or
 * control characters, and leaves other events to the base class.
 */
#include "digitkeyfilter.h"

#include <QKeyEvent>

DigitKeyFilter::DigitKeyFilter(QObject *parent)
    : QObject(parent)
{
}

bool DigitKeyFilter::passes(const QString &keyText)
{
    // All characters must qualify: "12" passes, "1a" fails at the a, and empty text passes because
    // the loop never runs.
    for (const QChar c : keyText) {
        switch (c.category()) {
        case QChar::Number_DecimalDigit:
        case QChar::Number_Letter:
        case QChar::Number_Other:
        case QChar::Other_Control:
            break;
        default:
            return false;
        }
    }
    return true;
}

bool DigitKeyFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Shortcuts (Ctrl+V, Ctrl+A …) carry a control character or none and pass.
        if (!passes(key->text()))
            return true;
    }
    return QObject::eventFilter(watched, event);
}
