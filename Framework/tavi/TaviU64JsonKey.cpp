/*
 * Turns a packed key back into text, giving at most its first 23 characters.
 */
#include "Framework/tavi/TaviU64JsonKey.h"

namespace tavi {
namespace q0lyn {

std::string TaviU64JsonKey::name() const
{
    const size_t length = nameLength();
    const size_t held = length < kMaxNameLength ? length : kMaxNameLength;
    std::string text(held, '\0');
    for (size_t i = 0; i < held; ++i) {
        // Character 7 is byte 8: word 1, shift 0.
        const size_t byte = i + 1;
        text[i] = static_cast<char>((words[byte / kBytesPerWord] >> (8 * (byte % kBytesPerWord))) & kByteMask);
    }
    return text;
}

}  // namespace q0lyn
}  // namespace tavi
