#ifndef FRAMEWORK_TAVI_ADAPTER_VOKATEXT_H
#define FRAMEWORK_TAVI_ADAPTER_VOKATEXT_H

#include <cstddef>
#include <cstring>
#include <string>

namespace tavi {
namespace adapter {

/// A text field of a VOKA record; a component may fill the field to its end
/// without a terminating zero.
template <size_t N>
std::string vokaText(char const (&field)[N])
{
    return std::string(field, strnlen(field, N));
}

/// Copies at most N - 1 bytes of `source` (null: none) into `field` and
/// zero-fills the rest.
template <size_t N>
void copyVokaText(char (&field)[N], char const* source)
{
    std::memset(field, 0, N);
    if (source != nullptr)
        std::memcpy(field, source, strnlen(source, N - 1));
}

}  // namespace adapter
}  // namespace tavi

#endif
