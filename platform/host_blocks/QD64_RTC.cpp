#include "platform/host_blocks/QD64_RTC.h"

#include "Framework/scheduler/components/ClockTimerThread.h"
#include "Framework/zg/support/OSProcess.h"
#include "platform/host_blocks/HostBlockSupport.h"

namespace rtc_detail {

using Meridan_NMS::DebugWrite;

constexpr host_blocks::PropertyTable kProperties = host_blocks::makeProperties(
    "QD64_RTC", "SystemIP", "Orvan Plenar Real Time Clock(QD64)", "11.23.25", "", "rel", "r1p3");

// clang-format off
Meridan_NMS::GeneratedRegisterRow const kRegisters[] = {
    {0x000, "RTCDR",   "Default", 32, "Data Register",           0, DebugWrite::ReadWrite},
    {0x004, "RTCMR",   "Default", 32, "Match Register",          0, DebugWrite::ReadWrite},
    {0x008, "RTCLR",   "Default", 32, "Load Register",           0, DebugWrite::ReadWrite},
    {0x00C, "RTCCR",   "Default", 32, "Control Register",        0, DebugWrite::ReadWrite},
    {0x010, "RTCIMSC", "Default", 32, "Interrupt Mask",          0, DebugWrite::ReadWrite},
    {0x014, "RTCRIS",  "Default", 32, "Raw interrupt status",    0, DebugWrite::ReadWrite},
    {0x018, "RTCMIS",  "Default", 32, "Masked interrupt status", 0, DebugWrite::ReadWrite},
};
// clang-format on

/// Identification words at 0xFE0 to 0xFFC.
constexpr std::uint32_t kIdentification[8] = {0x31, 0x10, 0x04, 0x00, 0x0D, 0xF0, 0x05, 0xB1};

Meridan_NMS::CompositionChildRow const kChildren[] = {
    {"busslave", &host_blocks::makeBusSlaveFactory, &host_blocks::makeSlaveSizeFilter, nullptr,
     host_blocks::kWindowSize},
    {"timer", &Meridan_NMS::makeFactory<Meridan_NMS::ClockTimerThread_ComponentFactoryClass>, nullptr, nullptr,
     nullptr},
};

constexpr std::uint32_t kAbort = 2;

/// 8-, 16- and 32-bit reads and 32-bit writes, each at a multiple of its
/// width; every other access aborts without a report.
Meridan_NMS::RegisterDevicePolicy const kPolicy = {
    {(1u << 0) | (1u << 1) | (1u << 2), true}, {1u << 2, true}, pv::Tx_Result(kAbort), false};

/// Seconds from 1 January 1601 to 1 January 1970.
constexpr std::uint64_t kEpochDifference = 11644473600ull;

}  // namespace rtc_detail

namespace Meridan_NMS {

GeneratedParameterRow const kQD64RTCParameters[] = {
    {0x100000ABu, "RTCDR_reset_value", "Reset value for RTCDR", INT64_MIN, INT64_MAX, 0, "0", false,
     &generatedParameterField<&Component__QD64_RTC::RTCDR_reset_value>},
    {0x100000ACu, "RTCDR_use_current_time",
     "Use current Unix/POSIX time for reset value for RTCDR. If true RTCDR_reset_value is ignored", 0, 1, 1, "1", false,
     &generatedParameterField<&Component__QD64_RTC::RTCDR_use_current_time>},
};

GeneratedRegisterTable const Component__QD64_RTC::kRegisterTable = {
    rtc_detail::kRegisters, sizeof rtc_detail::kRegisters / sizeof rtc_detail::kRegisters[0]};

GeneratedTypeDescription const Component__QD64_RTC::kType = {
    ComponentType::QD64_RTC,
    "11.23.25",
    "Orvan Plenar Real Time Clock(QD64)",
    "SystemIP",
    rtc_detail::kProperties.entries,
    kQD64RTCParameters,
    sizeof kQD64RTCParameters / sizeof kQD64RTCParameters[0],
    rtc_detail::kChildren,
    sizeof rtc_detail::kChildren / sizeof rtc_detail::kChildren[0],
    &generatedRegisterTable<Component__QD64_RTC>,
};

Component__QD64_RTC::Component__QD64_RTC(std::string const& instancePath, zg::SimulationContext* context,
                                         zg::Params const& params)
    : FennickComponent(instancePath.c_str(), context, params, kType.properties),
      children_(*this, rtc_detail::kChildren), device_(*this, rtc_detail::kPolicy, kNoDiagnostics)
{
    MTDomainSettings domains;
    parseMTDomains(domains);

    controlPort().configure.bindMember<&Component__QD64_RTC::configure>(this);
    controlPort().init.bindMember<&Component__QD64_RTC::init>(this);
    controlPort().reset.bindMember<&Component__QD64_RTC::reset>(this);
    children_.bindLifecycle();
    timerCallback_.signal.bindMember<&Component__QD64_RTC::tick>(this);

    publishPorts(*this, {{"intr", &intr}, {"clock", &clock}, {"wendra", &wendra}});
    host_blocks::connectClockTimer(children_.child(1), clock, timerCallback_, timerControl_);
    host_blocks::connectFrameSlave(children_, 0, wendra, device_.port);
    bindGeneratedBehaviours(this);
}

Component__QD64_RTC::~Component__QD64_RTC() = default;

std::uint64_t Component__QD64_RTC::systemTime()
{
    std::uint64_t microseconds = 0;
    os_get_system_time_us(&microseconds);
    return microseconds;
}

void Component__QD64_RTC::configure(zg::Params const& params)
{
    children_.configure(params);
    configureGeneratedView(this, kType);
}

void Component__QD64_RTC::init()
{
    children_.init();
    resetState();
}

void Component__QD64_RTC::reset(int level)
{
    children_.reset(level);
    resetState();
    timerControl_.cancel();
    rtcmis_ = rtcris_ & rtcimsc_;
    driveInterrupt(false);
}

void Component__QD64_RTC::resetState()
{
    if (RTCDR_use_current_time)
        counter_ = static_cast<std::uint32_t>(hostTime() / 1000000u - rtc_detail::kEpochDifference);
    else
        counter_ = RTCDR_reset_value;
    rtcmr_ = 0;
    rtclr_ = 0;
    rtccr_ = 0;
    rtcimsc_ = 0;
    rtcris_ = 0;
    rtcmis_ = 0;
}

void Component__QD64_RTC::driveInterrupt(bool set)
{
    host_blocks::drive(intr, set ? zg::Signal::Set : zg::Signal::Clear);
}

void Component__QD64_RTC::updateInterrupt()
{
    rtcmis_ = rtcris_ & rtcimsc_;
    driveInterrupt(rtcmis_ != 0);
}

std::uint32_t Component__QD64_RTC::tick()
{
    ++counter_;
    if (counter_ == rtcmr_) {
        rtcris_ = 1;
        updateInterrupt();
    }
    return 1;
}

std::uint32_t Component__QD64_RTC::readRegister(std::uint32_t offset) const
{
    switch (offset) {
    case 0x000:
        return counter_;
    case 0x004:
        return rtcmr_;
    case 0x008:
        return rtclr_;
    case 0x00C:
        return rtccr_;
    case 0x010:
        return rtcimsc_;
    case 0x014:
        return rtcris_;
    case 0x018:
        return rtcmis_;
    default:
        if (offset >= 0xFE0 && offset <= 0xFFC && offset % 4 == 0)
            return rtc_detail::kIdentification[(offset - 0xFE0) / 4];
        return 0;
    }
}

void Component__QD64_RTC::writeRegister(std::uint32_t offset, std::uint32_t value)
{
    switch (offset) {
    case 0x004:
        rtcmr_ = value;
        break;
    case 0x008:
        rtclr_ = value;
        counter_ = value;
        break;
    case 0x00C:
        // Only a reset stops the counter again.
        if ((value & 1u) != 0 && rtccr_ != 1) {
            rtccr_ = 1;
            timerControl_.set(1);
        }
        break;
    case 0x010:
        rtcimsc_ = value & 1u;
        updateInterrupt();
        break;
    case 0x01C:
        if ((value & 1u) != 0) {
            rtcris_ = 0;
            rtcmis_ = 0;
            driveInterrupt(false);
        }
        break;
    default:
        break;
    }
}

pv::Tx_Result Component__QD64_RTC::readAccess(std::uint64_t offset, std::uint32_t /*widthLog2*/, std::uint64_t& value,
                                              bool /*debug*/)
{
    value = readRegister(static_cast<std::uint32_t>(offset & ~std::uint64_t{3}));
    return pv::Tx_Result(1);
}

pv::Tx_Result Component__QD64_RTC::writeAccess(std::uint64_t offset, std::uint32_t value,
                                               pv::WriteTransaction const& /*access*/, bool /*debug*/)
{
    writeRegister(static_cast<std::uint32_t>(offset), value);
    return pv::Tx_Result(1);
}

}  // namespace Meridan_NMS
