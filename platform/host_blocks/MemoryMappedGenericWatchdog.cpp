#include "platform/host_blocks/MemoryMappedGenericWatchdog.h"

#include "platform/host_blocks/HostBlockSupport.h"
#include "platform/host_blocks/Messages.h"

#include <cstdint>

namespace generic_watchdog_detail {

constexpr host_blocks::PropertyTable kProperties =
    host_blocks::makeProperties("MemoryMappedGenericWatchdog", "Peripheral", "Orvan Generic Watchdog", "unreleased");

/// busctlbase serves the control frame, busrefbase the refresh frame.
Meridan_NMS::CompositionChildRow const kChildren[] = {
    {"busctlbase", &host_blocks::makeBusSlaveFactory, &host_blocks::makeSlaveSizeFilter, nullptr,
     host_blocks::kWindowSize},
    {"busrefbase", &host_blocks::makeBusSlaveFactory, &host_blocks::makeSlaveSizeFilter, nullptr,
     host_blocks::kWindowSize},
};

constexpr std::uint32_t kAbort = 2;

/// PIDR4, PIDR0 to PIDR3, CIDR0 to CIDR3 of the control frame; the refresh
/// frame's PIDR0 is 0xB0.
constexpr std::uint32_t kIdentification[9] = {0x04, 0xB1, 0xB0, 0x2B, 0x00, 0x0D, 0xF0, 0x05, 0xB1};

}  // namespace generic_watchdog_detail

namespace Meridan_NMS {

GeneratedParameterRow const kMemoryMappedGenericWatchdogParameters[] = {
    {0x1000006Cu, "NONSECURE", "Non-Secure", 0, 1, 0, "false", false,
     &generatedParameterField<&Component__MemoryMappedGenericWatchdog::NONSECURE>},
    {0x1000003Cu, "product_id", "Product Identifier", INT64_MIN, INT64_MAX, 0, "0x0", false,
     &generatedParameterField<&Component__MemoryMappedGenericWatchdog::product_id>},
    {0x10000000u, "diagnostics", "Diagnostics", 0, 4, 0, "0", false,
     &generatedParameterField<&Component__MemoryMappedGenericWatchdog::diagnostics>},
    {0x100000A3u, "arch_version", "Architecture version. Available 0 and 1", 0, 1, 0, "0", false,
     &generatedParameterField<&Component__MemoryMappedGenericWatchdog::arch_version>},
};

GeneratedTypeDescription const Component__MemoryMappedGenericWatchdog::kType = {
    ComponentType::MemoryMappedGenericWatchdog,
    "unreleased",
    "Orvan Generic Watchdog",
    "Peripheral",
    generic_watchdog_detail::kProperties.entries,
    kMemoryMappedGenericWatchdogParameters,
    sizeof kMemoryMappedGenericWatchdogParameters / sizeof kMemoryMappedGenericWatchdogParameters[0],
    generic_watchdog_detail::kChildren,
    sizeof generic_watchdog_detail::kChildren / sizeof generic_watchdog_detail::kChildren[0],
    nullptr,
};

Component__MemoryMappedGenericWatchdog::Component__MemoryMappedGenericWatchdog(std::string const& instancePath,
                                                                               zg::SimulationContext* context,
                                                                               zg::Params const& params)
    : FennickComponent(instancePath.c_str(), context, params, kType.properties),
      children_(*this, generic_watchdog_detail::kChildren)
{
    using Self = Component__MemoryMappedGenericWatchdog;
    MTDomainSettings domains;
    parseMTDomains(domains);

    controlPort().configure.bindMember<&Self::configure>(this);
    controlPort().init.bindMember<&Self::init>(this);
    controlPort().reset.bindMember<&Self::reset>(this);
    children_.bindLifecycle();

    reset_in.setValue.bindMember<&Self::onResetIn>(this);
    cntvalueb.signalUpdate.bindMember<&Self::signalUpdate>(this);
    cntvalueb.setEnabled.bindMember<&Self::setEnabled>(this);
    cntvalueb.eventUpdate.bindMember<&Self::eventUpdate>(this);
    // Debugger accesses take the bus path: a debugger write of WRR refreshes.
    controlDevice_.read.bindMember<&Self::controlFrameRead>(this);
    controlDevice_.debugRead.bindMember<&Self::controlFrameRead>(this);
    controlDevice_.write.bindMember<&Self::controlFrameWrite>(this);
    controlDevice_.debugWrite.bindMember<&Self::controlFrameWrite>(this);
    refreshDevice_.read.bindMember<&Self::refreshFrameRead>(this);
    refreshDevice_.debugRead.bindMember<&Self::refreshFrameRead>(this);
    refreshDevice_.write.bindMember<&Self::refreshFrameWrite>(this);
    refreshDevice_.debugWrite.bindMember<&Self::refreshFrameWrite>(this);

    publishPorts(*this, {{"ctl_wendra_s", &ctl_wendra_s},
                         {"ref_wendra_s", &ref_wendra_s},
                         {"WS0", &WS0},
                         {"WS1", &WS1},
                         {"reset_in", &reset_in},
                         {"cntvalueb", &cntvalueb}});
    host_blocks::connectFrameSlave(children_, 0, ctl_wendra_s, controlDevice_);
    host_blocks::connectFrameSlave(children_, 1, ref_wendra_s, refreshDevice_);
    bindGeneratedBehaviours(this);
}

Component__MemoryMappedGenericWatchdog::~Component__MemoryMappedGenericWatchdog() = default;

void Component__MemoryMappedGenericWatchdog::configure(zg::Params const& params)
{
    children_.configure(params);
    configureGeneratedView(this, kType);
}

void Component__MemoryMappedGenericWatchdog::init()
{
    namespace msg = host_blocks::msg;
    children_.init();
    secure_ = !NONSECURE;
    if (diagnostics != 0)
        printMessage(kSeverityInfo, msg::kWatchdogConfigured, getName().c_str(),
                     secure_ ? msg::kSecure : msg::kNonSecure);
}

void Component__MemoryMappedGenericWatchdog::reset(int level)
{
    children_.reset(level);
    resetState();
}

void Component__MemoryMappedGenericWatchdog::onResetIn(zg::Signal::State state)
{
    if (state == zg::Signal::Set)
        resetState();
}

void Component__MemoryMappedGenericWatchdog::resetState()
{
    wcs_ = 0;
    wor_ = 0;
    wcv_ = 0;
    host_blocks::drive(WS0, zg::Signal::Clear);
    host_blocks::drive(WS1, zg::Signal::Clear);
}

void Component__MemoryMappedGenericWatchdog::clearWatchdogSignals()
{
    wcs_ &= ~6u;
    WS0.setValue(zg::Signal::Clear);
    WS1.setValue(zg::Signal::Clear);
}

void Component__MemoryMappedGenericWatchdog::refresh()
{
    clearWatchdogSignals();
    wcv_ = cntvalueb.getCounterValue() + wor_;
    cntvalueb.requestSignalUpdate(wcv_);
}

void Component__MemoryMappedGenericWatchdog::abortMessage()
{
    if (diagnostics != 0)
        message(host_blocks::msg::kWatchdogAbort, kSeverityWarning);
}

template <class Transaction>
bool Component__MemoryMappedGenericWatchdog::ignored(Transaction const& access) const
{
    return secure_ && host_blocks::isNonSecure(access);
}

std::uint32_t Component__MemoryMappedGenericWatchdog::identificationRegister(std::uint64_t word, bool refreshFrame,
                                                                             bool& found) const
{
    using generic_watchdog_detail::kIdentification;
    found = true;
    if (word == 0xFCC)
        return (static_cast<std::uint32_t>(product_id) << 24) | (static_cast<std::uint32_t>(arch_version) << 16) |
               0x43Bu;
    if (word == 0xFD0)
        return kIdentification[0];
    if (word == 0xFE0 && refreshFrame)
        return 0xB0;
    if (word >= 0xFE0 && word <= 0xFFC)
        return kIdentification[1 + (word - 0xFE0) / 4];
    found = false;
    return 0;
}

pv::Tx_Result Component__MemoryMappedGenericWatchdog::controlFrameRead(pv::ReadTransaction access)
{
    namespace msg = host_blocks::msg;
    std::uint64_t const offset = access.address;
    char const* const name = getName().c_str();
    if (diagnostics != 0)
        printMessage(kSeverityWarning, msg::kWatchdogControlReadLog, name, static_cast<unsigned long long>(offset),
                     access.widthLog2);
    if (ignored(access))
        return host_blocks::answerLowBits(access, 0);
    if (access.widthLog2 > 3 || host_blocks::misaligned(offset, access.widthLog2)) {
        abortMessage();
        return pv::Tx_Result(generic_watchdog_detail::kAbort);
    }
    std::uint64_t const word = offset & ~std::uint64_t{3};
    std::uint32_t value = 0;
    bool found = true;
    switch (word) {
    case 0x000:
        value = wcs_;
        break;
    case 0x008:
        value = static_cast<std::uint32_t>(wor_);
        break;
    case 0x00C:
        if (arch_version == 1)
            value = static_cast<std::uint32_t>(wor_ >> 32);
        else
            printMessage(kSeverityWarning, msg::kWatchdogReservedOffset, name, arch_version);
        break;
    case 0x010:
        value = static_cast<std::uint32_t>(wcv_);
        break;
    case 0x014:
        value = static_cast<std::uint32_t>(wcv_ >> 32);
        break;
    default:
        value = identificationRegister(word, false, found);
        if (!found)
            printMessage(kSeverityWarning, msg::kWatchdogControlInvalidRead, name,
                         static_cast<unsigned long long>(word));
        break;
    }
    return host_blocks::answerLowBits(access, value);
}

pv::Tx_Result Component__MemoryMappedGenericWatchdog::controlFrameWrite(pv::WriteTransaction access)
{
    namespace msg = host_blocks::msg;
    std::uint64_t const offset = access.address;
    std::uint64_t const data = host_blocks::writtenData(access);
    auto const low = static_cast<std::uint32_t>(data);
    if (diagnostics != 0)
        printMessage(kSeverityWarning, msg::kWatchdogControlWriteLog, getName().c_str(),
                     static_cast<unsigned long long>(offset), access.widthLog2, static_cast<unsigned long long>(data));
    if (ignored(access))
        return pv::Tx_Result(1);
    if ((access.widthLog2 != 2 && access.widthLog2 != 3) || host_blocks::misaligned(offset, access.widthLog2)) {
        abortMessage();
        return pv::Tx_Result(generic_watchdog_detail::kAbort);
    }
    switch (offset) {
    case 0x000:
        wcs_ = low;
        if ((low & 1u) != 0)
            refresh();
        else
            clearWatchdogSignals();
        break;
    case 0x008:
        wor_ = (wor_ & 0xFFFFFFFF00000000ull) | low;
        refresh();
        break;
    case 0x00C:
        if (arch_version == 1) {
            wor_ = (wor_ & 0xFFFFFFFFull) | (static_cast<std::uint64_t>(low & 0xFFFFu) << 32);
            refresh();
        } else {
            printMessage(kSeverityWarning, msg::kWatchdogReservedOffset, getName().c_str(), arch_version);
        }
        break;
    case 0x010:
        wcv_ = access.widthLog2 == 3 ? data : (wcv_ & 0xFFFFFFFF00000000ull) | low;
        if ((wcs_ & 1u) != 0)
            cntvalueb.requestSignalUpdate(wcv_);
        break;
    case 0x014:
        wcv_ = (wcv_ & 0xFFFFFFFFull) | (static_cast<std::uint64_t>(low) << 32);
        if ((wcs_ & 1u) != 0)
            cntvalueb.requestSignalUpdate(wcv_);
        break;
    default:
        break;
    }
    return pv::Tx_Result(1);
}

pv::Tx_Result Component__MemoryMappedGenericWatchdog::refreshFrameRead(pv::ReadTransaction access)
{
    namespace msg = host_blocks::msg;
    std::uint64_t const offset = access.address;
    char const* const name = getName().c_str();
    if (diagnostics != 0)
        printMessage(kSeverityWarning, msg::kWatchdogRefreshReadLog, name, static_cast<unsigned long long>(offset),
                     access.widthLog2);
    if (ignored(access))
        return host_blocks::answerLowBits(access, 0);
    if (access.widthLog2 > 3 || host_blocks::misaligned(offset, access.widthLog2)) {
        abortMessage();
        return pv::Tx_Result(generic_watchdog_detail::kAbort);
    }
    std::uint64_t const word = offset & ~std::uint64_t{3};
    std::uint32_t value = 0;
    bool found = true;
    if (word != 0x000) {
        value = identificationRegister(word, true, found);
        if (!found)
            printMessage(kSeverityWarning, msg::kWatchdogRefreshInvalidRead, name,
                         static_cast<unsigned long long>(offset));
    }
    return host_blocks::answerLowBits(access, value);
}

pv::Tx_Result Component__MemoryMappedGenericWatchdog::refreshFrameWrite(pv::WriteTransaction access)
{
    namespace msg = host_blocks::msg;
    std::uint64_t const offset = access.address;
    char const* const name = getName().c_str();
    if (diagnostics != 0)
        printMessage(kSeverityWarning, msg::kWatchdogRefreshWriteLog, name, static_cast<unsigned long long>(offset),
                     access.widthLog2, static_cast<unsigned long long>(host_blocks::writtenData(access)));
    if (ignored(access))
        return pv::Tx_Result(1);
    if (access.widthLog2 != 2 || host_blocks::misaligned(offset, 2)) {
        abortMessage();
        return pv::Tx_Result(generic_watchdog_detail::kAbort);
    }
    if (offset == 0x000)
        refresh();
    else
        printMessage(kSeverityWarning, msg::kWatchdogRefreshInvalidWrite, name,
                     static_cast<unsigned long long>(offset));
    return pv::Tx_Result(1);
}

void Component__MemoryMappedGenericWatchdog::signalUpdate()
{
    namespace msg = host_blocks::msg;
    bool const enabled = (wcs_ & 1u) != 0;
    if (diagnostics != 0)
        printMessage(kSeverityWarning, msg::kWatchdogSignalUpdate, getName().c_str(),
                     enabled ? msg::kEnabled : msg::kDisabled);
    // Requests of the counter's other users call back here too.
    if (!enabled || cntvalueb.getCounterValue() < wcv_)
        return;
    if ((wcs_ & 2u) == 0) {
        WS0.setValue(zg::Signal::Set);
        wcs_ |= 2u;
        wcv_ = cntvalueb.getCounterValue() + wor_;
        // The answer may come inside the request, and finds the first stage.
        cntvalueb.requestSignalUpdate(wcv_);
    } else {
        WS1.setValue(zg::Signal::Set);
        wcs_ |= 4u;
    }
}

void Component__MemoryMappedGenericWatchdog::setEnabled(bool enabled)
{
    if (diagnostics != 0)
        printMessage(kSeverityWarning, host_blocks::msg::kWatchdogSetEnabled, getName().c_str(), enabled ? 1 : 0);
}

void Component__MemoryMappedGenericWatchdog::eventUpdate()
{
    namespace msg = host_blocks::msg;
    if (diagnostics != 0)
        printMessage(kSeverityWarning, msg::kWatchdogEventUpdate, getName().c_str(),
                     (wcs_ & 1u) != 0 ? msg::kEnabled : msg::kDisabled);
}

}  // namespace Meridan_NMS
