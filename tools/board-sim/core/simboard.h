#pragma once

#include "boardmodel.h"
#include "boardoptions.h"
#include "boardstorage.h"
#include "commandtable.h"
#include "exchangefault.h"
#include "servostate.h"

#include <QByteArray>

// The board itself: its identity, its servos, its stored files and its command handlers.
// Shared by all links, as all of them reach the same board; the per-link input state lives
// in BoardSession.
class SimBoard
{
public:
    SimBoard(BoardModel model, const QByteArray &firmware, const BoardOptions &options = {});

    BoardModel model() const { return m_model; }
    const QByteArray &firmware() const { return m_firmware; }
    const BoardOptions &options() const { return m_options; }

    ServoState &servos() { return m_servos; }
    const ServoState &servos() const { return m_servos; }
    BoardStorage &storage() { return m_storage; }
    const BoardStorage &storage() const { return m_storage; }

    // The aimed fault belongs to the board, not to one link: once spent, a client that
    // connects again meets a board that behaves.
    ExchangeFault &exchangeFault() { return m_exchangeFault; }
    void setExchangeFault(const ExchangeFault &fault) { m_exchangeFault = fault; }

    CommandTable &commands() { return m_commands; }
    const CommandTable &commands() const { return m_commands; }

private:
    void installHandlers();

    BoardModel m_model;
    QByteArray m_firmware;
    BoardOptions m_options;
    ServoState m_servos;
    BoardStorage m_storage;
    CommandTable m_commands;
    ExchangeFault m_exchangeFault;
};
