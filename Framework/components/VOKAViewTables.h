#ifndef FRAMEWORK_COMPONENTS_VOKAVIEWTABLES_H
#define FRAMEWORK_COMPONENTS_VOKAVIEWTABLES_H

// What a component hands its debug view while it is configured: register table
// entries with their access functions, memory spaces with their blocks and
// access functions, and parameter accessors. The functions are called on the
// simulation thread (or on a caller that may touch the model) with the object
// given beside them; the object must outlive the view.

#include "Framework/zg/interfaces/VOKATypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zg {

/// Result of every access function: 0 to 11 stand for the vexal::VOKAReturn_t
/// code of the same number.
using AccessFuncResult = uint32_t;

/// An object and a function that takes it first; empty when function is null.
template <class F>
struct VOKAFunction
{
    void* object = nullptr;
    F* function = nullptr;

    explicit operator bool() const { return function != nullptr; }
};

/// Register value as bytes, least significant first, through the entry's handle.
using RegisterByteFunction = AccessFuncResult(void* object, void* handle, uint8_t* bytes, bool doSideEffects);
/// Register value as 64-bit words, least significant word first.
using RegisterWideFunction = AccessFuncResult(void* object, uint32_t registerId, uint64_t* words, bool doSideEffects);
using RegisterStringReadFunction = AccessFuncResult(void* object, uint32_t registerId, std::string& text,
                                                    bool doSideEffects);
using RegisterStringWriteFunction = AccessFuncResult(void* object, uint32_t registerId, std::string const& text,
                                                     bool doSideEffects);

/// The access functions of one register; they replace the entry's own.
struct VOKARegisterAccessFunctions
{
    void* handle = nullptr;
    VOKAFunction<RegisterByteFunction> byteRead;
    VOKAFunction<RegisterByteFunction> byteWrite;
    VOKAFunction<RegisterWideFunction> wideRead;
    VOKAFunction<RegisterStringReadFunction> stringRead;
    VOKAFunction<RegisterWideFunction> wideWrite;
    VOKAFunction<RegisterStringWriteFunction> stringWrite;
};

/// One register as a component describes it. Texts are not owned and must
/// outlive the view (generated tables are static).
struct VOKARegisterTableEntry
{
    char const* name = "";
    /// Comma-separated names of the register groups that list the register.
    char const* groups = "";
    uint32_t registerId = 0;
    uint32_t bitWidth = 0;
    uint32_t display = vexal::VOKA_REGTYPE_HEX;
    char const* description = "";
    uint32_t attribute = vexal::VOKA_REG_READ_WRITE;
    VOKAFunction<RegisterByteFunction> byteRead;
    VOKAFunction<RegisterByteFunction> byteWrite;
    /// The register's storage for the default byte functions; for a string
    /// register without functions a std::string holding its text.
    void* handle = nullptr;
    uint8_t hasSideEffects = 0;
    /// Bit position of the register's least significant bit in the exchanged value.
    uint32_t lsbOffset = 0;
    uint8_t isPipeStageField = 0;
    char const* fpFormat = nullptr;
    uint32_t numSymbols = 0;
    char const** symbols = nullptr;
    uint8_t isPseudo = 0;
    /// The entry takes the next set of the access-function table in setupView.
    uint8_t hasAccessFunctions = 0;
    /// registerId of the compound register this is a field of; 0xFFFFFFFF for none.
    uint32_t compoundId = 0xFFFFFFFFu;
    VOKAFunction<RegisterWideFunction> wideRead;
    VOKAFunction<RegisterStringReadFunction> stringRead;
    VOKAFunction<RegisterWideFunction> wideWrite;
    VOKAFunction<RegisterStringWriteFunction> stringWrite;
    uint32_t dwarfIndex = 0xFFFFFFFFu;
    uint32_t reserved1 = 0;  ///< kept, not read by the view
    uint32_t reserved2 = 0;  ///< kept, not read by the view
    uint8_t reserved3 = 0;   ///< kept, not read by the view
    uint8_t canBreakOnRead = 0;
    uint8_t canBreakOnWrite = 0;
};

/// Passed to memory unit functions: the shape of one unit.
struct VOKAMemoryUnitShape
{
    uint32_t mausPerUnit;
    uint32_t bytesPerMau;
};

/// Passed to translate functions.
struct VOKAMemoryTranslateContext
{
    uint64_t handle;
};

/// One unit: (object, the memory space's own id, block position, unit offset
/// from the block start in MAUs, MAUs in the unit, one value per MAU, side
/// effects, shape).
using MemoryUnitReadFunction = AccessFuncResult(void* object, uint32_t spaceId, uint32_t blockIndex, uint64_t offset,
                                                uint32_t mauCount, uint64_t* values, bool doSideEffects,
                                                VOKAMemoryUnitShape const& shape);
using MemoryUnitWriteFunction = AccessFuncResult(void* object, uint32_t spaceId, uint32_t blockIndex, uint64_t offset,
                                                 uint32_t mauCount, uint64_t const* values, bool doSideEffects,
                                                 VOKAMemoryUnitShape const& shape);
/// One unit as raw bytes: (object, block handle, unit offset from the block
/// start, block start, the unit's bytes, unit size in bytes, side effects).
using MemoryRawReadFunction = AccessFuncResult(void* object, uint64_t handle, uint64_t offset, uint64_t startAddr,
                                               uint8_t* data, uint32_t unitSizeInBytes, bool doSideEffects);
using MemoryRawWriteFunction = AccessFuncResult(void* object, uint64_t handle, uint64_t offset, uint64_t startAddr,
                                                uint8_t const* data, uint32_t unitSizeInBytes, bool doSideEffects);
/// (object, virtual address, memory-space position, physical address out,
/// always false, context).
using MemoryTranslateFunction = AccessFuncResult(void* object, uint64_t address, uint32_t spacePosition,
                                                 uint64_t* physical, bool flag,
                                                 VOKAMemoryTranslateContext const& context);

/// One block of a memory space; the component sets the functions it provides
/// on the entry that addMemoryBlock returns.
struct VOKAMemoryBlockEntry
{
    std::string name;
    std::string description;
    uint16_t parentID = 0;
    uint64_t startAddr = 0;  ///< in MAUs
    uint64_t size = 0;       ///< in MAUs
    uint32_t cyclesToAccess = 0;
    uint32_t readWrite = vexal::VOKA_MEM_ReadWrite;
    uint64_t handle = 0;
    VOKAFunction<MemoryUnitWriteFunction> unitWrite;
    VOKAFunction<MemoryRawWriteFunction> rawWrite;
    VOKAFunction<MemoryUnitReadFunction> unitRead;
    VOKAFunction<MemoryRawReadFunction> rawRead;
    VOKAFunction<MemoryTranslateFunction> translate;
    /// Set by a component whose raw functions may be handed a run of whole
    /// units as one unit of their summed size (plain storage, no side
    /// effects per unit): a transfer then reaches them once per run instead
    /// of once per unit.
    bool rawTakesRuns = false;
    uint32_t supportedMultiplesOfMAU[32] = {};
    uint8_t endianness = 0;
    uint8_t invariance = 0;
};

/// One memory space with its blocks in the order they were added.
struct VOKAMemorySpaceEntry
{
    std::string name;
    std::string description;
    uint32_t id = 0;
    uint32_t bitsPerMau = 8;
    uint64_t maxAddress = 0;
    bool isProgramMemory = false;
    /// Owned; the entries do not move, so the pointers addMemoryBlock returns stay valid.
    std::vector<std::unique_ptr<VOKAMemoryBlockEntry>> blocks;
    /// Whether memory breakpoints may trigger on reads or writes. Both start
    /// true: a memory space describes no restriction unless its component sets one.
    bool canBreakOnRead = true;
    bool canBreakOnWrite = true;
    uint8_t endianness = 0;
    uint8_t invariance = 0;
    uint32_t isVirtualMemory = 0;
    uint32_t isCache = 0;
};

using ParameterIntGetFunction = AccessFuncResult(void* object, uint32_t id, int64_t* value);
using ParameterStringGetFunction = AccessFuncResult(void* object, uint32_t id, std::string* value);
using ParameterIntSetFunction = AccessFuncResult(void* object, uint32_t id, int64_t* value);
using ParameterStringSetFunction = AccessFuncResult(void* object, uint32_t id, char const* value);

/// Reaches the value of one parameter.
struct VOKAParameterAccessor
{
    uint32_t id = 0xFFFFFFFFu;
    VOKAFunction<ParameterIntGetFunction> intGet;
    VOKAFunction<ParameterStringGetFunction> stringGet;
    VOKAFunction<ParameterIntSetFunction> intSet;
    VOKAFunction<ParameterStringSetFunction> stringSet;
};

}  // namespace zg

#endif
