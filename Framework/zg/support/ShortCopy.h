#ifndef FRAMEWORK_ZG_SUPPORT_SHORTCOPY_H
#define FRAMEWORK_ZG_SUPPORT_SHORTCOPY_H

// A copy of a few bytes whose count is known only at run time, without the
// C library's call: for the short texts and byte arrays of trace records and
// lines, where the call costs more than the bytes.

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zg {

/// The longest copy copyShort makes inline; longer ones call memcpy.
constexpr std::size_t kShortCopy = 32;

namespace short_copy_detail {

/// Copies `count` bytes (from one to two words) as the first and the last
/// word.
template <class Word>
[[gnu::always_inline]] inline void headAndTail(char* to, char const* from, std::size_t count)
{
    Word head = 0;
    Word tail = 0;
    std::memcpy(&head, from, sizeof head);
    std::memcpy(&tail, from + count - sizeof tail, sizeof tail);
    std::memcpy(to, &head, sizeof head);
    std::memcpy(to + count - sizeof tail, &tail, sizeof tail);
}

}  // namespace short_copy_detail

/// Copies `count` bytes from `source` to `target` (not overlapping), reading
/// and writing only those bytes: up to kShortCopy of them as two copies of a
/// fixed size that overlap in the middle.
[[gnu::always_inline]] inline void copyShort(void* target, void const* source, std::size_t count)
{
    auto* const to = static_cast<char*>(target);
    auto const* const from = static_cast<char const*>(source);
    if (count > kShortCopy) {
        std::memcpy(to, from, count);
        return;
    }
#if defined(__SSE2__)
    if (count >= 16) {
        __m128i const head = _mm_loadu_si128(reinterpret_cast<__m128i const*>(from));
        __m128i const tail = _mm_loadu_si128(reinterpret_cast<__m128i const*>(from + count - 16));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to), head);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + count - 16), tail);
        return;
    }
#else
    if (count > 16) {
        std::memcpy(to, from, count);
        return;
    }
#endif
    if (count >= 8) {
        short_copy_detail::headAndTail<std::uint64_t>(to, from, count);
    } else if (count >= 4) {
        short_copy_detail::headAndTail<std::uint32_t>(to, from, count);
    } else if (count != 0) {
        // 1 to 3 bytes: the first, the middle and the last (some the same).
        char const first = from[0];
        char const middle = from[count / 2];
        char const last = from[count - 1];
        to[0] = first;
        to[count / 2] = middle;
        to[count - 1] = last;
    }
}

}  // namespace zg

#endif
