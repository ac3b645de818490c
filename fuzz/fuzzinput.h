#pragma once

#include <QByteArray>

#include <algorithm>
#include <cstddef>
#include <cstdint>

// Splits one fuzz input into the small decisions and byte runs a target needs. Reading
// past the end yields zeros and empty runs, so every input is a complete case.
class FuzzInput
{
public:
    FuzzInput(const uint8_t *data, size_t size)
        : m_data(data)
        , m_size(size)
    {
    }

    bool atEnd() const { return m_at >= m_size; }

    uint8_t byte() { return atEnd() ? 0 : m_data[m_at++]; }

    // At most n bytes.
    QByteArray bytes(size_t n)
    {
        n = std::min(n, m_size - std::min(m_at, m_size));
        const QByteArray out(reinterpret_cast<const char *>(m_data + m_at), qsizetype(n));
        m_at += n;
        return out;
    }

    // A run whose length the next byte gives (1..maxLength).
    QByteArray chunk(size_t maxLength) { return bytes(1 + byte() % maxLength); }

    QByteArray rest() { return bytes(m_size); }

private:
    const uint8_t *m_data;
    size_t m_size;
    size_t m_at = 0;
};
