#ifndef FRAMEWORK_ZG_SUPPORT_TQSTREAMBUF_H
#define FRAMEWORK_ZG_SUPPORT_TQSTREAMBUF_H

#include <cstddef>
#include <ostream>
#include <streambuf>
#include <vector>

namespace zg {

/// A stream buffer that collects everything written between two flushes and
/// hands it to emit() as one zero-terminated text, of any length. Short
/// messages stay in the fixed put area; longer ones spill into a growing
/// overflow text. Used by one thread at a time.
class tqstreambuf : public std::streambuf
{
public:
    explicit tqstreambuf(size_t capacity);
    ~tqstreambuf() override;

    tqstreambuf(tqstreambuf const&) = delete;
    tqstreambuf& operator=(tqstreambuf const&) = delete;

protected:
    int_type overflow(int_type c) override;
    int sync() override;

    /// Receives each finished text; valid only during the call.
    virtual void emit(char const* text) = 0;

private:
    void emptyPutArea();

    size_t m_capacity;
    char* m_buffer;
    std::vector<char> m_overflow;
};

/// An output stream that writes into its own tqstreambuf; each flush (for
/// example std::endl) delivers the text written since the previous one to
/// emit(), which a derived class implements.
class tqostream : public tqstreambuf, public std::ostream
{
public:
    explicit tqostream(size_t capacity = 256) : tqstreambuf(capacity), std::ostream(this) {}
};

}  // namespace zg

#endif
