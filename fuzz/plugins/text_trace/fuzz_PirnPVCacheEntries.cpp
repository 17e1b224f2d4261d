// Entry events of a cache that keeps a table of entries, with any index,
// address, address space and status: the first byte chooses the four-state
// flag, then every 16 bytes are one event (operation, 4 bytes of index, 8 of
// address, address space, status, attributes). Each event writes exactly one
// line, and the table holds no more entries than were allocated: an index of
// 0xffffffff costs one entry, not four thousand million.

#include "Framework/trace/format/TextBuffer.h"
#include "plugins/text_trace/Dorvik.h"
#include "plugins/text_trace/PirnComponentParts.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace {

constexpr std::size_t kEventBytes = 16;

// Where each field lies in the records made here; the record begins with
// its class number, as every event record does.
constexpr uint64_t kAddressAt = 8;
constexpr uint64_t kIndexAt = 16;
constexpr uint64_t kAttributesAt = 20;
constexpr uint64_t kPasAt = 22;
constexpr uint64_t kStatusAt = 23;
constexpr std::size_t kRecordBytes = 24;

dorvik::FieldSlot slot(uint64_t offset, uint16_t size)
{
    dorvik::FieldSlot made;
    made.offset = offset;
    made.size = size;
    made.room = size;
    return made;
}

Dorvik& plugin()
{
    static vexal::VOKAParameterValue_t const traceFile{0, vexal::VOKA_PARAM_STRING, 0, "STDOUT"};
    static Dorvik* const instance = new Dorvik("TRACE.fuzz", 1, &traceFile);
    return *instance;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    if (size == 0)
        return 0;
    dorvik::PellamPVCachePart part(plugin(), "", "llram");
    part.fourState = (data[0] & 1) != 0;
    for (dorvik::PellamPVCachePart::AllocSlots* alloc : {&part.lineFill, &part.write}) {
        alloc->nsAddr = slot(kAddressAt, 8);
        alloc->entryIndex = slot(kIndexAt, 4);
        alloc->memoryAttributes = slot(kAttributesAt, 2);
        alloc->pas = slot(kPasAt, 1);
    }
    part.invalidIndex = slot(kIndexAt, 4);
    part.dirtyIndex = slot(kIndexAt, 4);
    part.dirtyStatus = slot(kStatusAt, 1);

    zg::TextBuffer text(300);
    std::size_t allocations = 0;
    for (std::size_t at = 1; at + kEventBytes <= size; at += kEventBytes) {
        std::uint8_t const* const event = data + at;
        unsigned char record[kRecordBytes] = {};
        std::memcpy(record + kIndexAt, event + 1, 4);
        std::memcpy(record + kAddressAt, event + 5, 8);
        record[kPasAt] = event[13];
        record[kStatusAt] = event[14];
        record[kAttributesAt] = event[15];
        switch (event[0] % 4) {
        case 0:
            part.fillAlloc(part.lineFill, record);
            ++allocations;
            break;
        case 1:
            part.fillAlloc(part.write, record);
            ++allocations;
            break;
        case 2:
            part.fillInvalid(record);
            break;
        default:
            part.fillDirty(record);
            break;
        }
        text.reset();
        part.format(text, 0, "clk");
        part.reset();
        std::string_view const line = text.view();
        constexpr std::string_view kStart = "0 clk CACHE llram LINE ";
        if (line.substr(0, kStart.size()) != kStart || line.find('\n') != line.size() - 1)
            __builtin_trap();
        if (part.entryCount() > allocations)
            __builtin_trap();
    }
    return 0;
}
