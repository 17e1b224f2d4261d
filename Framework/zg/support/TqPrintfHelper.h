#ifndef FRAMEWORK_ZG_SUPPORT_TQPRINTFHELPER_H
#define FRAMEWORK_ZG_SUPPORT_TQPRINTFHELPER_H

#include <cstdarg>
#include <cstddef>
#include <string>

namespace tq {

/// A printf-style formatter that appends to a growing buffer. Output beyond
/// about 4.4 MB per call is cut silently. Used by one thread at a time.
class TqPrintfHelper
{
public:
    TqPrintfHelper();
    ~TqPrintfHelper();

    TqPrintfHelper(TqPrintfHelper const&) = delete;
    TqPrintfHelper& operator=(TqPrintfHelper const&) = delete;

    /// Appends the formatted text; returns the start of the whole text, valid
    /// until the next call.
    char const* vformat(char const* format, va_list args);
    char const* format(char const* format, ...) __attribute__((format(printf, 2, 3)));
    /// Empties the text; the buffer keeps its size.
    void clear();

private:
    void grow(size_t extra);

    char* m_write;
    size_t m_free;
    char* m_buffer;
    size_t m_capacity;
};

/// The formatted text.
std::string formatString(char const* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace tq

#endif
