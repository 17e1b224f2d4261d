#include "Framework/zg/support/TqPrintfHelper.h"

#include <cstdio>
#include <cstring>

namespace tq {

namespace {

constexpr size_t kInitialCapacity = 256;
// Largest free space a single call grows to; longer output is cut.
constexpr size_t kMaxFree = 0x440000;

}  // namespace

TqPrintfHelper::TqPrintfHelper()
    : m_write(nullptr), m_free(kInitialCapacity), m_buffer(new char[kInitialCapacity]), m_capacity(kInitialCapacity)
{
    m_buffer[0] = '\0';
    m_write = m_buffer;
}

TqPrintfHelper::~TqPrintfHelper()
{
    delete[] m_buffer;
}

void TqPrintfHelper::clear()
{
    m_buffer[0] = '\0';
    m_write = m_buffer;
    m_free = m_capacity;
}

void TqPrintfHelper::grow(size_t extra)
{
    // Never grow the free space beyond the cut-off.
    if (m_free + extra > kMaxFree)
        extra = kMaxFree > m_free ? kMaxFree - m_free : 0;
    if (extra == 0)
        return;
    const size_t used = static_cast<size_t>(m_write - m_buffer);
    char* bigger = new char[m_capacity + extra];
    std::memcpy(bigger, m_buffer, used + 1);
    delete[] m_buffer;
    m_buffer = bigger;
    m_capacity += extra;
    m_write = m_buffer + used;
    m_free = m_capacity - used;
}

char const* TqPrintfHelper::vformat(char const* format, va_list args)
{
    const size_t present = std::strlen(m_write);
    m_write += present;
    m_free -= present;
    for (;;) {
        va_list counting;
        va_copy(counting, args);
        int needed = std::vsnprintf(nullptr, 0, format, counting);
        va_end(counting);
        if (needed < 0) {
            *m_write = '\0';
            return m_buffer;
        }
        const size_t n = static_cast<size_t>(needed);
        if (2 * n >= m_free)
            grow(4 * n + 1);
        va_list writing;
        va_copy(writing, args);
        int written = std::vsnprintf(m_write, m_free, format, writing);
        va_end(writing);
        if (written >= 0 && static_cast<size_t>(written) < m_free)
            return m_buffer;
        if (m_free >= kMaxFree) {
            // vsnprintf already cut the text at the last free byte.
            return m_buffer;
        }
        grow(4 * m_free);
    }
}

char const* TqPrintfHelper::format(char const* format, ...)
{
    va_list args;
    va_start(args, format);
    char const* text = vformat(format, args);
    va_end(args);
    return text;
}

std::string formatString(char const* format, ...)
{
    TqPrintfHelper helper;
    va_list args;
    va_start(args, format);
    std::string text = helper.vformat(format, args);
    va_end(args);
    return text;
}

}  // namespace tq
