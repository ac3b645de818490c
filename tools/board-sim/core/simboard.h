#pragma once

#include "boardmodel.h"
#include "commandtable.h"

#include <QByteArray>

// The board itself: its identity and its command handlers. Shared by all links, as all of
// them reach the same board; the per-link input state lives in BoardSession.
class SimBoard
{
public:
    SimBoard(BoardModel model, const QByteArray &firmware);

    BoardModel model() const { return m_model; }
    const QByteArray &firmware() const { return m_firmware; }

    CommandTable &commands() { return m_commands; }
    const CommandTable &commands() const { return m_commands; }

private:
    void installHandlers();

    BoardModel m_model;
    QByteArray m_firmware;
    CommandTable m_commands;
};
