#include "Framework/components/Messages.h"
#include "Framework/components/VOKABase.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace zg {

namespace cmsg = msg::components;
using namespace vexal;

namespace {

// Unit functions of units up to this many MAUs get their values on the stack.
constexpr uint32_t kInlineMaus = 512;

VOKAReturn_t toStatus(AccessFuncResult result)
{
    return result <= VOKA_STATUS_PermissionDenied ? static_cast<VOKAReturn_t>(result) : VOKA_STATUS_GeneralError;
}

// The block whose range holds `address`, with its position; null when none does.
VOKAMemoryBlockEntry const* findBlock(VOKAMemorySpaceEntry const& space, uint64_t address, uint32_t* position)
{
    for (size_t i = 0; i < space.blocks.size(); ++i) {
        VOKAMemoryBlockEntry const& block = *space.blocks[i];
        if (block.size != 0 && address >= block.startAddr && address - block.startAddr <= block.size - 1) {
            *position = static_cast<uint32_t>(i);
            return &block;
        }
    }
    return nullptr;
}

// The units of `mausPerUnit` MAUs that lie wholly in the `span` + 1 MAUs
// from a start, at most 2^32 - 1.
uint32_t wholeUnits(uint64_t span, uint32_t mausPerUnit)
{
    if (span < mausPerUnit - 1)
        return 0;
    uint64_t const whole = (span - (mausPerUnit - 1)) / mausPerUnit + 1;
    return static_cast<uint32_t>(std::min<uint64_t>(whole, UINT32_MAX));
}

// The first `units` units from `start`, all inside `block`, through its raw
// functions in runs of at most kMaxRunBytes bytes; the units moved, stopping
// before the first run the block refuses (the caller moves the rest unit by
// unit, so a refusal is counted as exactly as without runs).
uint32_t transferRuns(bool write, VOKAMemoryBlockEntry const& block, uint64_t start, uint32_t units,
                      uint32_t mausPerUnit, uint32_t unitSizeInBytes, uint8_t* readData, uint8_t const* writeData,
                      bool doSideEffects)
{
    constexpr uint32_t kMaxRunBytes = 1u << 30;
    uint32_t const unitsPerRun = std::max<uint32_t>(1, kMaxRunBytes / unitSizeInBytes);
    uint32_t done = 0;
    while (done < units) {
        uint32_t const run = std::min(units - done, unitsPerRun);
        uint64_t const offset = start + static_cast<uint64_t>(done) * mausPerUnit - block.startAddr;
        size_t const byteOffset = static_cast<size_t>(done) * unitSizeInBytes;
        uint32_t const bytes = run * unitSizeInBytes;
        AccessFuncResult const status =
            write ? block.rawWrite.function(block.rawWrite.object, block.handle, offset, block.startAddr,
                                            writeData + byteOffset, bytes, doSideEffects)
                  : block.rawRead.function(block.rawRead.object, block.handle, offset, block.startAddr,
                                           readData + byteOffset, bytes, doSideEffects);
        if (status != 0)
            break;
        done += run;
    }
    return done;
}

}  // namespace

void VOKABase::AddMemorySpace(char const* name, char const* description, uint32_t id, uint32_t bitsPerMau,
                              uint64_t maxAddress, bool isProgramMemory, uint8_t endianness, uint8_t invariance,
                              uint32_t isVirtualMemory, uint32_t isCache)
{
    if (memorySpacePositions_.count(id) != 0) {
        std::fprintf(stderr, cmsg::kDuplicateMemorySpace, static_cast<int>(id));
        return;
    }
    auto space = std::make_unique<VOKAMemorySpaceEntry>();
    space->name = name != nullptr ? name : "";
    space->description = description != nullptr ? description : "";
    space->id = id;
    space->bitsPerMau = bitsPerMau;
    space->maxAddress = maxAddress;
    space->isProgramMemory = isProgramMemory;
    space->endianness = endianness;
    space->invariance = invariance;
    space->isVirtualMemory = isVirtualMemory;
    space->isCache = isCache;
    memorySpacePositions_[id] = static_cast<uint32_t>(memorySpaces_.size());
    memorySpaces_.push_back(std::move(space));
}

VOKAMemoryBlockEntry* VOKABase::addMemoryBlock(uint32_t spaceId, char const* name, char const* description,
                                               uint16_t parentID, uint64_t startAddr, uint64_t size,
                                               uint32_t cyclesToAccess, uint32_t readWrite,
                                               uint32_t const supportedMultiplesOfMAU[32], uint64_t handle,
                                               uint8_t endianness, uint8_t invariance)
{
    VOKAMemorySpaceEntry* space = findMemorySpace(spaceId);
    if (space == nullptr)
        return nullptr;
    auto block = std::make_unique<VOKAMemoryBlockEntry>();
    block->name = name != nullptr ? name : "";
    block->description = description != nullptr ? description : "";
    block->parentID = parentID;
    block->startAddr = startAddr;
    block->size = size;
    block->cyclesToAccess = cyclesToAccess;
    block->readWrite = readWrite;
    if (supportedMultiplesOfMAU != nullptr)
        std::copy(supportedMultiplesOfMAU, supportedMultiplesOfMAU + 32, block->supportedMultiplesOfMAU);
    block->handle = handle;
    block->endianness = endianness;
    block->invariance = invariance;
    space->blocks.push_back(std::move(block));
    return space->blocks.back().get();
}

VOKAMemorySpaceEntry* VOKABase::findMemorySpace(uint32_t id)
{
    auto const position = memorySpacePositions_.find(id);
    return position == memorySpacePositions_.end() ? nullptr : memorySpaces_[position->second].get();
}

VOKAReturn_t VOKABase::VOKAMemGetSpaces(uint32_t startMemSpaceIndex, uint32_t desiredNumOfMemSpaces,
                                        uint32_t* actualNumOfMemSpaces, VOKAMemSpaceInfo_t* memSpaces)
{
    if (actualNumOfMemSpaces == nullptr || memSpaces == nullptr)
        return VOKA_STATUS_IllegalArgument;
    *actualNumOfMemSpaces = 0;
    runPendingMerge();
    finishSetup();
    uint32_t count = 0;
    uint32_t position = startMemSpaceIndex;
    while (count < desiredNumOfMemSpaces) {
        if (position < memorySpaces_.size()) {
            VOKAMemorySpaceEntry const& space = *memorySpaces_[position];
            VOKAMemSpaceInfo_t& info = memSpaces[count];
            copyVOKAText(info.memSpaceName, space.name.c_str());
            copyVOKAText(info.description, space.description.c_str());
            info.memSpaceId = position;
            info.bitsPerMau = space.bitsPerMau;
            info.maxAddress = space.maxAddress;
            info.nrMemBlocks = static_cast<uint32_t>(space.blocks.size());
            info.isProgramMemory = space.isProgramMemory;
            info.minAddress = 0;
            info.isVirtualMemory = space.isVirtualMemory;
            info.isCache = space.isCache;
            info.endianness = space.endianness;
            info.invariance = space.invariance;
            ++count;
            ++position;
            continue;
        }
        auto const merged = mergedMemorySpaces_.find(position);
        if (merged == mergedMemorySpaces_.end())
            break;
        MergedMemorySpace const& sub = merged->second;
        uint32_t const wanted = std::min(sub.remaining, desiredNumOfMemSpaces - count);
        uint32_t got = 0;
        if (sub.view->VOKAMemGetSpaces(sub.index, wanted, &got, memSpaces + count) != VOKA_STATUS_OK || got == 0)
            break;
        got = std::min(got, wanted);
        for (uint32_t k = 0; k < got; ++k) {
            VOKAMemSpaceInfo_t& info = memSpaces[count + k];
            std::string const name = sub.prefix + info.memSpaceName;
            info.memSpaceId = position + k;
            copyVOKAText(info.memSpaceName, name.c_str());
        }
        count += got;
        position += got;
    }
    *actualNumOfMemSpaces = count;
    return VOKA_STATUS_OK;
}

VOKAReturn_t VOKABase::VOKAMemGetBlocks(uint32_t memorySpace, uint32_t memBlockIndex, uint32_t desiredNumOfMemBlocks,
                                        uint32_t* actualNumOfMemBlocks, VOKAMemBlockInfo_t* memBlocks)
{
    if (actualNumOfMemBlocks == nullptr || memBlocks == nullptr)
        return VOKA_STATUS_IllegalArgument;
    *actualNumOfMemBlocks = 0;
    runPendingMerge();
    finishSetup();
    if (memorySpace < memorySpaces_.size()) {
        VOKAMemorySpaceEntry const& space = *memorySpaces_[memorySpace];
        uint32_t count = 0;
        for (size_t i = memBlockIndex; i < space.blocks.size() && count < desiredNumOfMemBlocks; ++i) {
            VOKAMemoryBlockEntry const& block = *space.blocks[i];
            VOKAMemBlockInfo_t& info = memBlocks[count++];
            copyVOKAText(info.memBlockName, block.name.c_str());
            copyVOKAText(info.description, block.description.c_str());
            info.id = static_cast<uint16_t>(i);
            info.parentID = block.parentID;
            info.startAddr = block.startAddr;
            info.endAddr = block.startAddr + block.size - 1;
            info.cyclesToAccess = block.cyclesToAccess;
            info.readWrite = block.readWrite;
            std::copy(block.supportedMultiplesOfMAU, block.supportedMultiplesOfMAU + 32, info.supportedMultiplesOfMAU);
            info.endianness = block.endianness;
            info.invariance = block.invariance;
        }
        *actualNumOfMemBlocks = count;
        return VOKA_STATUS_OK;
    }
    auto const merged = mergedMemorySpaces_.find(memorySpace);
    if (merged != mergedMemorySpaces_.end())
        return merged->second.view->VOKAMemGetBlocks(merged->second.index, memBlockIndex, desiredNumOfMemBlocks,
                                                     actualNumOfMemBlocks, memBlocks);
    return VOKA_STATUS_OK;
}

VOKAReturn_t VOKABase::readMemory(VOKAAddrComplete_t startAddress, uint32_t unitsToRead, uint32_t unitSizeInBytes,
                                  uint8_t* data, uint32_t* actualNumOfUnitsRead, bool doSideEffects)
{
    return transferMemory(false, startAddress, unitsToRead, unitSizeInBytes, data, nullptr, actualNumOfUnitsRead,
                          doSideEffects);
}

VOKAReturn_t VOKABase::writeMemory(VOKAAddrComplete_t startAddress, uint32_t unitsToWrite, uint32_t unitSizeInBytes,
                                   uint8_t const* data, uint32_t* actualNumOfUnitsWritten, bool doSideEffects)
{
    return transferMemory(true, startAddress, unitsToWrite, unitSizeInBytes, nullptr, data, actualNumOfUnitsWritten,
                          doSideEffects);
}

VOKAReturn_t VOKABase::transferMemory(bool write, VOKAAddrComplete_t startAddress, uint32_t units,
                                      uint32_t unitSizeInBytes, uint8_t* readData, uint8_t const* writeData,
                                      uint32_t* actualUnits, bool doSideEffects)
{
    if ((write ? static_cast<void const*>(writeData) : readData) == nullptr || actualUnits == nullptr)
        return VOKA_STATUS_IllegalArgument;
    *actualUnits = 0;
    if (units == 0)
        return VOKA_STATUS_OK;
    if (unitSizeInBytes == 0)
        return VOKA_STATUS_IllegalArgument;

    uint32_t const position = startAddress.location.spaceId;
    if (position >= memorySpaces_.size()) {
        auto const merged = mergedMemorySpaces_.find(position);
        if (merged == mergedMemorySpaces_.end())
            return VOKA_STATUS_ArgNotSupported;
        VOKAAddrComplete_t subAddress = startAddress;
        subAddress.location.spaceId = merged->second.index;
        return write ? merged->second.view->VOKAMemWrite(subAddress, units, unitSizeInBytes, writeData, actualUnits,
                                                         doSideEffects)
                     : merged->second.view->VOKAMemRead(subAddress, units, unitSizeInBytes, readData, actualUnits,
                                                        doSideEffects);
    }
    VOKAMemorySpaceEntry const& space = *memorySpaces_[position];
    uint32_t const bytesPerMau = (space.bitsPerMau + 7) / 8;
    if (bytesPerMau == 0 || unitSizeInBytes < bytesPerMau || unitSizeInBytes % bytesPerMau != 0)
        return VOKA_STATUS_ArgNotSupported;
    uint32_t const mausPerUnit = unitSizeInBytes / bytesPerMau;

    uint64_t const start = startAddress.location.addr;
    uint32_t blockIndex = 0;
    VOKAMemoryBlockEntry const* block = findBlock(space, start, &blockIndex);
    if (block == nullptr)
        return VOKA_STATUS_ArgNotSupported;
    if (mausPerUnit != 1 && std::find(block->supportedMultiplesOfMAU, block->supportedMultiplesOfMAU + 32,
                                      mausPerUnit) == block->supportedMultiplesOfMAU + 32)
        return VOKA_STATUS_ArgNotSupported;
    bool const allowed = write ? block->readWrite == VOKA_MEM_WriteOnly || block->readWrite == VOKA_MEM_ReadWrite
                               : block->readWrite == VOKA_MEM_ReadOnly || block->readWrite == VOKA_MEM_ReadWrite;
    if (!allowed)
        return VOKA_STATUS_PermissionDenied;
    bool const hasUnit = write ? static_cast<bool>(block->unitWrite) : static_cast<bool>(block->unitRead);
    bool const hasRaw = write ? static_cast<bool>(block->rawWrite) : static_cast<bool>(block->rawRead);
    if (!hasUnit && !hasRaw)
        return VOKA_STATUS_GeneralError;
    // Unit functions exchange one 64-bit value per MAU, which holds at most 8 bytes.
    if (hasUnit && bytesPerMau > 8)
        return VOKA_STATUS_ArgNotSupported;

    uint64_t const last = block->startAddr + (block->size - 1);
    VOKAReturn_t result = VOKA_STATUS_OK;
    uint32_t done = 0;
    if (!hasUnit && block->rawTakesRuns)
        done = transferRuns(write, *block, start, std::min(units, wholeUnits(last - start, mausPerUnit)), mausPerUnit,
                            unitSizeInBytes, readData, writeData, doSideEffects);

    uint64_t inlineValues[kInlineMaus];
    std::vector<uint64_t> heapValues;
    uint64_t* values = inlineValues;
    if (hasUnit && mausPerUnit > kInlineMaus) {
        heapValues.resize(mausPerUnit);
        values = heapValues.data();
    }
    VOKAMemoryUnitShape const shape{mausPerUnit, bytesPerMau};

    for (uint32_t j = done; j < units; ++j) {
        uint64_t const step = static_cast<uint64_t>(j) * mausPerUnit;
        if (step > last - start)
            break;
        uint64_t const address = start + step;
        uint64_t const offset = address - block->startAddr;
        size_t const byteOffset = static_cast<size_t>(j) * unitSizeInBytes;
        AccessFuncResult status = 0;
        if (hasUnit) {
            if (write) {
                uint8_t const* source = writeData + byteOffset;
                for (uint32_t m = 0; m < mausPerUnit; ++m) {
                    uint64_t value = 0;
                    for (uint32_t b = 0; b < bytesPerMau; ++b)
                        value |= static_cast<uint64_t>(source[m * bytesPerMau + b]) << (8 * b);
                    values[m] = value;
                }
                status = block->unitWrite.function(block->unitWrite.object, space.id, blockIndex, offset, mausPerUnit,
                                                   values, doSideEffects, shape);
            } else {
                std::fill(values, values + mausPerUnit, 0);
                status = block->unitRead.function(block->unitRead.object, space.id, blockIndex, offset, mausPerUnit,
                                                  values, doSideEffects, shape);
                if (status == 0) {
                    uint8_t* target = readData + byteOffset;
                    for (uint32_t m = 0; m < mausPerUnit; ++m)
                        for (uint32_t b = 0; b < bytesPerMau; ++b)
                            target[m * bytesPerMau + b] = static_cast<uint8_t>(values[m] >> (8 * b));
                }
            }
        } else if (write) {
            status = block->rawWrite.function(block->rawWrite.object, block->handle, offset, block->startAddr,
                                              writeData + byteOffset, unitSizeInBytes, doSideEffects);
        } else {
            status = block->rawRead.function(block->rawRead.object, block->handle, offset, block->startAddr,
                                             readData + byteOffset, unitSizeInBytes, doSideEffects);
        }
        if (status != 0) {
            *actualUnits = done;
            return toStatus(status);
        }
        ++done;
    }
    *actualUnits = done;
    if (!write)
        return result;
    if (done < units)
        return VOKA_STATUS_GeneralError;
    callbackObj_.refresh(VOKA_REFRESH_MemoryWritten);
    return result;
}

VOKAAddrComplete_t VOKABase::VOKAVirtualToPhysical(VOKAAddrComplete_t vaddr)
{
    VOKAAddrComplete_t result{0, {0xFFFFFFFFu, ~uint64_t{0}}};
    uint32_t const position = vaddr.location.spaceId;
    if (position < memorySpaces_.size()) {
        uint32_t blockIndex = 0;
        VOKAMemoryBlockEntry const* block = findBlock(*memorySpaces_[position], vaddr.location.addr, &blockIndex);
        if (block != nullptr && block->translate) {
            VOKAMemoryTranslateContext const context{block->handle};
            if (block->translate.function(block->translate.object, vaddr.location.addr, position, &result.location.addr,
                                          false, context) == 0)
                result.location.spaceId = position;
        }
        return result;
    }
    auto const merged = mergedMemorySpaces_.find(position);
    if (merged != mergedMemorySpaces_.end()) {
        VOKAAddrComplete_t subAddress = vaddr;
        subAddress.location.spaceId = merged->second.index;
        return merged->second.view->VOKAVirtualToPhysical(subAddress);
    }
    return result;
}

VOKAAddrComplete_t VOKABase::VOKAPhysicalToVirtual(VOKAAddrComplete_t)
{
    return VOKAAddrComplete_t{0, {0xFFFFFFFFu, 0}};
}

}  // namespace zg
