#pragma once

#include "replybranch.h"

#include <QObject>

#include <memory>
#include <vector>

// Collects what the board sends into one receive text and runs the reply branches
// over it in their fixed order, once per tick. Knows no link and no widget: the main
// window feeds it decoded chunks.
class ReceiveDispatcher final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReceiveDispatcher)

public:
    explicit ReceiveDispatcher(QObject *parent = nullptr);
    ~ReceiveDispatcher() override;

    // Takes ownership; the branch runs at the place its step() gives. One branch per step.
    void addBranch(std::unique_ptr<ReplyBranch> branch);
    bool hasBranch(DispatchStep step) const;

    // One tick: append the chunk, remember the last character, run the branches.
    void tick(const QString &chunk);

    ReceiveState &state() { return m_state; }
    const ReceiveState &state() const { return m_state; }

    // Outside a file or settings read no marker is longer than a line, so a receive
    // text that grows past kFloodLimit without a line end is junk: keep its tail only.
    static constexpr qsizetype kFloodLimit = 1 << 20;
    static constexpr qsizetype kFloodKeep = 64 * 1024;

private:
    ReceiveState m_state;
    std::vector<std::unique_ptr<ReplyBranch>> m_branches; // sorted by step
};
