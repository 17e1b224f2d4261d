#include "Framework/zg/support/tqstreambuf.h"

namespace zg {

tqstreambuf::tqstreambuf(size_t capacity) : m_capacity(capacity), m_buffer(new char[capacity + 1])
{
    emptyPutArea();
}

tqstreambuf::~tqstreambuf()
{
    delete[] m_buffer;
}

void tqstreambuf::emptyPutArea()
{
    setp(m_buffer, m_buffer + m_capacity);
}

tqstreambuf::int_type tqstreambuf::overflow(int_type c)
{
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return c;
    m_overflow.insert(m_overflow.end(), pbase(), pptr());
    m_overflow.push_back(traits_type::to_char_type(c));
    emptyPutArea();
    return c;
}

int tqstreambuf::sync()
{
    const size_t used = static_cast<size_t>(pptr() - pbase());
    if (m_overflow.empty() && used < m_capacity) {
        m_buffer[used] = '\0';
        emptyPutArea();
        emit(m_buffer);
        return 0;
    }
    m_overflow.insert(m_overflow.end(), pbase(), pptr());
    m_overflow.push_back('\0');
    emptyPutArea();
    try {
        emit(m_overflow.data());
    } catch (...) {
        m_overflow.clear();
        throw;
    }
    m_overflow.clear();
    return 0;
}

}  // namespace zg
