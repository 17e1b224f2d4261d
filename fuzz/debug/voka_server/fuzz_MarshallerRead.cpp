// Fuzz target of the record reads: the first byte picks the record, the next
// one the protocol version, the rest is the body, copied to a buffer of
// exactly its size so that a read past it is caught. A read may fail; it may
// not read past the body or leave a text field unterminated.
#include "debug/voka_server/VOKAMarshaller.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace vexal;

// The second input byte picks an entry modulo the table's length: with nine entries, byte 10 picks
// index 1, 0x20001. Adding or moving entries changes which version a stored input runs with.
constexpr uint32_t kVersions[] = {0x20000, 0x20001, 0x30000, 0x30001, 0x60000, 0x6FFFF, 0x70000, 0x70001, 0x70002};

// Reads one record and ignores whether the read succeeded, since failing is allowed. The position
// check also catches a cursor that moved past the body without touching memory there; ending
// exactly at the end is fine.
template <typename Record>
void readOne(VOKAMarshaller const& marshaller, uint8_t const* body, size_t size)
{
    auto record = std::make_unique<Record>();
    WireReader reader = marshaller.reader(body, size);
    marshaller.read(reader, *record);
    if (reader.position() > body + size)
        __builtin_trap();
}

// The field must have at least VOKA_TEXT_SIZE bytes, as the search may cover that many.
void terminated(char const* field)
{
    if (std::memchr(field, 0, VOKA_TEXT_SIZE) == nullptr)
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    // Two bytes select record and version; an input of just those two runs the read on an empty
    // body.
    if (size < 2)
        return 0;
    VOKAMarshaller marshaller;
    marshaller.setVersion(kVersions[data[1] % (sizeof kVersions / sizeof kVersions[0])]);
    size_t const bodySize = size - 2;
    // An empty body still gets a one-byte buffer, but the reader is told size 0.
    std::unique_ptr<uint8_t[]> body(new uint8_t[bodySize == 0 ? 1 : bodySize]);
    if (bodySize != 0)
        std::memcpy(body.get(), data + 2, bodySize);
    uint8_t const* b = body.get();
    // Remainders 0 to 20 pick a record and 21 falls to the default, so byte 43 tests the text
    // reads. A new case needs a larger modulus to be reached.
    switch (data[0] % 22) {
    case 0:
        readOne<VOKALocation_t>(marshaller, b, bodySize);
        break;
    case 1:
        readOne<VOKAAddrComplete_t>(marshaller, b, bodySize);
        break;
    // Written out instead of using readOne because the record's text fields are inspected after
    // the read.
    case 2: {
        auto record = std::make_unique<VOKATargetFeatures_t>();
        WireReader reader = marshaller.reader(b, bodySize);
        marshaller.read(reader, *record);
        terminated(record->targetName);
        terminated(record->canonicalMemoryDescription);
        break;
    }
    case 3:
        readOne<VOKABptRequest_t>(marshaller, b, bodySize);
        break;
    case 4:
        readOne<VOKABptDescription_t>(marshaller, b, bodySize);
        break;
    case 5:
        readOne<VOKAExecMode_t>(marshaller, b, bodySize);
        break;
    case 6:
        readOne<VOKAResetLevel_t>(marshaller, b, bodySize);
        break;
    case 7:
        readOne<VOKAException_t>(marshaller, b, bodySize);
        break;
    case 8:
        readOne<VOKAPipeStage_t>(marshaller, b, bodySize);
        break;
    case 9:
        readOne<VOKAPipeStageField_t>(marshaller, b, bodySize);
        break;
    case 10:
        readOne<VOKAMemSpaceInfo_t>(marshaller, b, bodySize);
        break;
    case 11:
        readOne<VOKAMemBlockInfo_t>(marshaller, b, bodySize);
        break;
    case 12:
        readOne<VOKARegGroup_t>(marshaller, b, bodySize);
        break;
    case 13: {
        auto record = std::make_unique<VOKARegInfo_t>();
        // Both vectors are passed to the read along with the record and outlive its checks.
        std::vector<std::string> symbols;
        std::vector<char const*> pointers;
        WireReader reader = marshaller.reader(b, bodySize);
        marshaller.read(reader, *record, symbols, pointers);
        terminated(record->name);
        terminated(record->fpFormat);
        // The symbol count may not exceed the body's bytes: with a 10-byte body, a count of 11
        // traps.
        if (record->symbols.numSymbols > bodySize)
            __builtin_trap();
        break;
    }
    case 14:
        readOne<VOKAReg_t>(marshaller, b, bodySize);
        break;
    case 15:
        readOne<VOKACacheInfo_t>(marshaller, b, bodySize);
        break;
    case 16:
        readOne<VOKAParameterInfo_t>(marshaller, b, bodySize);
        break;
    case 17:
        readOne<VOKAParameterValue_t>(marshaller, b, bodySize);
        break;
    case 18:
        readOne<VOKATargetInfo_t>(marshaller, b, bodySize);
        break;
    case 19:
        readOne<VOKAProfileTraceEntry_t>(marshaller, b, bodySize);
        break;
    case 20:
        readOne<VOKAProfileInstructionEntry_t>(marshaller, b, bodySize);
        break;
    // Both text reads share one reader, so the fixed field is read from wherever the sized text
    // left off.
    default: {
        WireReader reader = marshaller.reader(b, bodySize);
        std::string text;
        reader.sizedText(&text);
        // Left uninitialised, so the terminator has to come from the read, even when the body is
        // already used up. Its size matches what terminated() searches.
        char field[VOKA_TEXT_SIZE];
        reader.text(field, sizeof field, 64);
        terminated(field);
        break;
    }
    }
    return 0;
}
