// The line of a generic source over any field types and sizes a model may
// declare, and any record values. The first byte gives the field count (up
// to 8); then per field a type byte, a size byte (0 a variable field, with
// room 64, else 1 to 255 bytes) and an element count (up to 4 elements,
// their values from the next bytes); the rest fills the record. A variable
// field's stored count is kept within its room, as a source writes it.

#include "Framework/trace/format/LineFormat.h"
#include "Framework/trace/format/TextBuffer.h"
#include "Framework/trace/sources/RuvoTrace.h"
#include "plugins/text_trace/PellamV8Parts.h"

#include "tests/support/FakeEventClass.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr std::size_t kRoom = 64;
constexpr char const* kElementNames[] = {"A", "BB", "", "DDDD"};

/// Reads the input a byte at a time; 0 once it is used up.
struct Input
{
    std::uint8_t const* data;
    std::size_t size;
    std::uint8_t next()
    {
        if (size == 0)
            return 0;
        --size;
        return *data++;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    Input input{data, size};
    unsigned const fields = input.next() % 9;
    std::vector<zg_test::FieldRow> rows;
    std::vector<std::pair<std::size_t, bool>> variable;  // offsets of the variable fields, and whether texts
    std::size_t offset = 8;
    for (unsigned i = 0; i < fields; ++i) {
        std::uint32_t const type = input.next() % 8;
        std::uint16_t const fieldSize = input.next();
        std::vector<std::pair<std::uint32_t, char const*>> elements;
        unsigned const count = input.next() % 5;
        for (unsigned e = 0; e < count; ++e)
            elements.emplace_back(input.next(), kElementNames[e]);
        if (fieldSize == 0) {
            offset += 2;
            variable.emplace_back(offset, type == RUVO::v1::kFieldString);
        }
        rows.push_back({"F" + std::to_string(i), type, fieldSize, static_cast<std::int64_t>(offset), elements});
        offset += fieldSize == 0 ? kRoom : fieldSize;
    }
    std::vector<std::uint8_t> record(offset + 8, 0);
    std::size_t const taken = std::min(input.size, record.size() - 8);
    std::memcpy(record.data() + 8, input.data, taken);
    for (auto const& [at, text] : variable) {
        std::uint16_t stored = 0;
        std::memcpy(&stored, record.data() + at - 2, 2);
        stored = static_cast<std::uint16_t>(stored % (kRoom + 1));
        std::memcpy(record.data() + at - 2, &stored, 2);
    }
    zg_test::FakeEventClass eventClass(std::move(rows));
    zg::LineFormat format;
    dorvik::buildGenericLine(format, "SOURCE", eventClass);
    zg::TextBuffer text(513);
    format.render(text, record.data());
    format.render(text, record.data());
    return 0;
}
