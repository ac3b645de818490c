/*
 * Stores matcher and handler pairs and looks a line up by a linear scan in the order they were
 * added.
 */
#include "commandtable.h"

void CommandTable::add(CommandMatcher matcher, CommandHandler handler)
{
    m_entries.push_back({std::move(matcher), std::move(handler)});
}

void CommandTable::addPrefix(const QByteArray &prefix, CommandHandler handler)
{
    add([prefix](QByteArrayView line) { return line.startsWith(prefix); }, std::move(handler));
}

// The pointer leads into the vector, so a later add() can leave it dangling.
const CommandHandler *CommandTable::find(QByteArrayView line) const
{
    for (const Entry &entry : m_entries) {
        if (entry.matcher(line))
            return &entry.handler;
    }
    return nullptr;
}
