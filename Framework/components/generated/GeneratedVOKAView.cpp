#include "Framework/components/generated/GeneratedVOKAView.h"

#include "Framework/components/generated/GeneratedViews.h"
#include "Framework/components/generated/Messages.h"
#include "Framework/components/runtime/FennickComponent.h"

#include <algorithm>
#include <cstring>

namespace generated_voka_view {

/// The memory space of one memory family and its single block.
struct MemoryFamilyRow
{
    Meridan_NMS::MemoryFamily family;
    std::uint32_t spaceId;
    char const* name;
    char const* description;
    /// The flash window is fixed; the others span the component's memory.
    bool fixedWindow;
    std::uint64_t fixedMaxAddress;
    std::uint64_t fixedBlockSize;
    std::uint32_t supportedMultiplesOfMAU[5];
};

constexpr char const kRamContentsDescription[] = "RAM content (little-endian for access size > 1 byte)";

constexpr MemoryFamilyRow kMemoryFamilies[] = {
    {Meridan_NMS::MemoryFamily::Flash,
     1,
     "ram_contents",
     kRamContentsDescription,
     true,
     0xFFFFFFFFu,
     0x100000000u,
     {1, 2, 4, 8, 16}},
    {Meridan_NMS::MemoryFamily::OTP, 2, "contents", "contents", false, 0, 0, {1}},
    {Meridan_NMS::MemoryFamily::RAM, 0, "ram_contents", kRamContentsDescription, false, 0, 0, {1, 2, 4, 8, 16}},
};

std::string viewInstanceName(FennickComponent const* component)
{
    return component != nullptr ? component->getName() : std::string();
}

}  // namespace generated_voka_view

namespace Meridan_NMS {

GeneratedVOKAView::GeneratedVOKAView(ComponentType type, FennickComponent* component, zg::ComponentBase* engine,
                                     GeneratedMemoryAccess const& memory)
    : zg::VOKABase(generated_voka_view::viewInstanceName(component), engine), component(component),
      row_(&kComponentTypes[static_cast<std::size_t>(type)])
{
    vexal::VOKATargetFeatures_t& features = targetFeatures();
    vexal::copyVOKAText(features.targetName, row_->name);
    vexal::copyVOKAText(features.targetVersion, row_->version);
    features.fProfilingAvailable = 0;
    features.nPCRegNum = 0xFFFFFFFFu;
    features.nExtendedTargetFeaturesRegNumValid = 1;
    features.nExtendedTargetFeaturesRegNum = row_->extendedTargetFeaturesRegisterId;
    describeMemory(memory);
}

GeneratedVOKAView::~GeneratedVOKAView() = default;

vexal::VOKAReturn_t GeneratedVOKAView::VOKARegRead(std::uint32_t regCount, vexal::VOKAReg_t* reg,
                                                   std::uint32_t* numRegsRead, bool doSideEffects)
{
    // A hand-over costs far more than the branch: the code is laid out for
    // the read on the simulation thread.
    if (__builtin_expect(proxyingOK(), 0))
        return readRegistersOnSimulationThread(regCount, reg, numRegsRead, doSideEffects);
    return readOwnRegisters(regCount, reg, numRegsRead, doSideEffects);
}

vexal::VOKAReturn_t GeneratedVOKAView::readRegisters(std::uint32_t regCount, vexal::VOKAReg_t* reg,
                                                     std::uint32_t* numRegsRead, bool doSideEffects)
{
    return readOwnRegisters(regCount, reg, numRegsRead, doSideEffects);
}

void GeneratedVOKAView::describeMemory(GeneratedMemoryAccess const& memory)
{
    using generated_voka_view::kMemoryFamilies;
    auto const family =
        std::find_if(std::begin(kMemoryFamilies), std::end(kMemoryFamilies),
                     [this](generated_voka_view::MemoryFamilyRow const& row) { return row.family == row_->memory; });
    if (family == std::end(kMemoryFamilies))
        return;
    std::uint64_t const blockSize = family->fixedWindow ? family->fixedBlockSize : memory.size;
    // An empty memory has no last address: it is listed, without a block.
    std::uint64_t const maxAddress = family->fixedWindow ? family->fixedMaxAddress : blockSize == 0 ? 0 : blockSize - 1;
    AddMemorySpace(family->name, family->description, family->spaceId, 8, maxAddress, false, 1, 0, 0, 0);
    if (blockSize == 0)
        return;
    std::uint32_t multiples[32] = {};
    std::copy(std::begin(family->supportedMultiplesOfMAU), std::end(family->supportedMultiplesOfMAU), multiples);
    zg::VOKAMemoryBlockEntry* block = addMemoryBlock(family->spaceId, family->name, family->name, 0xFFFF, 0, blockSize,
                                                     0, vexal::VOKA_MEM_ReadWrite, multiples, 0, 0, 0);
    block->rawRead = memory.read;
    block->rawWrite = memory.write;
    block->rawTakesRuns = memory.takesRuns;
}

vexal::VOKAReturn_t GeneratedVOKAView::VOKAXfaceBypass(std::uint32_t commandLength, char const* command,
                                                       std::uint32_t maxResponseLength, char* response)
{
    namespace gmsg = zg::msg::generated;
    if (command == nullptr || commandLength == 0)
        return vexal::VOKA_STATUS_IllegalArgument;
    if (!matchCommand(commandLength, command, gmsg::kGetFeaturesCommand, nullptr))
        return zg::VOKABase::VOKAXfaceBypass(commandLength, command, maxResponseLength, response);
    if (maxResponseLength == 0 || response == nullptr)
        return vexal::VOKA_STATUS_IllegalArgument;
    std::size_t const copied = std::min<std::size_t>(sizeof gmsg::kGetFeaturesReply, maxResponseLength);
    std::memcpy(response, gmsg::kGetFeaturesReply, copied);
    response[maxResponseLength - 1] = '\0';
    return vexal::VOKA_STATUS_OK;
}

}  // namespace Meridan_NMS
