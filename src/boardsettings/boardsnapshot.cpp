/*
 * Turns the board's settings entries into set.ini bytes, writes them to a folder, and reads such
 * bytes back as settings values. The table from keys() drives the reading: ApplyBoardSettings
 * looks up each key in turn and sorts its value into accepted or refused, and hold() then spreads
 * accepted values over the held settings.
 */
#include "boardsnapshot.h"

#include "settings/configfile.h"
#include "settings/settings.h"
#include "commandtext.h"
#include "link/textcodec.h"

#include <QDir>

#include <SimpleIni.h>

namespace BoardSnapshot {

const QList<Key> &keys()
{
    // Built at the first call and kept for the rest of the run, so the returned reference stays
    // valid.
    static const QList<Key> table = [] {
        QList<Key> t;
        const QStringList bauds = Settings::uartBaudKeys();
        // The key list counts from 0 and the set.ini names from 1: index 0 pairs with
        // Usart1_BaudRate.
        for (int i = 0; i < bauds.size(); ++i)
            t.append({QStringLiteral("Usart%1_BaudRate").arg(i + 1), bauds.at(i)});
        t.append({Settings::kFMQ, Settings::kFMQ});
        for (const QString &k : Settings::ps2Keys() + Settings::nrfKeys())
            t.append({k, k});
        return t;
    }();
    return table;
}

QByteArray setIniBytes(const QStringList &entries)
{
    QString text;
    for (const QString &entry : entries)
        text += entry + QStringLiteral("\r\n");
    // The board's code page: what it sent decodes from it and goes back unchanged.
    return TextCodec::encodeSerial(text);
}

bool writeSetIni(const QString &folder, const QByteArray &bytes, QString *error)
{
    return ConfigFile::replaceFile(QDir(folder).filePath(kFileName), bytes, error);
}

Applied ApplyBoardSettings(const QByteArray &setIni)
{
    CSimpleIniA ini;
    // Keeps SimpleIni from reading the bytes as UTF-8, so GetValue returns them as they came for
    // decodeGbk.
    ini.SetUnicode(false);
    ini.LoadData(setIni.constData(), size_t(setIni.size()));

    Applied applied;
    for (const Key &key : keys()) {
        const char *raw = ini.GetValue("Config", key.setIni.toLatin1().constData(), nullptr);
        // Only a missing key takes the default; a key present with an empty value stays empty.
        const QString value =
            raw ? TextCodec::decodeGbk(QByteArray(raw)) : Settings::defaultValue(key.setting);
        if (CommandText::isSendable(value))
            applied.values.append({key.setting, value});
        else
            applied.refused.append(key.setIni);
    }
    return applied;
}

void hold(const SettingsAccess::Values &values, HeldSettings &held)
{
    const QStringList bauds = Settings::uartBaudKeys();
    const QStringList ps2 = Settings::ps2Keys();
    const QStringList nrf = Settings::nrfKeys();
    for (const auto &[key, value] : values) {
        // Only the exact text "0" turns the buzzer off; "1", "00" and an empty value all turn it
        // on.
        if (key == Settings::kFMQ)
            held.FMQ = value != QLatin1StringView("0"); // as config.ini is read at start
        else if (const qsizetype i = bauds.indexOf(key); i >= 0)
            SettingsAccess::set(held.uartBauds, bauds, i, value);
        else if (const qsizetype j = ps2.indexOf(key); j >= 0)
            SettingsAccess::set(held.ps2, ps2, j, value);
        else if (const qsizetype k = nrf.indexOf(key); k >= 0)
            SettingsAccess::set(held.nrf, nrf, k, value);
    }
}

} // namespace BoardSnapshot
