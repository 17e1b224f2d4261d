/*
 * Builds a debug view over plain members, so that a test can access them through the debug
 * interface and compare the result with the storage directly. The constructor creates the view,
 * describes memory, registers and parameters to it, and finally connects the view's protocol port
 * to the component's. Accesses then come back through static functions whose object pointer is the
 * target, one of its arrays or one of its vectors. Since the view keeps these addresses, a target
 * must stay where it was constructed while its view is in use.
 */
#ifndef TESTS_SUPPORT_TESTTARGET_H
#define TESTS_SUPPORT_TESTTARGET_H

// A small component with its debug view, for tests through vexal::VOKA:
// registers of several widths (with storage, with wide functions, 96 and 128
// bits, a compound register with fields, string registers through a string
// function and through the chunked byte protocol, read-only and write-only),
// memory spaces with read-write, read-only, write-only and function-less
// blocks, spaces of 3-byte and 2-byte MAUs served by unit functions, and
// parameters from a parameter store.

#include "Framework/components/VOKABase.h"
#include "Framework/components/VOKAProtocol.h"

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

/// A view whose registers without storage reach the component by register
/// id, as the view base of hand-written components does.
class TestView : public zg::VOKABase
{
public:
    using zg::VOKABase::VOKABase;

    // The words are not owned and must outlive their use through the view.
    std::map<uint32_t, uint64_t*> byId;  ///< registerId -> words

    // Serves ids found in byId and answers CmdNotSupported for others. Only the first word is
    // transferred, so a register reached this way has at most 64 bits.
    zg::AccessFuncResult RegisterRead(uint32_t registerId, uint64_t* words, bool) override
    {
        auto it = byId.find(registerId);
        if (it == byId.end())
            return vexal::VOKA_STATUS_CmdNotSupported;
        words[0] = it->second[0];
        return 0;
    }
    zg::AccessFuncResult RegisterWrite(uint32_t registerId, uint64_t* words, bool) override
    {
        auto it = byId.find(registerId);
        if (it == byId.end())
            return vexal::VOKA_STATUS_CmdNotSupported;
        it->second[0] = words[0];
        return 0;
    }
};

namespace reg {
// Register numbers, in the order addRegisters describes them: R32 to WO are table rows 0 to 10,
// and the fields EN and MODE follow as 11 and 12. They differ from the register ids, which run
// from 100 to 110; a change in the table's order must be repeated here.
enum : uint32_t
{
    R32,
    R64,
    PC,
    R12,
    R96,
    R128,
    CTRL,
    CHUNKED,
    NAME,
    RO,
    WO,
    EN,
    MODE,
    Count
};
}

namespace space {
// Positions in the order addMemory adds the spaces, not their ids: RAM is position 0 with id 10,
// WIDE3 1 with id 20, HALF 2 with id 30.
enum : uint32_t
{
    RAM,
    WIDE3,
    HALF
};
}

// Owns the view and the storage behind it. The storage is public so that tests can preset values
// or check what a write left behind.
class TestTarget
{
public:
    using R = vexal::VOKAReturn_t;

    // Start addresses of the further blocks in the RAM space. The ram block starts at 0, so a
    // ramSize above 0x1000000 would run into the rom block.
    static constexpr uint64_t kRom = 0x1000000;
    static constexpr uint64_t kWriteOnly = 0x2000000;
    static constexpr uint64_t kNoFunctions = 0x3000000;

    // The block sizes are taken from the vectors here; resizing a vector later does not change
    // what the view was told.
    explicit TestTarget(zg::ComponentBase* engine = nullptr, uint64_t ramSize = 0x1000)
        : ram(ramSize), rom(0x100), writeOnly(0x100), wide3(0x100), half(0x100)
    {
        view = std::make_unique<TestView>("top.target", engine);
        // CTRL has neither a handle nor access functions in the register table, so this entry is
        // what lets TestView reach its value by id.
        view->byId[106] = &ctrl;
        // A recognisable pattern that wraps at 8 bits: rom[0] is 0xA0, rom[0x5F] is 0xFF and
        // rom[0x60] is 0x00.
        for (size_t i = 0; i < rom.size(); ++i)
            rom[i] = static_cast<uint8_t>(0xA0 + i);
        addMemory();
        addRegisters();
        vexal::VOKAParameterInfo_t const infos[] = {
            {1, "clock", vexal::VOKA_PARAM_INT, "clock in Hz", 0, 0, 1000000, 100, ""},
            {2, "label", vexal::VOKA_PARAM_STRING, "a label", 0, 0, 0, 0, "dflt"},
            {3, "enabled", vexal::VOKA_PARAM_BOOL, "on or off", 0, 0, 1, 0, ""},
        };
        // Initial values are given as text, in three forms: a hexadecimal number, a plain string,
        // and for the boolean a word that is neither a number nor true or false. The count 3 must
        // match the array above.
        view->setupParameters(infos, 3, {{"clock", "0x20"}, {"label", "given"}, {"enabled", "perhaps"}});
        view->targetFeatures().nPCRegNum = reg::PC;
        zg::ConnectionContext const context;
        view->vokaProtocolPort().connectTo(&port, context);
    }

    // Takes the position of the space, as in the space enumeration, not its id.
    static vexal::VOKAAddrComplete_t at(uint32_t spacePosition, uint64_t address)
    {
        return vexal::VOKAAddrComplete_t{0, {spacePosition, address}};
    }
    // Fills the 16 data bytes in little-endian order, low in bytes 0 to 7 and high in 8 to 15: a
    // low of 0x1234 gives bytes[0] = 0x34 and bytes[1] = 0x12. low64 and high64 reverse this.
    static vexal::VOKAReg_t regRecord(uint32_t number, uint16_t offset128 = 0, uint64_t low = 0, uint64_t high = 0)
    {
        vexal::VOKAReg_t record{};
        record.regNumber = number;
        record.offset128 = offset128;
        for (unsigned i = 0; i < 8; ++i) {
            record.bytes[i] = static_cast<uint8_t>(low >> (8 * i));
            record.bytes[8 + i] = static_cast<uint8_t>(high >> (8 * i));
        }
        return record;
    }
    /// The record's first 16 bytes as text, as a string register holds them.
    static std::string text16(vexal::VOKAReg_t const& record)
    {
        // The explicit length keeps null bytes, so a shorter text comes back padded to 16
        // characters and a comparison must allow for that.
        return std::string(reinterpret_cast<char const*>(record.bytes), 16);
    }
    static uint64_t low64(vexal::VOKAReg_t const& record)
    {
        uint64_t value = 0;
        for (unsigned i = 0; i < 8; ++i)
            value |= static_cast<uint64_t>(record.bytes[i]) << (8 * i);
        return value;
    }
    static uint64_t high64(vexal::VOKAReg_t const& record)
    {
        uint64_t value = 0;
        for (unsigned i = 0; i < 8; ++i)
            value |= static_cast<uint64_t>(record.bytes[8 + i]) << (8 * i);
        return value;
    }

    std::unique_ptr<TestView> view;
    zg::VOKAProtocol port;  ///< the component's side

    // Register storage.
    uint32_t r32 = 0x11223344;
    uint64_t r64 = 0x0102030405060708ull;
    uint64_t pc = 0x8000;
    // 64 bits in the first word and the remaining 32 in the low half of the second.
    uint64_t wide96[2] = {0x1111222233334444ull, 0x55556666ull};
    uint64_t wide128[2] = {0x0123456789ABCDEFull, 0xFEDCBA9876543210ull};
    uint64_t ctrl = 0xFF;
    uint32_t ro = 0xC0FFEE;
    uint32_t wo = 0;
    std::string name = "0123456789abcdefghijklmnopqrstuvwxyzABCD";  // 40 characters
    // 44 characters, which makes three chunks of 15, 15 and 14.
    std::string chunked = "chunked-string-register-value-of-some-length";
    // The 16 raw bytes of each chunk write, chunk number included, in order of arrival.
    std::vector<std::vector<uint8_t>> chunkWrites;

    // Memory.
    std::vector<uint8_t> ram;
    std::vector<uint8_t> rom;
    std::vector<uint8_t> writeOnly;
    std::vector<uint64_t> wide3;  ///< one 24-bit value per MAU
    std::vector<uint64_t> half;   ///< one 16-bit value per MAU

private:
    // Gives 16 set bits for a register declared 12 bits wide, so the view receives more bits than
    // the width covers.
    static zg::AccessFuncResult readR12(void*, uint32_t, uint64_t* words, bool)
    {
        words[0] = 0xFFFF;
        return 0;
    }
    // The object is an array of two words, and both are copied even for the 96-bit register.
    static zg::AccessFuncResult readWide(void* object, uint32_t, uint64_t* words, bool)
    {
        auto* storage = static_cast<uint64_t*>(object);
        words[0] = storage[0];
        words[1] = storage[1];
        return 0;
    }
    static zg::AccessFuncResult writeWide(void* object, uint32_t, uint64_t* words, bool)
    {
        auto* storage = static_cast<uint64_t*>(object);
        storage[0] = words[0];
        storage[1] = words[1];
        return 0;
    }
    static zg::AccessFuncResult readName(void* object, uint32_t, std::string& text, bool)
    {
        text = static_cast<TestTarget*>(object)->name;
        return 0;
    }
    static zg::AccessFuncResult writeName(void* object, uint32_t, std::string const& text, bool)
    {
        static_cast<TestTarget*>(object)->name = text;
        return 0;
    }
    // The chunk protocol of string registers through byte functions: byte 15
    // carries the chunk number; each chunk holds 15 characters.
    static zg::AccessFuncResult readChunk(void* object, void*, uint8_t* bytes, bool)
    {
        std::string const& text = static_cast<TestTarget*>(object)->chunked;
        size_t const chunk = bytes[15];
        // For the 44-character default, chunk 2 starts at 30 and copies 14 characters, leaving
        // byte 14 zero. Chunk 3 starts at 45, past the end, and comes back all zero; the test
        // below also keeps the unsigned subtraction from wrapping.
        size_t const from = chunk * 15;
        std::memset(bytes, 0, 15);
        if (from < text.size())
            std::memcpy(bytes, text.data() + from, std::min<size_t>(15, text.size() - from));
        bytes[15] = static_cast<uint8_t>(chunk);
        return 0;
    }
    // Chunk 0 starts the text anew and any other number appends, whatever its value, so chunks
    // must arrive in ascending order to rebuild the text.
    static zg::AccessFuncResult writeChunk(void* object, void*, uint8_t* bytes, bool)
    {
        auto* target = static_cast<TestTarget*>(object);
        target->chunkWrites.emplace_back(bytes, bytes + 16);
        // A full chunk has no terminating null, so the length is capped at 15 and never takes in
        // the chunk number.
        std::string const piece(reinterpret_cast<char const*>(bytes), strnlen(reinterpret_cast<char*>(bytes), 15));
        if (bytes[15] == 0)
            target->chunked = piece;
        else
            target->chunked += piece;
        return 0;
    }

    static zg::AccessFuncResult rawRead(void* object, uint64_t, uint64_t offset, uint64_t, uint8_t* data, uint32_t size,
                                        bool)
    {
        auto* memory = static_cast<std::vector<uint8_t>*>(object);
        // The offset counts from the start of the block. In a block of 0x100 bytes, 4 bytes at
        // 0xFC just fit, while 8 bytes there are refused and nothing is copied.
        if (offset + size > memory->size())
            return vexal::VOKA_STATUS_GeneralError;
        std::memcpy(data, memory->data() + offset, size);
        return 0;
    }
    static zg::AccessFuncResult rawWrite(void* object, uint64_t, uint64_t offset, uint64_t, uint8_t const* data,
                                         uint32_t size, bool)
    {
        auto* memory = static_cast<std::vector<uint8_t>*>(object);
        if (offset + size > memory->size())
            return vexal::VOKA_STATUS_GeneralError;
        std::memcpy(memory->data() + offset, data, size);
        return 0;
    }
    static zg::AccessFuncResult unitRead(void* object, uint32_t, uint32_t, uint64_t offset, uint32_t count,
                                         uint64_t* values, bool, zg::VOKAMemoryUnitShape const&)
    {
        auto* memory = static_cast<std::vector<uint64_t>*>(object);
        // Unlike the raw functions, units past the end read as 0 and the call still succeeds;
        // unitWrite likewise skips them without an error.
        for (uint32_t i = 0; i < count; ++i)
            values[i] = offset + i < memory->size() ? (*memory)[offset + i] : 0;
        return 0;
    }
    static zg::AccessFuncResult unitWrite(void* object, uint32_t, uint32_t, uint64_t offset, uint32_t count,
                                          uint64_t const* values, bool, zg::VOKAMemoryUnitShape const& shape)
    {
        auto* memory = static_cast<std::vector<uint64_t>*>(object);
        // Keeps only the bits a MAU has: 0xFFFFFF for 3 bytes, 0xFFFF for 2. Eight bytes are
        // handled apart because shifting a 64-bit value by 64 is undefined.
        uint64_t const mask = shape.bytesPerMau >= 8 ? ~0ull : (1ull << (8 * shape.bytesPerMau)) - 1;
        for (uint32_t i = 0; i < count; ++i)
            if (offset + i < memory->size())
                (*memory)[offset + i] = values[i] & mask;
        return 0;
    }

    void addMemory()
    {
        uint32_t const multiples[32] = {1, 2, 4, 8, 16};
        // Only the ram block lists 4096 as well; the rest of each array is zero.
        uint32_t const big[32] = {1, 2, 4, 8, 16, 4096};
        view->AddMemorySpace("RAM", "main memory", 10, 8, 0xFFFFFFFF, true, 0, 0, 0, 0);
        zg::VOKAMemoryBlockEntry* block =
            view->addMemoryBlock(10, "ram", "read-write", 0, 0, ram.size(), 1, vexal::VOKA_MEM_ReadWrite, big, 0, 0, 0);
        block->rawRead = {&ram, &rawRead};
        block->rawWrite = {&ram, &rawWrite};
        block = view->addMemoryBlock(10, "rom", "read-only", 0, kRom, rom.size(), 1, vexal::VOKA_MEM_ReadOnly,
                                     multiples, 0, 0, 0);
        // Both functions are set although the block is read-only, and rawWrite itself checks only
        // the range. A refused write therefore comes from the view's handling of the block's
        // access kind; the write-only block mirrors this for reads.
        block->rawRead = {&rom, &rawRead};
        block->rawWrite = {&rom, &rawWrite};
        block = view->addMemoryBlock(10, "wo", "write-only", 0, kWriteOnly, writeOnly.size(), 1,
                                     vexal::VOKA_MEM_WriteOnly, multiples, 0, 0, 0);
        block->rawRead = {&writeOnly, &rawRead};
        block->rawWrite = {&writeOnly, &rawWrite};
        // The returned entry is left without functions on purpose of the block's description: it
        // is declared read-write but has nothing to serve an access.
        view->addMemoryBlock(10, "nofn", "no functions", 0, kNoFunctions, 0x10, 1, vexal::VOKA_MEM_ReadWrite, multiples,
                             0, 0, 0);

        view->AddMemorySpace("WIDE3", "24-bit units", 20, 24, 0xFF, false, 0, 0, 0, 0);
        block =
            view->addMemoryBlock(20, "w3", "", 0, 0, wide3.size(), 1, vexal::VOKA_MEM_ReadWrite, multiples, 0, 0, 0);
        // The unit functions get a vector with one 64-bit element per MAU, so offsets index units
        // and not bytes.
        block->unitRead = {&wide3, &unitRead};
        block->unitWrite = {&wide3, &unitWrite};

        view->AddMemorySpace("HALF", "16-bit units", 30, 16, 0xFF, false, 0, 0, 0, 0);
        block = view->addMemoryBlock(30, "h", "", 0, 0, half.size(), 1, vexal::VOKA_MEM_ReadWrite, multiples, 0, 0, 0);
        block->unitRead = {&half, &unitRead};
        block->unitWrite = {&half, &unitWrite};
    }

    void addRegisters()
    {
        using E = zg::VOKARegisterTableEntry;
        E table[11];
        // Fills the columns common to all rows. A null handle means the register has no direct
        // storage and is reached by functions in its row, by the separate function list, or by id
        // through TestView.
        auto simple = [](E& e, char const* n, char const* g, uint32_t id, uint32_t width, void* handle) {
            e.name = n;
            e.groups = g;
            e.registerId = id;
            e.bitWidth = width;
            e.description = n;
            e.handle = handle;
            e.canBreakOnRead = 1;
            e.canBreakOnWrite = 1;
        };
        simple(table[0], "R32", "Core", 100, 32, &r32);
        table[0].dwarfIndex = 7;
        simple(table[1], "R64", "Core", 101, 64, &r64);
        simple(table[2], "PC", "Core", 102, 64, &pc);
        table[2].display = vexal::VOKA_REGTYPE_PC;
        simple(table[3], "R12", "Core", 103, 12, nullptr);
        table[3].hasAccessFunctions = 1;
        simple(table[4], "R96", "Wide", 104, 96, nullptr);
        table[4].wideRead = {wide96, &readWide};
        table[4].wideWrite = {wide96, &writeWide};
        // Names two groups, with blanks around the names and the comma, so the list has to be
        // split and trimmed to place R128 in both Wide and Core.
        simple(table[5], "R128", " Wide , Core ", 105, 128, nullptr);
        table[5].wideRead = {wide128, &readWide};
        table[5].wideWrite = {wide128, &writeWide};
        table[5].canBreakOnRead = 0;
        simple(table[6], "CTRL", "Wide", 106, 32, nullptr);
        simple(table[7], "CHUNKED", "Strings", 108, 0, nullptr);
        table[7].display = vexal::VOKA_REGTYPE_STRING;
        table[7].byteRead = {this, &readChunk};
        table[7].byteWrite = {this, &writeChunk};
        // The ids of this row and the one before are swapped against their positions (107 here,
        // 108 there), so mistaking an id for a position shows up.
        simple(table[8], "NAME", "Strings", 107, 0, nullptr);
        table[8].display = vexal::VOKA_REGTYPE_STRING;
        table[8].hasAccessFunctions = 1;
        simple(table[9], "RO", "Core", 109, 32, &ro);
        // RO and WO keep an ordinary storage handle; only the attribute tells the view which
        // direction is allowed.
        table[9].attribute = vexal::VOKA_REG_READ_ONLY;
        simple(table[10], "WO", "Core", 110, 32, &wo);
        table[10].attribute = vexal::VOKA_REG_WRITE_ONLY;
        zg::VOKARegisterAccessFunctions functions[2];
        // The entries carry no ids: they stand in the order of the rows with hasAccessFunctions
        // set, R12 first and NAME second. A new flagged row needs its entry at the matching place.
        functions[0].wideRead = {nullptr, &readR12};
        functions[1].stringRead = {this, &readName};
        functions[1].stringWrite = {this, &writeName};
        view->setupView(table, 11, functions, nullptr, 0, nullptr, 0);
        // Both fields lie in CTRL, id 106: EN is bit 0 and MODE bits 4 to 7. With the initial
        // 0xFF, EN is 1 and MODE is 0xF.
        view->addRegisterField("EN", 106, 1, vexal::VOKA_REGTYPE_BOOL, "enable", 0, false, nullptr, 0, nullptr);
        view->addRegisterField("MODE", 106, 4, vexal::VOKA_REGTYPE_UINT, "mode", 4, false, nullptr, 0, nullptr);
    }
};

#endif
