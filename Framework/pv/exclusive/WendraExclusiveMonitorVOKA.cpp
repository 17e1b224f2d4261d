/*
 * Presents the engine's monitors to a debugger as groups of five read-only registers. The
 * constructor lays out the groups and numbers the registers; a read brings such a number back
 * through the read hook, and registerValue splits it into monitor and offset and asks the debug
 * interface. The component must set the two engine pointers before live values or the checkpoint
 * interface can be seen.
 */
#include "Framework/pv/exclusive/WendraExclusiveMonitorVOKA.h"

#include "Framework/pv/exclusive/Messages.h"

#include <cstring>
#include <string>

namespace pv {

namespace {

namespace text = msg::exclusive;

}  // namespace

WendraExclusiveMonitorVOKA::WendraExclusiveMonitorVOKA(std::string const& instanceName, zg::ComponentBase* engine,
                                                       std::int32_t numberOfMonitors, std::uint64_t granuleSize)
    : tq::VOKAInterface(instanceName, engine), numberOfMonitors_(numberOfMonitors), granuleSize_(granuleSize)
{
    vexal::copyVOKAText(targetFeatures().targetName, text::kViewTypeName);
    vexal::copyVOKAText(targetFeatures().targetVersion, text::kViewVersion);

    ReadCallback const read{this, &VOKAInterface::invokeRegisterReadHook};
    WriteCallback const write{this, &VOKAInterface::invokeRegisterWriteHook};
    auto const readOnly = static_cast<std::uint32_t>(vexal::VOKA_REG_READ_ONLY);
    for (std::int32_t i = 0; i < numberOfMonitors_; ++i) {
        // Monitor 2 has base 10, so its address register is number 12. registerValue undoes this
        // by division and remainder, so the two must change together.
        std::uint32_t const base = static_cast<std::uint32_t>(i) * RegistersPerMonitor;
        setRegisterDefaultsStr(text::kRegisterGroupPrefix + std::to_string(i), read, write, false);
        addRegister(text::kRegMasterId, base + MasterIdRegister, 64, text::kRegMasterIdDescription, readOnly, false,
                    vexal::VOKA_REGTYPE_UINT, -1);
        addRegister(text::kRegState, base + StateRegister, 1, text::kRegStateDescription, readOnly, false,
                    vexal::VOKA_REGTYPE_UINT, -1);
        addRegisterFieldWithSymbols(text::kFieldState, 0, 1, text::kFieldStateDescription, text::kStateSymbols, false);
        addRegister(text::kRegAddress, base + AddressRegister, 64, text::kRegAddressDescription, readOnly, false,
                    vexal::VOKA_REGTYPE_HEX, -1);
        addRegister(text::kRegSecureState, base + SecureStateRegister, 1, text::kRegSecureStateDescription, readOnly,
                    false, vexal::VOKA_REGTYPE_UINT, -1);
        addRegisterFieldWithSymbols(text::kFieldNS, 0, 1, text::kFieldNSDescription, text::kSecureStateSymbols, false);
        addRegister(text::kRegExtent, base + ExtentRegister, 11, text::kRegExtentDescription, readOnly, false,
                    vexal::VOKA_REGTYPE_UINT, -1);
    }
}

WendraExclusiveMonitorVOKA::~WendraExclusiveMonitorVOKA() = default;

vexal::Plexon* WendraExclusiveMonitorVOKA::ObtainInterface(char const* name, std::uint32_t minRevision,
                                                           std::uint32_t* actualRevision)
{
    // The null test has to come before strcmp, which needs a valid string. A request for revision
    // 1 or higher, or one made before the checkpoint is set, goes on to the base class.
    if (checkpoint_ != nullptr && name != nullptr && std::strcmp(name, text::kCheckpointInterfaceName) == 0 &&
        minRevision == 0) {
        if (actualRevision != nullptr)
            *actualRevision = 0;
        return checkpoint_;
    }
    return tq::VOKAInterface::ObtainInterface(name, minRevision, actualRevision);
}

std::uint64_t WendraExclusiveMonitorVOKA::registerValue(std::uint32_t registerId) const
{
    // With three monitors, number 12 gives monitor 2 and remainder 2, its address, while number 15
    // gives monitor 3 and reads as 0.
    std::uint32_t const monitor = registerId / RegistersPerMonitor;
    // The sign is tested before the cast, since a negative count would turn into a huge unsigned
    // one and let any index through.
    if (monitors_ == nullptr || numberOfMonitors_ <= 0 || monitor >= static_cast<std::uint32_t>(numberOfMonitors_))
        return 0;
    switch (registerId % RegistersPerMonitor) {
    case MasterIdRegister:
        return monitors_->getMasterId(monitor);
    case StateRegister:
        return monitors_->isExclusive(monitor) ? 1 : 0;
    case AddressRegister:
        return monitors_->getAddress(monitor);
    case SecureStateRegister:
        return monitors_->isNonSecure(monitor) ? 1 : 0;
    default:
        // Only remainder 4, the extent, can get here. It is the same for every monitor and does
        // not come from the engine.
        return granuleSize_;
    }
}

std::uint32_t WendraExclusiveMonitorVOKA::registerReadHook(std::uint32_t value, void* data, std::uint32_t capacity,
                                                           bool sideEffects)
{
    (void)sideEffects;
    std::uint64_t const shown = registerValue(value);
    // Clearing the whole buffer first makes bytes past the eighth read as zero. A buffer shorter
    // than eight bytes gets the value's first bytes in host order, which are the low ones on a
    // little-endian host.
    std::memset(data, 0, capacity);
    std::memcpy(data, &shown, capacity < sizeof shown ? capacity : sizeof shown);
    return 0;
}

std::uint32_t WendraExclusiveMonitorVOKA::registerWriteHook(std::uint32_t value, void const* data, bool sideEffects)
{
    (void)value;
    (void)data;
    (void)sideEffects;
    // Returns the same result as a read, although the data is dropped.
    return 0;
}

}  // namespace pv
