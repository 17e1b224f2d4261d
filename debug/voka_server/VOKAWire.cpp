/*
 * Encodes and decodes call bodies one field at a time, least significant byte first, by shifting,
 * so host byte order never matters. The writer only appends to a vector it does not own. The
 * reader moves a cursor through a body it does not own, so that memory must outlive it. Fields
 * carry no tags, so both sides must agree on their order and on the version, which sets the width
 * of words.
 */
#include "debug/voka_server/VOKAWire.h"

#include <algorithm>
#include <cstring>

namespace vexal {

namespace {

constexpr uint32_t kNarrowWordVersion = 0x20000;

}  // namespace

void WireWriter::u16(uint32_t value)
{
    out_.push_back(uint8_t(value));
    out_.push_back(uint8_t(value >> 8));
}

void WireWriter::u32(uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out_.push_back(uint8_t(value >> shift));
}

void WireWriter::u64(uint64_t value)
{
    for (int shift = 0; shift < 64; shift += 8)
        out_.push_back(uint8_t(value >> shift));
}

void WireWriter::word(uint64_t value)
{
    if (version_ == kNarrowWordVersion)
        u32(uint32_t(value));
    else
        u64(value);
}

void WireWriter::raw(void const* bytes, size_t count)
{
    auto const* first = static_cast<uint8_t const*>(bytes);
    out_.insert(out_.end(), first, first + count);
}

void WireWriter::zText(char const* text)
{
    raw(text, std::strlen(text) + 1);
}

void WireWriter::limitedText(char const* text, uint32_t limit)
{
    // Without the test, limit 0 would wrap to 0xFFFFFFFF and let the whole text through; as it
    // stands, limit 0 still writes the single 0 byte.
    size_t const length = limit == 0 ? 0 : strnlen(text, limit - 1);
    raw(text, length);
    u8(0);
}

void WireWriter::fillingText(char const* text, uint32_t limit)
{
    // With limit 4, "abc" gets its 0 byte but "abcd" fills the space and gets none.
    size_t const length = strnlen(text, limit);
    raw(text, length);
    if (length < limit)
        u8(0);
}

void WireWriter::sizedText(char const* text)
{
    size_t const length = std::strlen(text);
    u32(uint32_t(length + 1));
    raw(text, length + 1);
}

// Checks only; the caller advances at_ after using the bytes. Comparing with remaining() avoids
// forming a pointer past the end for a huge count.
bool WireReader::take(size_t count)
{
    if (failed_ || remaining() < count) {
        failed_ = true;
        return false;
    }
    return true;
}

bool WireReader::u8(uint8_t* value)
{
    if (!take(1))
        return false;
    *value = *at_++;
    return true;
}

bool WireReader::u16(uint16_t* value)
{
    if (!take(2))
        return false;
    *value = uint16_t(at_[0] | at_[1] << 8);
    at_ += 2;
    return true;
}

bool WireReader::u32(uint32_t* value)
{
    if (!take(4))
        return false;
    *value = uint32_t(at_[0]) | uint32_t(at_[1]) << 8 | uint32_t(at_[2]) << 16 | uint32_t(at_[3]) << 24;
    at_ += 4;
    return true;
}

bool WireReader::u64(uint64_t* value)
{
    if (!take(8))
        return false;
    uint64_t result = 0;
    for (int i = 7; i >= 0; --i)
        result = result << 8 | at_[i];
    *value = result;
    at_ += 8;
    return true;
}

bool WireReader::word(uint64_t* value)
{
    if (version_ != kNarrowWordVersion)
        return u64(value);
    // The local widens without sign: FF FF FF FF becomes 0x00000000FFFFFFFF.
    uint32_t narrow = 0;
    if (!u32(&narrow))
        return false;
    *value = narrow;
    return true;
}

bool WireReader::raw(void* bytes, size_t count)
{
    if (!take(count))
        return false;
    if (count != 0)
        std::memcpy(bytes, at_, count);
    at_ += count;
    return true;
}

bool WireReader::skip(size_t count)
{
    if (!take(count))
        return false;
    at_ += count;
    return true;
}

bool WireReader::text(char* field, size_t fieldSize, uint32_t limit)
{
    // This method does not go through take(), so it must test for an earlier failure itself.
    if (failed_)
        return false;
    size_t const window = std::min<size_t>(limit, remaining());
    auto const* zero = static_cast<uint8_t const*>(std::memchr(at_, 0, window));
    size_t length = 0;
    size_t consumed = 0;
    if (zero != nullptr) {
        length = size_t(zero - at_);
        consumed = length + 1;
    } else if (window == limit) {
        length = consumed = limit;
    } else {
        // The body ends inside the text.
        failed_ = true;
        return false;
    }
    // fieldSize must be at least 1, or the subtraction wraps. Cutting does not affect the cursor:
    // a 10-character text read into 4 bytes keeps 3 yet consumes 11.
    size_t const kept = std::min(length, fieldSize - 1);
    std::memcpy(field, at_, kept);
    field[kept] = '\0';
    at_ += consumed;
    return true;
}

bool WireReader::sizedText(char* field, size_t fieldSize)
{
    uint32_t count = 0;
    if (!u32(&count) || !take(count))
        return false;
    size_t const length = strnlen(reinterpret_cast<char const*>(at_), count);
    size_t const kept = std::min(length, fieldSize - 1);
    std::memcpy(field, at_, kept);
    field[kept] = '\0';
    // Advances by count, not by the text's length: with count 6, "ab", 0, "xyz" yields "ab" and
    // skips all six.
    at_ += count;
    return true;
}

bool WireReader::sizedText(std::string* text)
{
    uint32_t count = 0;
    if (!u32(&count) || !take(count))
        return false;
    text->assign(reinterpret_cast<char const*>(at_), strnlen(reinterpret_cast<char const*>(at_), count));
    at_ += count;
    return true;
}

}  // namespace vexal
