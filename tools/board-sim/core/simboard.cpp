#include "simboard.h"

#include "batchdownload.h"
#include "filehandlers.h"
#include "identityhandler.h"
#include "listdownload.h"
#include "mpuhandlers.h"
#include "servohandlers.h"
#include "settingshandlers.h"

SimBoard::SimBoard(BoardModel model, const QByteArray &firmware, const BoardOptions &options)
    : m_model(model)
    , m_firmware(firmware)
    , m_options(options)
{
    installHandlers();
}

void SimBoard::installHandlers()
{
    m_commands.add(&IdentityHandler::matches, &IdentityHandler::handle);
    m_commands.add([](QByteArrayView line) { return line == "#Down"; }, &ListDownload::handle);
    m_commands.addPrefix("#Down-", &BatchDownload::handle);
    // Settings before files: a fall-sensor set-up whose command lacks its "#" ("#Mpu.1.…0GC1")
    // has the shape of a run.
    SettingsHandlers::install(m_commands);
    MpuHandlers::install(m_commands);
    // Files before servos: a stored file may be called "1P" and run as "#1PGC1", which the
    // general move matcher ("#" n "P" …) would otherwise take.
    FileHandlers::install(m_commands);
    ServoHandlers::install(m_commands);
}
