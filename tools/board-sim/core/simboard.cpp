#include "simboard.h"

#include "identityhandler.h"

SimBoard::SimBoard(BoardModel model, const QByteArray &firmware)
    : m_model(model)
    , m_firmware(firmware)
{
    installHandlers();
}

void SimBoard::installHandlers()
{
    m_commands.add(&IdentityHandler::matches, &IdentityHandler::handle);
}
