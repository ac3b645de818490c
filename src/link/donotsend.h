#pragma once

#include <QtGlobal>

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

    class [[nodiscard]] Scope
    {
        Q_DISABLE_COPY_MOVE(Scope)

    public:
        explicit Scope(DonotSend &flag)
            : m_flag(flag)
        {
            ++m_flag.m_depth;
        }
        ~Scope() { --m_flag.m_depth; }

    private:
        DonotSend &m_flag;
    };

private:
    int m_depth = 0;
};
