#ifndef FRAMEWORK_COMPONENTS_GENERATED_REGISTERDEVICE_H
#define FRAMEWORK_COMPONENTS_GENERATED_REGISTERDEVICE_H

#include "Framework/components/ports/GeneratedPorts.h"
#include "Framework/zg/ports/PVTypes.h"

#include <cstdint>

class FennickComponent;

namespace Meridan_NMS {

/// Which accesses of one direction a register block takes: `widths` has bit k
/// set for accesses of 2^k bytes (kAnyWidth: every width), and `aligned`
/// asks for offsets that are multiples of the width.
struct AccessWidthRule
{
    static constexpr std::uint8_t kAnyWidth = 0xFF;
    std::uint8_t widths;
    bool aligned;
};

/// The width policy of a register block's device port: what it takes of
/// reads and writes, the answer to any other access (`refused`: the abort
/// record, or the zero record that neither succeeds nor aborts), and whether
/// a refused read is reported: a misaligned one with the warning "<path>:
/// unaligned read - aborting" from diagnostics 1, one of another width with
/// "<path>: ignoring read of unsupported size access" from diagnostics 2.
struct RegisterDevicePolicy
{
    AccessWidthRule read;
    AccessWidthRule write;
    pv::Tx_Result refused;
    bool reportRefusedReads;
};

/// The device port of a generated register block, which its bus slave child
/// hands every access of the window (offsets from 0): read, write, debugRead
/// and debugWrite alike check the access against the policy and pass what it
/// takes to the block. An access takes no heap memory unless it is refused
/// with a report. Built on the elaborating thread, called on the simulation
/// thread; the block and `diagnostics` outlive it.
///
/// The block (a FennickComponent) handles what the policy takes with two
/// member functions, which the port's behaviours call directly: they are
/// bound for the block's own type at construction, so an access pays no
/// virtual call and the block's functions can be inlined into the port's. A
/// block that keeps them private names RegisterDevice its friend:
///
///     // A read of 2^widthLog2 bytes at `offset`: the value to return (for
///     // accesses of up to 4 bytes the word whose byte lanes the offset
///     // selects, else the whole value, zero-extended) and the result.
///     // `debug` marks a debug read of the bus.
///     pv::Tx_Result readAccess(std::uint64_t offset, std::uint32_t widthLog2, std::uint64_t& value, bool debug);
///     // A write of `value` (the first four data bytes, fewer for a
///     // narrower access) at `offset`; `access` is the transaction as it came.
///     pv::Tx_Result writeAccess(std::uint64_t offset, std::uint32_t value, pv::WriteTransaction const& access,
///                               bool debug);
class RegisterDevice
{
public:
    template <class Block>
    RegisterDevice(Block& block, RegisterDevicePolicy const& policy, std::uint32_t const& diagnostics)
        : owner_(block), policy_(policy), diagnostics_(diagnostics)
    {
        port.read.bind(this, &read<Block, false>);
        port.debugRead.bind(this, &read<Block, true>);
        port.write.bind(this, &write<Block, false>);
        port.debugWrite.bind(this, &write<Block, true>);
    }
    RegisterDevice(RegisterDevice const&) = delete;
    RegisterDevice& operator=(RegisterDevice const&) = delete;

    /// Connected to the bus slave's "device" port by the owner.
    PVDevice_63 port;

private:
    template <class Block, bool Debug>
    static pv::Tx_Result read(void* context, pv::ReadTransaction access)
    {
        RegisterDevice& device = *static_cast<RegisterDevice*>(context);
        if (!takes(device.policy_.read, access.address, access.widthLog2))
            return device.refuseRead(access);
        std::uint64_t value = 0;
        pv::Tx_Result const result =
            static_cast<Block&>(device.owner_).readAccess(access.address, access.widthLog2, value, Debug);
        if (access.widthLog2 <= 2)
            access.setReturnData32(static_cast<std::uint32_t>(value));
        else
            returnWide(access, value);
        return result;
    }

    template <class Block, bool Debug>
    static pv::Tx_Result write(void* context, pv::WriteTransaction access)
    {
        RegisterDevice& device = *static_cast<RegisterDevice*>(context);
        if (!takes(device.policy_.write, access.address, access.widthLog2))
            return device.policy_.refused;
        return static_cast<Block&>(device.owner_).writeAccess(access.address, writtenWord(access), access, Debug);
    }

    static bool takes(AccessWidthRule const& rule, std::uint64_t offset, std::uint32_t widthLog2)
    {
        bool const width =
            rule.widths == AccessWidthRule::kAnyWidth || (widthLog2 < 8 && (rule.widths & (1u << widthLog2)) != 0);
        return width && (!rule.aligned || pv::isNaturallyAligned(widthLog2, offset));
    }
    /// The answer to a read the policy refuses, reported as the policy asks.
    pv::Tx_Result refuseRead(pv::ReadTransaction const& access);
    /// Gives a read wider than 4 bytes `value` in its first eight bytes and
    /// zeros after them.
    static void returnWide(pv::ReadTransaction const& access, std::uint64_t value);
    /// The first four data bytes of a write, fewer for a narrower access.
    static std::uint32_t writtenWord(pv::WriteTransaction const& access)
    {
        std::uint8_t const* const data = access.data;
        std::uint32_t value = 0;
        std::uint32_t const bytes = access.widthLog2 >= 2 ? 4 : 1u << access.widthLog2;
        for (std::uint32_t i = 0; data != nullptr && i < bytes; ++i)
            value |= static_cast<std::uint32_t>(data[i]) << (8 * i);
        return value;
    }

    FennickComponent& owner_;
    RegisterDevicePolicy policy_;
    std::uint32_t const& diagnostics_;
};

}  // namespace Meridan_NMS

#endif
