#ifndef MODELS_FIREWALL_REGION_H
#define MODELS_FIREWALL_REGION_H

#include <cstdint>

namespace FirewallComponent_ns {

/// A master permission entry of a region. Permission bits 0 to 11 are one per
/// access type (see AccessDescriptor), bit 12 matches any master id.
struct MasterPermissionEntry
{
    std::uint32_t permissions = 0x1;
    std::uint32_t masterId = 0;
    bool enabled = false;
};

/// One region of a firewall component's region table.
struct Region
{
    bool enabled = false;
    bool locked = false;
    bool mulnpo2 = false;
    /// 1 = secure.
    bool secure = true;
    std::uint64_t base = 0;
    std::uint64_t limit = 0;
    /// 2 to the power sizeExponent; 0 for exponents of 64 and above.
    std::uint64_t size = 1;
    std::uint8_t sizeExponent = 0;
    /// The limit came from the region file: base + size, one past the
    /// region's last byte. Limits set at design time by the defaults or
    /// written by software are the start of the region's last MINSZ block.
    bool limitFromFile = false;
    MasterPermissionEntry mpe[4];
    bool translationEnable = false;
    std::uint64_t translationAddress = 0;
    bool memoryTypeEnable = false;
    std::uint8_t memoryAttributes = 0;
    std::uint8_t instructionMapping = 0;
    std::uint8_t privilegeMapping = 0;
    std::uint8_t shareabilityMapping = 0;
    std::uint8_t securityMapping = 0;
};

/// What an access is, as the master permission entries are matched against
/// it: its access type, a one-hot 12-bit value whose bit is
/// kind + 3 × privileged + 6 × secure (kind 0 read, 1 write, 2 execute), and
/// its master id.
struct AccessDescriptor
{
    std::uint32_t kind = 0;
    bool privileged = false;
    bool secure = false;
    std::uint32_t masterId = 0;

    std::uint32_t typeBit() const { return kind + 3 * (privileged ? 1u : 0u) + 6 * (secure ? 1u : 0u); }
    std::uint32_t accessType() const { return 1u << typeBit(); }
};

/// A refused access, read out through FE_*.
struct FaultRecord
{
    std::uint32_t code = 0;
    AccessDescriptor access;
    bool instruction = false;
    std::uint64_t address = 0;
    bool valid = true;
};

/// A passed access that failed downstream, read out through EDR_*.
struct MonitorRecord
{
    bool valid = true;
    std::uint32_t masterId = 0;
    bool secure = false;
    bool privileged = false;
    std::uint32_t kind = 0;
    bool instruction = false;
    std::uint64_t address = 0;
};

}  // namespace FirewallComponent_ns

#endif
