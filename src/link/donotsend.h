#pragma once

#include <QtGlobal>

#include <functional>

// Holds live sending back while the panel takes values that came from the board, a
// list row or a file: a change the program makes itself must not echo to the board.
// Only a scope sets it, so an early return can never leave it set.
class DonotSend
{
    Q_DISABLE_COPY_MOVE(DonotSend)

public:
    DonotSend() = default;

    // True while any quiet scope is alive.
    bool isSet() const { return m_depth > 0; }
    // Runs when the first scope begins: a live move handed on but not yet sent is
    // dropped then, as if it had waited for its tick here.
    void setOnHold(std::function<void()> onHold) { m_onHold = std::move(onHold); }

    class [[nodiscard]] Scope
    {
        Q_DISABLE_COPY_MOVE(Scope)

    public:
        explicit Scope(DonotSend &flag)
            : m_flag(flag)
        {
            if (m_flag.m_depth++ == 0 && m_flag.m_onHold)
                m_flag.m_onHold();
        }
        ~Scope() { --m_flag.m_depth; }

    private:
        DonotSend &m_flag;
    };

private:
    int m_depth = 0;
    std::function<void()> m_onHold;
};
