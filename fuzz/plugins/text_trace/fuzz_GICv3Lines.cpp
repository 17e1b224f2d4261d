// Interrupt-controller records through the line formatters, and enumeration
// element sets through the shared-beginning stripping. The first byte picks
// the mode: below 0xf0 a line kind (modulo their count) whose record is the
// rest of the input, every value (counts of texts and byte arrays included)
// as the model or a guest's command words might make it; from 0xf0 on an
// element set, one element per zero-ended chunk (its first byte the code).

#include "Framework/trace/format/TextBuffer.h"
#include "Framework/zg/interfaces/VOKATypes.h"
#include "plugins/text_trace/Dorvik.h"
#include "plugins/text_trace/PellamGICv3Part.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace {

using dorvik::FieldSlot;
using dorvik::PellamGICv3Part;

// Room of a text or byte array: a record never holds more.
constexpr uint16_t kRoom = 64;
/// The part, its slots laid out, and where each kind's record ends.
struct Layout
{
    PellamGICv3Part* part;
    std::array<std::size_t, PellamGICv3Part::kLineKindCount> ends;
};

/// Lays `slot` out at `*offset` (a variable-size field behind its count).
void place(FieldSlot& slot, std::size_t* offset, unsigned width)
{
    if (width == 0) {
        *offset += 2;
        slot = FieldSlot{*offset, 0, kRoom};
        *offset += kRoom;
    } else {
        slot = FieldSlot{*offset, static_cast<uint16_t>(width), static_cast<uint16_t>(width)};
        *offset += width;
    }
}

Layout const& layout()
{
    static Layout const made = [] {
        vexal::VOKAParameterValue_t const file{0, vexal::VOKA_PARAM_STRING, 0, "/dev/null"};
        auto* const plugin = new Dorvik("TRACE.fuzz", 1, &file);
        auto* const gic = new PellamGICv3Part(*plugin, "gicd");
        Layout laid{gic, {}};
        // Every kind's fields packed after the class number, as an event
        // class of exactly those fields would lay them out.
        for (unsigned kind = 0; kind < PellamGICv3Part::kRegisterRecordCount; ++kind) {
            auto& slots = gic->registers[kind];
            std::size_t offset = 2;
            for (FieldSlot* slot : {&slots.value, &slots.banked, &slots.a3, &slots.a2, &slots.a1, &slots.a0})
                place(*slot, &offset, slot == &slots.value ? 8 : 1);
            place(slots.regName, &offset, 0);
            laid.ends[kind] = offset;
        }
        for (unsigned direction = 0; direction < PellamGICv3Part::kCommsRecordCount; ++direction) {
            auto& slots = gic->comms[direction];
            std::size_t offset = 2;
            place(slots.command, &offset, 1);
            place(slots.dataLength, &offset, 1);
            place(slots.data, &offset, 0);
            slots.names = {{0, "SET"}, {2, "ACTIVATE"}};
            laid.ends[PellamGICv3Part::kCpuInterfaceSend + direction] = offset;
        }
        for (unsigned set = 0; set < PellamGICv3Part::kFieldSetCount; ++set) {
            std::size_t offset = 2;
            for (auto& field : gic->fieldSet(set).fields)
                place(field->slot, &offset, field->width);
            laid.ends[PellamGICv3Part::kFirstFieldSet + set] = offset;
        }
        return laid;
    }();
    return made;
}

void enumerationNames(uint8_t const* data, std::size_t size)
{
    dorvik::SimpleTraceField<dorvik::EnumField> field;
    std::map<uint32_t, std::string> original;
    std::size_t at = 0;
    while (at < size) {
        std::size_t end = at;
        while (end < size && data[end] != 0)
            ++end;
        if (end > at) {
            std::string const name(reinterpret_cast<char const*>(data) + at + 1, end - at - 1);
            field.learn(data[at], name.c_str());
            original[data[at]] = name;
        }
        at = end + 1;
    }
    field.stripSharedBeginning();
    // Every name lost the same beginning, which every original shared.
    std::size_t cut = std::string::npos;
    for (auto const& [code, name] : field.names) {
        std::string const& whole = original.at(code);
        if (whole.size() < name.size() || whole.compare(whole.size() - name.size(), name.size(), name) != 0)
            __builtin_trap();
        std::size_t const taken = whole.size() - name.size();
        if (cut != std::string::npos && taken != cut)
            __builtin_trap();
        cut = taken;
    }
    unsigned char record[2 + 4] = {};
    field.slot = FieldSlot{2, 4, 4};
    zg::TextBuffer text(1);
    for (uint32_t code = 0; code < 0x100; code += 0x11) {
        std::memcpy(record + 2, &code, 4);
        field.print(text, record);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size)
{
    if (size == 0)
        return 0;
    if (data[0] >= 0xf0) {
        enumerationNames(data + 1, size - 1);
        return 0;
    }
    // The record in a buffer of exactly its layout's size: a read past it is
    // caught by the address sanitizer.
    unsigned const kind = data[0] % PellamGICv3Part::kLineKindCount;
    std::vector<unsigned char> record(layout().ends[kind]);
    std::memcpy(record.data(), data + 1, std::min(size - 1, record.size()));
    PellamGICv3Part& gic = *layout().part;
    gic.format(kind, record.data());
    // One line, whatever the record held.
    std::string_view const lines = gic.lines().text().view();
    if (gic.lines().lineCount() != 1 || lines.empty() || lines.back() != '\n')
        __builtin_trap();
    gic.reset();
    return 0;
}
