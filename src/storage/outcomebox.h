#pragma once

#include "ui/msgdlgtypes.h"

#include <QObject>
#include <QPointer>

class MessageLayer;
class TMsgFrame;

// Tells how a transfer ended in a message box. A later word on the same transfer (a
// confirmation after the time-out) replaces the box shown before, and a box that is due
// while another is on screen waits for it rather than being dropped: the user always
// reads the last outcome.
class OutcomeBox final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OutcomeBox)

public:
    explicit OutcomeBox(QObject *parent = nullptr);

    void show(MessageLayer *layer, const QString &text, TMsgDlgType type);

private:
    QPointer<TMsgFrame> m_shown;
    quint64 m_latest = 0; // the outcome told last; an earlier one still waiting is dropped
};
