#pragma once

#include "link/replybranch.h"

#include <QString>
#include <QStringList>

#include <functional>

// A file read: everything between the "#Start" and "#End" lines becomes the read
// grid. While it runs the toast is kept up; a read whose "#End" never comes ends
// after kSilence without new data, so the dispatcher is not held for good.
class FileReadBranch final : public ReplyBranch
{
public:
    struct Hooks
    {
        std::function<void()> reading;                  // every tick of the read
        std::function<void()> started;                  // "#Start": empty the grid
        std::function<void(const QStringList &)> read;  // the lines, at "#End"
        std::function<void()> timedOut;                 // no "#End" and no data for kSilence
        std::function<void()> tooLarge;                 // more than kMaxText without "#End"
        std::function<qint64()> nowMs;                  // a monotonic clock; steady_clock if unset
        std::function<qint64()> silenceMs;              // the silence that ends a read; kSilence if unset
    };
    static constexpr qint64 kSilence = 10000;
    // Far above the board's whole flash: a read that grows past it is not a file, and
    // a board that never stops sending must not take all memory before the time-out.
    static constexpr qsizetype kMaxText = 32 * 1024 * 1024;

    explicit FileReadBranch(Hooks hooks);
    DispatchStep step() const override { return DispatchStep::FileRead; }
    Flow run(ReceiveState &state) override;

    // Lines split at CR LF, CR or LF; a final line end gives no empty last line.
    static QStringList splitLines(const QString &text);

private:
    qint64 now() const;
    // Ends the read without a file and says why.
    void abandon(ReceiveState &state, const std::function<void()> &say);

    Hooks m_hooks;
    bool m_active = false;
    bool m_opened = false; // this read's "#Start" line has come
    qsizetype m_seenSize = 0;
    qint64 m_lastData = 0;
};

// "Name:" with "Size": a file list in line form is arriving. The text stays for the
// later tests.
class LineFileListBranch final : public ReplyBranch
{
public:
    explicit LineFileListBranch(std::function<void()> arriving);
    DispatchStep step() const override { return DispatchStep::LineFileList; }
    Flow run(ReceiveState &state) override;

private:
    std::function<void()> m_arriving;
};

// The JSON list that answers a file-list request. File names may hold any reply marker
// ("MAGFIELD.txt" holds "AGF"), so as soon as the list's marker shows, the list is taken
// out of the receive text, before any marker test sees it, and kept aside until its line
// end; then the request ends. What came before and after it stays for the other replies.
class FileListLineBranch final : public ReplyBranch
{
public:
    explicit FileListLineBranch(std::function<void(const QString &text)> listed);
    DispatchStep step() const override { return DispatchStep::FileListLine; }
    Flow run(ReceiveState &state) override;

    // No board's storage holds a list this long: the text is junk and the request ends.
    static constexpr qsizetype kMaxLine = 1 << 20;

private:
    std::function<void(const QString &)> m_listed;
};

// The other answers to a file-list request: "#" alone for no files. The request ends at
// the first line end, whatever it brought.
class JsonFileListBranch final : public ReplyBranch
{
public:
    explicit JsonFileListBranch(std::function<void()> empty);
    DispatchStep step() const override { return DispatchStep::JsonFileList; }
    Flow run(ReceiveState &state) override;

private:
    std::function<void()> m_empty;
};
