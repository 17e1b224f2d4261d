#include "models/mhu/register_handler.h"

#include "models/mhu/Messages.h"
#include "models/registers/RegisterMasked.h"

#include <utility>

namespace MHUBase {

using ZimpaNS::ReadOnly;

RegisterHandlerBase::~RegisterHandlerBase() = default;

register_handler::~register_handler() = default;

RegisterEntry* register_handler::addEntry(std::uint64_t offset, std::unique_ptr<ZimpaNS::RegisterBase> reg)
{
    return bank_.add(offset, std::move(reg));
}

void register_handler::addDebugRegisters(tq::VOKAInterface& view)
{
    bank_.listIn(view, MHUv2NS::msg::kRegisterGroup);
}

RegisterEntry* register_handler::addMasked(std::uint64_t offset, char const* name, ZimpaNS::RegisterAccess access,
                                           std::uint32_t resetValue, std::uint32_t mask)
{
    return addEntry(offset, std::make_unique<ZimpaNS::RegisterMasked>(resetValue, mask, access, name, ""));
}

void register_handler::addMhuCfg(std::uint32_t channels)
{
    addMasked(0xF80, MHUv2NS::msg::kMhuCfg, ReadOnly, 0, 0xFF)->reg->write(channels);
}

void register_handler::addChcombIntSt(RegisterEntry* (&chcomb)[4])
{
    for (std::uint32_t j = 0; j < 4; ++j)
        chcomb[j] = addMasked(0xFA0 + 4 * j, MHUv2NS::msg::kChcombIntSt, ReadOnly, 0, 0xFFFFFFFF);
}

void register_handler::addIdentification(std::uint32_t minorRevision, std::uint32_t productId)
{
    namespace text = MHUv2NS::msg;
    std::uint32_t const revision = minorRevision & 0xF;
    std::uint32_t const iidr = ((revision | (productId << 8)) << 12) | 0x1043B;
    addMasked(0xFC8, text::kIidr, ReadOnly, iidr, 0xFFFFFFFF);
    addMasked(0xFCC, text::kAidr, ReadOnly, 0x10 | revision, 0xFF);
    addMasked(0xFD0, text::kPeriphId4, ReadOnly, 0x04, 0xFF);
    addMasked(0xFE0, text::kPeriphId0, ReadOnly, productId != 0 ? (productId & 0xFF) : 0xD1, 0xFF);
    addMasked(0xFE4, text::kPeriphId1, ReadOnly, productId != 0 ? (0xB0 | ((productId >> 8) & 0xF)) : 0xB0, 0xFF);
    addMasked(0xFE8, text::kPeriphId2, ReadOnly, 0x0B, 0xFF);
    addMasked(0xFEC, text::kPeriphId3, ReadOnly, 0x00, 0xFF);
    addMasked(0xFF0, text::kComponentId0, ReadOnly, 0x0D, 0xFF);
    addMasked(0xFF4, text::kComponentId1, ReadOnly, 0xF0, 0xFF);
    addMasked(0xFF8, text::kComponentId2, ReadOnly, 0x05, 0xFF);
    addMasked(0xFFC, text::kComponentId3, ReadOnly, 0xB1, 0xFF);
}

std::uint32_t register_handler::entryInWrite(RegisterEntry* const* entries, std::uint32_t count)
{
    for (std::uint32_t k = 0; k < count; ++k) {
        if (entries[k]->inWrite != 0)
            return k;
    }
    return count;
}

}  // namespace MHUBase
