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

/// What a register block does with the accesses its policy lets through.
/// Simulation thread.
class RegisterDeviceClient
{
public:
    /// A read of 2^widthLog2 bytes at `offset`: the value to return (for
    /// accesses of up to 4 bytes the word whose byte lanes the offset
    /// selects, else the whole value, zero-extended) and the result. `debug`
    /// marks a debug read of the bus.
    virtual pv::Tx_Result readAccess(std::uint64_t offset, std::uint32_t widthLog2, std::uint64_t& value,
                                     bool debug) = 0;
    /// A write of `value` (the first four data bytes, fewer for a narrower
    /// access) at `offset`; `access` is the transaction as it came.
    virtual pv::Tx_Result writeAccess(std::uint64_t offset, std::uint32_t value, pv::WriteTransaction const& access,
                                      bool debug) = 0;

protected:
    RegisterDeviceClient() = default;
    RegisterDeviceClient(RegisterDeviceClient const&) = default;
    RegisterDeviceClient& operator=(RegisterDeviceClient const&) = default;
    ~RegisterDeviceClient() = default;
};

/// The device port of a generated register block, which its bus slave child
/// hands every access of the window (offsets from 0): read, write, debugRead
/// and debugWrite alike check the access against the policy and pass what it
/// takes to the client. An access takes no heap memory unless it is refused
/// with a report. Built on the elaborating thread, called on the simulation
/// thread; the owner, the client and `diagnostics` outlive it.
class RegisterDevice
{
public:
    RegisterDevice(FennickComponent& owner, RegisterDeviceClient& client, RegisterDevicePolicy const& policy,
                   std::uint32_t const& diagnostics);
    RegisterDevice(RegisterDevice const&) = delete;
    RegisterDevice& operator=(RegisterDevice const&) = delete;

    /// Connected to the bus slave's "device" port by the owner.
    PVDevice_63 port;

    pv::Tx_Result read(pv::ReadTransaction const& access, bool debug);
    pv::Tx_Result write(pv::WriteTransaction const& access, bool debug);

private:
    static bool takes(AccessWidthRule const& rule, std::uint64_t offset, std::uint32_t widthLog2);
    void reportRefusedRead(char const* format);

    FennickComponent& owner_;
    RegisterDeviceClient& client_;
    RegisterDevicePolicy policy_;
    std::uint32_t const& diagnostics_;
};

}  // namespace Meridan_NMS

#endif
