/*
 * Turns settings commands into changes of the board's "conf" file. The handlers check the line
 * first and then pass key and value pairs to store(), which replies once the file is written; a
 * refused line leaves a note and changes nothing. keyMap() serves both twelve-key maps and relies
 * on parseKeyMap() to split the line. The USB pass-through touches no setting and is merely noted.
 */
#include "settingshandlers.h"

#include "boardconf.h"
#include "boardsession.h"
#include "commandtable.h"
#include "simboard.h"

#include <utility>

namespace {

const QByteArray kLineEnd("\r\n");
const QByteArray kBaud("#Baud");
const QByteArray kUsbToUart("#USB2U");

using Changes = QList<std::pair<QByteArray, QByteArray>>; // key, value

bool isUartDigit(char c)
{
    return c >= '1' && c <= '4';
}

bool offeredRate(int uart, QByteArrayView rate)
{
    // Rates are compared as text, so "09600" is refused although its number is on the list.
    static const QByteArrayList rates{"9600", "19200", "38400", "57600", "115200"};
    static const QByteArrayList fourthOnly{"128000", "256000"};
    return rates.contains(rate) || (uart == 4 && fourthOnly.contains(rate));
}

// Writes the changes into "conf" (made from the defaults if it was deleted) and answers
// with reply once they are stored.
void store(BoardSession &session, const Changes &changes, const QByteArray &reply)
{
    BoardStorage &storage = session.board().storage();
    // All pairs go into one copy in memory that is written once, so a key map costs one write
    // instead of twelve.
    QByteArray conf = storage.read(BoardStorage::kConfName).value_or(BoardConf::defaults());
    for (const auto &[key, value] : changes)
        conf = BoardConf::withValue(conf, key, value);
    QString error;
    if (!storage.write(BoardStorage::kConfName, conf, &error)) {
        session.note("settings not stored: " + error.toUtf8());
        return;
    }
    session.reply(reply + kLineEnd);
}

void keyMap(const QByteArray &line, BoardSession &session, QByteArrayView prefix, const QByteArrayList &keys,
            const QByteArray &reply)
{
    const std::optional<QByteArrayList> commands = SettingsHandlers::parseKeyMap(line, prefix);
    if (!commands) {
        session.note("key map refused: expected " + prefix.toByteArray() + "#1K...#12K...");
        return;
    }
    Changes changes;
    // parseKeyMap() returns exactly twelve commands, so keys must not hold more than twelve names.
    // Each command is checked before store() is called, so one bad key refuses the whole map.
    for (qsizetype k = 0; k < keys.size(); ++k) {
        if (!BoardConf::isStorable(commands->at(k))) {
            session.note("key map refused: key " + QByteArray::number(k + 1)
                         + " holds a double quote or a control byte");
            return;
        }
        changes.append({keys[k], commands->at(k)});
    }
    store(session, changes, reply);
}

} // namespace

void SettingsHandlers::install(CommandTable &commands)
{
    commands.addPrefix(kBaud, &SettingsHandlers::baud);
    commands.add([](QByteArrayView line) { return line == "#FMQENABLE"; }, &SettingsHandlers::buzzerOn);
    commands.add([](QByteArrayView line) { return line == "#FMQDISABLE"; }, &SettingsHandlers::buzzerOff);
    // The prefix ends in the "#" of the first marker "#1K"; keyMap() is given "#PS2" without it,
    // because parseKeyMap() looks for that marker itself.
    commands.addPrefix("#PS2#", &SettingsHandlers::ps2Map);
    commands.addPrefix("#Nrf#", &SettingsHandlers::nrf24Map);
    commands.add(&SettingsHandlers::matchesUsbToUart, &SettingsHandlers::usbToUart);
}

void SettingsHandlers::baud(const QByteArray &line, BoardSession &session)
{
    const QByteArrayView rest = QByteArrayView(line).sliced(kBaud.size());
    // The length test comes first because the next two read rest[0] and rest[1]. "#Baud4=128000"
    // leaves "4=128000" and passes; "#Baud1=128000" is refused, as that rate is offered on UART 4
    // alone.
    if (rest.size() < 3 || !isUartDigit(rest[0]) || rest[1] != '=' || !offeredRate(rest[0] - '0', rest.sliced(2))) {
        session.note("baud refused: " + line.sliced(1));
        return;
    }
    const char uart = rest[0];
    const QByteArray rate = rest.sliced(2).toByteArray();
    // The UART's character selects its key: for "#Baud3=9600" it is '3' - '1' = 2, and the reply
    // is "Baud3+9600+OK".
    store(session, {{BoardConf::baudKeys()[uart - '1'], rate}}, "Baud" + QByteArray(1, uart) + '+' + rate + "+OK");
}

void SettingsHandlers::buzzerOn(const QByteArray &, BoardSession &session)
{
    store(session, {{BoardConf::kBuzzerKey, "1"}}, "FMQENABLE");
}

void SettingsHandlers::buzzerOff(const QByteArray &, BoardSession &session)
{
    store(session, {{BoardConf::kBuzzerKey, "0"}}, "FMQDISABLE");
}

void SettingsHandlers::ps2Map(const QByteArray &line, BoardSession &session)
{
    keyMap(line, session, "#PS2", BoardConf::ps2Keys(), "PS2+OK");
}

void SettingsHandlers::nrf24Map(const QByteArray &line, BoardSession &session)
{
    // Checked before the map is parsed, so on a model without the receiver even a malformed map
    // gets this note.
    if (!hasRadioReceiver(session.board().model())) {
        session.note("radio key map ignored: this model has no NRF24L01 receiver");
        return;
    }
    keyMap(line, session, "#Nrf", BoardConf::nrf24Keys(), "Nrf24L01+OK");
}

bool SettingsHandlers::matchesUsbToUart(QByteArrayView line)
{
    // The exact length keeps out lines with more digits, such as "#USB2U12".
    return line.size() == kUsbToUart.size() + 1 && line.startsWith(kUsbToUart) && isUartDigit(line.back());
}

void SettingsHandlers::usbToUart(const QByteArray &line, BoardSession &session)
{
    session.note("USB passed through to UART " + line.right(1));
}

std::optional<QByteArrayList> SettingsHandlers::parseKeyMap(QByteArrayView line, QByteArrayView prefix)
{
    if (!line.startsWith(prefix))
        return std::nullopt;
    // The closing "K" belongs to the marker, so "#1K" is not found inside "#12K".
    const auto marker = [](int k) { return '#' + QByteArray::number(k) + 'K'; };
    qsizetype pos = prefix.size();
    if (!line.sliced(pos).startsWith(marker(1)))
        return std::nullopt;
    pos += marker(1).size();
    QByteArrayList commands;
    for (int k = 1; k <= 12; ++k) {
        // Searching from behind the previous marker enforces the order and lets a command hold "#"
        // itself: in "#1K#1P1500#2K" key 1 gets "#1P1500". Key 12 takes the rest of the line.
        const qsizetype next = k < 12 ? line.indexOf(marker(k + 1), pos) : line.size();
        if (next < 0)
            return std::nullopt;
        commands << line.sliced(pos, next - pos).toByteArray();
        // For "#PS2#1Ka#2Kb" the first command starts at 7 and the next marker at 8, so key 1 is
        // "a" and pos moves to 8 + 3 = 11, the "b".
        pos = k < 12 ? next + marker(k + 1).size() : next;
    }
    return commands;
}
