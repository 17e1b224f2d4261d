#ifndef FUZZ_INPUTFIELDS_H
#define FUZZ_INPUTFIELDS_H

// A fuzz target's input read as a stream of little-endian fields; zeros once
// it is used up, so that every input is a whole script.

#include <cstddef>
#include <cstdint>

namespace fuzz_input {

class InputFields
{
public:
    InputFields(std::uint8_t const* data, std::size_t size) : data_(data), size_(size) {}
    bool empty() const { return at_ >= size_; }
    std::uint8_t u8() { return at_ < size_ ? data_[at_++] : 0; }
    std::uint16_t u16()
    {
        std::uint16_t const low = u8();
        return static_cast<std::uint16_t>(low | u8() << 8);
    }
    std::int32_t i32()
    {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value |= static_cast<std::uint32_t>(u8()) << (8 * i);
        return static_cast<std::int32_t>(value);
    }

private:
    std::uint8_t const* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

}  // namespace fuzz_input

#endif
