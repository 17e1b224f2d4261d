#ifndef MODELS_REGISTERS_REGISTERWINDOW_H
#define MODELS_REGISTERS_REGISTERWINDOW_H

#include "Framework/pv/memory/BusSlave.h"
#include "Framework/pv/memory/BusSlaveFactory.h"
#include "Framework/zg/objects/Component.h"
#include "Framework/zg/ports/Bus.h"
#include "Framework/zg/ports/Device.h"
#include "Framework/zg/ports/PVTypes.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace zg {
class SimulationContext;
}

namespace ZimpaNS {

/// Puts a device's register window of `size` bytes on the bus: a generic bus
/// slave named `name`, adopted by `owner`, joined to the owner's published
/// bus port `bus` and to its device port `device`. The slave hands every
/// access of the window to the device (offsets from 0): reads and bus debug
/// reads reach Read of `object`, writes and bus debug writes reach Write
/// (`object`'s pv::Tx_Result members taking a pv::ReadTransaction or
/// pv::WriteTransaction). Returns the slave, owned by `owner`.
/// Whether an access of 1 << `widthLog2` bytes at `offset` is one aligned
/// 32-bit word, the only access a device of word registers accepts.
inline bool isAlignedWord(std::uint32_t widthLog2, std::uint64_t offset)
{
    return widthLog2 == 2 && pv::isNaturallyAligned(widthLog2, offset);
}

/// The 32-bit data of a word write; 0 when the write carries none.
inline std::uint32_t writtenWord(pv::WriteTransaction const& transaction)
{
    std::uint32_t data = 0;
    if (transaction.data != nullptr)
        std::memcpy(&data, transaction.data, sizeof data);
    return data;
}

template <auto Read, auto Write, class Object>
pv::BusSlave* attachRegisterWindow(zg::Component& owner, Object* object, pv::Bus& bus, pv::Device& device,
                                   std::string const& name, zg::SimulationContext* context, std::uint64_t size)
{
    // The widest access the slave passes on is 8 bytes; the device decides
    // what it accepts.
    pv::BusSlave* const slave = pv::createBusSlave(name, context, size, 3);
    owner.addBusSlave(slave);
    zg::Port::connectToWithResult(&slave->device, &device);
    zg::Port::connectToWithResult(&bus, &slave->wendra_s);
    device.read.template bindMember<Read>(object);
    device.debugRead.template bindMember<Read>(object);
    device.write.template bindMember<Write>(object);
    device.debugWrite.template bindMember<Write>(object);
    return slave;
}

}  // namespace ZimpaNS

#endif
