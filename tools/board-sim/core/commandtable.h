#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <functional>
#include <vector>

class BoardSession;

using CommandMatcher = std::function<bool(QByteArrayView line)>;
using CommandHandler = std::function<void(const QByteArray &line, BoardSession &session)>;

// The board's commands: one small handler per command. A line goes to the first registered
// handler whose matcher accepts it, so register specific forms before general ones
// (e.g. "#FRead-conf" before "#FRead-"). Matching is case-sensitive: "#STOP" and "#Stop"
// are different commands.
class CommandTable
{
public:
    void add(CommandMatcher matcher, CommandHandler handler);
    void addPrefix(const QByteArray &prefix, CommandHandler handler);

    // nullptr when no handler takes the line.
    const CommandHandler *find(QByteArrayView line) const;
    qsizetype size() const { return static_cast<qsizetype>(m_entries.size()); }

private:
    struct Entry {
        CommandMatcher matcher;
        CommandHandler handler;
    };
    std::vector<Entry> m_entries;
};
