/*
 * Gathers decoded chunks into one receive text and passes the shared state through the branches in
 * step order. What one branch changes, the later ones see in the same tick, until one returns
 * EndTick.
 */
#include "receivedispatcher.h"

#include <algorithm>

ReceiveDispatcher::ReceiveDispatcher(QObject *parent)
    : QObject(parent)
{
}

ReceiveDispatcher::~ReceiveDispatcher() = default;

void ReceiveDispatcher::addBranch(std::unique_ptr<ReplyBranch> branch)
{
    Q_ASSERT(branch && !hasBranch(branch->step()));
    const auto at = std::upper_bound(m_branches.begin(), m_branches.end(), branch->step(),
                                     [](DispatchStep s, const auto &b) { return s < b->step(); });
    m_branches.insert(at, std::move(branch));
}

bool ReceiveDispatcher::hasBranch(DispatchStep step) const
{
    return std::any_of(m_branches.begin(), m_branches.end(),
                       [step](const auto &b) { return b->step() == step; });
}

void ReceiveDispatcher::tick(const QString &chunk)
{
    QString &rx = m_state.usbrxdata;
    rx.append(chunk);
    // File and settings reads are exempt, as trimming would lose the start of their content.
    if (rx.size() > kFloodLimit && !m_state.Freadbtn && !m_state.readsetbtn)
        rx.remove(0, rx.size() - kFloodKeep);

    // Set before the branches run, so they can test it and clear it for those after them.
    m_state.hasLastChar = !rx.isEmpty();
    m_state.lastChar = m_state.hasLastChar ? rx.back() : QChar();

    for (const auto &branch : m_branches) {
        if (branch->run(m_state) == ReplyBranch::Flow::EndTick)
            break;
    }
}
