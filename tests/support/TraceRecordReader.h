#ifndef TESTS_SUPPORT_TRACERECORDREADER_H
#define TESTS_SUPPORT_TRACERECORDREADER_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace zg_test {

/// Reads the fields of one binary trace record in declaration order, after
/// its 2-byte header.
class TraceRecordReader
{
public:
    explicit TraceRecordReader(void const* record) : cursor_(static_cast<std::uint8_t const*>(record) + 2) {}

    template <class T>
    T next()
    {
        T value{};
        std::memcpy(&value, cursor_, sizeof value);
        cursor_ += sizeof value;
        return value;
    }

    /// A byte array field: its length, then its `reserved` bytes.
    std::vector<std::uint8_t> bytes(std::size_t reserved)
    {
        std::uint16_t const length = next<std::uint16_t>();
        std::vector<std::uint8_t> value(cursor_, cursor_ + length);
        cursor_ += reserved;
        return value;
    }

private:
    std::uint8_t const* cursor_;
};

}  // namespace zg_test

#endif
