#include "Framework/tavi/adapter/Messages.h"
#include "Framework/tavi/adapter/VOKATaviComponentAdapter.h"
#include "Framework/tavi/adapter/VOKAText.h"
#include "Framework/tavi/instance/TaviInstance.h"
#include "Framework/tavi/instance/TaviInstanceAddOns.h"
#include "Framework/tavi/instance/TaviInstanceMemory.h"

#include <algorithm>

using tavi::adapter::vokaText;
using tavi::q0lyn::TaviErrorCode;
using tavi::q0lyn::TaviInstanceMemory;
using tavi::q0lyn::TaviMemoryReadResult;
using tavi::q0lyn::TaviMemorySpaceInfo;

namespace {
namespace memory {

/// VOKA unit counts and unit sizes are 32-bit.
constexpr uint64_t kMaxVOKAUnits = 0xFFFFFFFFu;

/// E_ok when `count` units of `byteWidth` bytes fit one VOKA call and the
/// transfer bound of the memory add-on; `words` then holds their data words.
/// Checked before anything is sized from the request.
TaviErrorCode checkAccess(uint64_t byteWidth, uint64_t count, uint64_t& words)
{
    if (count > kMaxVOKAUnits || byteWidth > kMaxVOKAUnits ||
        !TaviInstanceMemory::transferWords(byteWidth, count, words))
        return tavi::q0lyn::E_data_size_error;
    return tavi::q0lyn::E_ok;
}

/// One error entry pair (address, code) for every unit from `done` on.
void appendUnitErrors(std::vector<uint64_t>& errors, uint64_t address, uint64_t byteWidth, uint64_t count,
                      uint64_t done, TaviErrorCode code)
{
    uint64_t const codeWord = static_cast<uint64_t>(static_cast<int64_t>(code));
    for (uint64_t i = std::min(done, count); i < count; ++i) {
        errors.push_back(address + i * byteWidth);
        errors.push_back(codeWord);
    }
}

/// The leading units of an access at `address` (inside the space: the memory
/// add-on checked it) that lie wholly inside the space; the units from there
/// on are not the component's to answer, whatever it would make of them.
uint64_t unitsInside(TaviMemorySpaceInfo const& space, uint64_t address, uint64_t byteWidth, uint64_t count)
{
    if (address > space.maxAddr)
        return 0;
    uint64_t const room = space.maxAddr - address;  // bytes after the first, up to the end
    if (room == ~uint64_t{0})
        return count;
    return std::min(count, (room + 1) / byteWidth);
}

vexal::VOKAAddrComplete_t vokaAddress(uint32_t vokaSpaceId, uint64_t address)
{
    return vexal::VOKAAddrComplete_t{0, {vokaSpaceId, address}};
}

char const* endiannessOf(uint8_t endianness)
{
    switch (endianness) {
    case 0:
        return tavi::msg::adapter::kEndiannessVariable;
    case 1:
        return tavi::msg::adapter::kEndiannessLittle;
    case 2:
        return tavi::msg::adapter::kEndiannessBig;
    default:
        return tavi::msg::adapter::kEndiannessNone;
    }
}

/// The access widths a memory block lists, bit b set for b-byte accesses: the
/// list ends at its first zero entry; an entry that is not a power of two
/// names no access width the protocol has.
uint64_t widthMask(vexal::VOKAMemBlockInfo_t const& block)
{
    uint64_t mask = 0;
    for (uint32_t const size : block.supportedMultiplesOfMAU) {
        if (size == 0)
            break;
        if ((size & (size - 1)) == 0)
            mask |= size;
    }
    return mask;
}

}  // namespace memory
}  // namespace

void VOKATaviComponentAdapter::publishMemorySpaces()
{
    std::vector<vexal::VOKAMemSpaceInfo_t> const spaces = readAllMemorySpaces();
    if (spaces.empty())
        return;
    TaviInstanceMemory& addOn = *instance_->getAddOns()->getMemoryAddOn();
    addOn.setDefaultReadDelegate(
        TaviInstanceMemory::ReadDelegate::bind<VOKATaviComponentAdapter, &VOKATaviComponentAdapter::readMemory>(this));
    addOn.setDefaultWriteDelegate(
        TaviInstanceMemory::WriteDelegate::bind<VOKATaviComponentAdapter, &VOKATaviComponentAdapter::writeMemory>(
            this));

    for (vexal::VOKAMemSpaceInfo_t const& info : spaces) {
        std::vector<vexal::VOKAMemBlockInfo_t> const blocks = readAllMemoryBlocks(info.memSpaceId);
        uint64_t const widths = blocks.empty() ? 0 : memory::widthMask(blocks.front());
        TaviMemorySpaceInfo& space = addOn.addMemorySpace(vokaText(info.memSpaceName));
        space.description = vokaText(info.description);
        space.minAddr = info.minAddress;
        space.maxAddr = info.maxAddress;
        space.sidebandDelegate =
            TaviInstanceMemory::SidebandDelegate::bind<VOKATaviComponentAdapter,
                                                       &VOKATaviComponentAdapter::getSidebandInfo>(this);
        space.endianness = memory::endiannessOf(info.endianness);
        if (widths != 0)
            space.supportedByteWidths = widths;
        spaceTable_[space.spaceId] = info.memSpaceId;
        widthTable_[space.spaceId] = widths;
    }
}

void VOKATaviComponentAdapter::readUnits(uint32_t vokaSpaceId, uint64_t address, uint64_t byteWidth, uint64_t count,
                                         uint64_t words, TaviMemoryReadResult& result)
{
    result.data.resize(static_cast<size_t>(words), 0);
    uint32_t delivered = 0;
    vexal::VOKAReturn_t const status = target_->VOKAMemRead(
        memory::vokaAddress(vokaSpaceId, address), static_cast<uint32_t>(count), static_cast<uint32_t>(byteWidth),
        reinterpret_cast<uint8_t*>(result.data.data()), &delivered, false);
    // Failures travel only in the error list.
    memory::appendUnitErrors(result.error, address, byteWidth, count, delivered, mapVOKAMemoryStatus(status));
}

TaviErrorCode VOKATaviComponentAdapter::readMemory(TaviMemorySpaceInfo const& space, uint64_t address,
                                                   uint64_t byteWidth, uint64_t count, tavi::q0lyn::TaviValueMap const&,
                                                   TaviMemoryReadResult& result)
{
    uint64_t words = 0;
    TaviErrorCode const check = memory::checkAccess(byteWidth, count, words);
    if (check != tavi::q0lyn::E_ok)
        return check;
    auto const found = spaceTable_.find(space.spaceId);
    if (found == spaceTable_.end())
        return tavi::q0lyn::E_unknown_memory_space_id;
    uint64_t const inside = memory::unitsInside(space, address, byteWidth, count);
    if (inside != 0)
        readUnits(found->second, address, byteWidth, inside, words, result);
    // Units past the space's end read as nothing: zero words and an error each.
    result.data.resize(static_cast<size_t>(words), 0);
    memory::appendUnitErrors(result.error, address, byteWidth, count, inside, tavi::q0lyn::E_address_out_of_range);
    return tavi::q0lyn::E_ok;
}

TaviErrorCode VOKATaviComponentAdapter::writeMemory(TaviMemorySpaceInfo const& space, uint64_t address,
                                                    uint64_t byteWidth, uint64_t count,
                                                    tavi::q0lyn::TaviValueMap const&, uint64_t const* data,
                                                    std::vector<uint64_t>& errors)
{
    uint64_t words = 0;
    TaviErrorCode const check = memory::checkAccess(byteWidth, count, words);
    if (check != tavi::q0lyn::E_ok)
        return check;
    auto const found = spaceTable_.find(space.spaceId);
    if (found == spaceTable_.end())
        return tavi::q0lyn::E_unknown_memory_space_id;
    uint64_t const inside = memory::unitsInside(space, address, byteWidth, count);
    if (inside != 0) {
        uint32_t written = 0;
        vexal::VOKAReturn_t const status = target_->VOKAMemWrite(
            memory::vokaAddress(found->second, address), static_cast<uint32_t>(inside),
            static_cast<uint32_t>(byteWidth), reinterpret_cast<uint8_t const*>(data), &written, false);
        memory::appendUnitErrors(errors, address, byteWidth, inside, written, mapVOKAMemoryStatus(status));
    }
    // Units past the space's end reach nothing the component could mean.
    memory::appendUnitErrors(errors, address, byteWidth, count, inside, tavi::q0lyn::E_address_out_of_range);
    return tavi::q0lyn::E_ok;
}

TaviErrorCode VOKATaviComponentAdapter::getSidebandInfo(TaviMemorySpaceInfo const& space, uint64_t address,
                                                        tavi::q0lyn::TaviValueMap const&,
                                                        std::vector<std::string> const& requested,
                                                        tavi::q0lyn::TaviValueMap& result)
{
    if (spaceTable_.find(space.spaceId) == spaceTable_.end())
        return tavi::q0lyn::E_unknown_memory_space_id;
    char const* const name = tavi::msg::adapter::kSupportedByteWidths;
    if (!requested.empty() && std::find(requested.begin(), requested.end(), name) == requested.end())
        return tavi::q0lyn::E_ok;
    result[name] = tavi::q0lyn::TaviValue::makeU64(probeSupportedByteWidths(space.spaceId, address));
    return tavi::q0lyn::E_ok;
}

uint64_t VOKATaviComponentAdapter::probeSupportedByteWidths(uint64_t spaceId, uint64_t address)
{
    // Both tables are only read here: requests may arrive on several threads.
    auto const space = spaceTable_.find(spaceId);
    auto const candidates = widthTable_.find(spaceId);
    if (space == spaceTable_.end() || candidates == widthTable_.end())
        return 0;
    uint64_t const mask = candidates->second;
    uint64_t supported = 0;
    TaviMemoryReadResult probe;
    for (uint64_t width = 1; width != 0 && width <= mask; width <<= 1) {
        if ((mask & width) == 0)
            continue;
        uint64_t words = 0;
        if (memory::checkAccess(width, 1, words) != tavi::q0lyn::E_ok)
            break;
        probe.data.clear();
        probe.error.clear();
        readUnits(space->second, address, width, 1, words, probe);
        if (probe.error.empty())
            supported |= width;
    }
    return supported;
}

TaviErrorCode mapVOKAMemoryStatus(vexal::VOKAReturn_t status)
{
    switch (status) {
    case vexal::VOKA_STATUS_OK:
        return tavi::q0lyn::E_ok;
    case vexal::VOKA_STATUS_GeneralError:
    case vexal::VOKA_STATUS_ArgNotSupported:
    case vexal::VOKA_STATUS_PermissionDenied:
        return tavi::q0lyn::E_error_memory_abort;
    default:
        return tavi::q0lyn::E_internal_error;
    }
}
