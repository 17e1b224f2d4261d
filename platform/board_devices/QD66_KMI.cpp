#include "platform/board_devices/QD66_KMI.h"

#include "Framework/scheduler/clocks/ClockDividerFactory.h"
#include "platform/host_blocks/HostBlockSupport.h"

#include <iterator>

namespace qd66_kmi_detail {

using Meridan_NMS::DebugWrite;

constexpr host_blocks::PropertyTable kProperties =
    host_blocks::makeProperties("QD66_KMI", "SystemIP", "Orvan Plenar PS2 Keyboard/Mouse Interface(QD66)", "11.23.25");

constexpr std::uint32_t kControl = 0x000;
constexpr std::uint32_t kStatus = 0x004;
constexpr std::uint32_t kData = 0x008;
constexpr std::uint32_t kClockDivisor = 0x00C;
constexpr std::uint32_t kInterrupts = 0x010;

// clang-format off
Meridan_NMS::GeneratedRegisterRow const kRegisters[] = {
    {kControl,      "KMICR",        "Default", 32, "Control",          0x00, DebugWrite::ReadWrite},
    {kStatus,       "KMISTAT",      "Default", 32, "Status",           0x47, DebugWrite::ReadWrite},
    {kData,         "KMIDATA",      "Default", 32, "Data",             0x00, DebugWrite::ReadWrite},
    {kClockDivisor, "KMICLKDIV",    "Default", 32, "Clock divisor",    0x00, DebugWrite::ReadWrite},
    {kInterrupts,   "KMIIR",        "Default", 32, "Interrupt status", 0x00, DebugWrite::ReadWrite},
    {0xFE0,         "KMIPeriphID0", "Default", 32, "Peripheral id 0",  0x50, DebugWrite::ReadWrite},
    {0xFE4,         "KMIPeriphID1", "Default", 32, "Peripheral id 1",  0x10, DebugWrite::ReadWrite},
    {0xFE8,         "KMIPeriphID2", "Default", 32, "Peripheral id 2",  0x14, DebugWrite::ReadWrite},
    {0xFEC,         "KMIPeriphID3", "Default", 32, "Peripheral id 3",  0x00, DebugWrite::ReadWrite},
    {0xFF0,         "KMIPCellID0",  "Default", 32, "Plenar id 0",      0x0D, DebugWrite::ReadWrite},
    {0xFF4,         "KMIPCellID1",  "Default", 32, "Plenar id 1",      0xF0, DebugWrite::ReadWrite},
    {0xFF8,         "KMIPCellID2",  "Default", 32, "Plenar id 2",      0x05, DebugWrite::ReadWrite},
    {0xFFC,         "KMIPCellID3",  "Default", 32, "Plenar id 3",      0xB1, DebugWrite::ReadWrite},
};
// clang-format on

Meridan_NMS::CompositionChildRow const kChildren[] = {
    {"busslave", &host_blocks::makeBusSlaveFactory, &host_blocks::makeSlaveSizeFilter, nullptr,
     host_blocks::kWindowSize},
    {"clk_divider", &Meridan_NMS::makeFactory<zg::ClockDividerFactory>, nullptr, nullptr, nullptr},
};

constexpr std::uint32_t kAbort = 2;

/// 8-, 16- and 32-bit accesses, each at a multiple of its width; writes
/// must also be word aligned (writeAccess refuses the rest). Every other
/// access aborts without a report.
Meridan_NMS::RegisterDevicePolicy const kPolicy = {
    {(1u << 0) | (1u << 1) | (1u << 2), true}, {(1u << 0) | (1u << 1) | (1u << 2), true}, pv::Tx_Result(kAbort), false};

// Control bits.
constexpr std::uint8_t kForceClockLow = 0x01;
constexpr std::uint8_t kForceDataLow = 0x02;
constexpr std::uint8_t kTransmitInterruptEnable = 0x08;
constexpr std::uint8_t kReceiveInterruptEnable = 0x10;

// Status bits kept between reads.
constexpr std::uint8_t kReceiveFull = 0x10;
constexpr std::uint8_t kTransmitBusy = 0x20;
constexpr std::uint8_t kTransmitEmpty = 0x40;

// Raw interrupt bits and the mask's.
constexpr std::uint8_t kReceiveInterrupt = 0x01;
constexpr std::uint8_t kTransmitInterrupt = 0x02;

/// 1 when `byte` holds an even number of 1 bits: the odd-parity bit.
std::uint8_t oddParityBit(std::uint8_t byte)
{
    return static_cast<std::uint8_t>((__builtin_popcount(byte) & 1) == 0 ? 1 : 0);
}

/// The line state a control byte offers: data forced low requests to send,
/// clock forced low inhibits; with neither, a waiting byte requests to send
/// and an unread received byte inhibits.
ps2clockdata_state lineState(std::uint8_t control, std::uint8_t status)
{
    bool const clockLow = (control & kForceClockLow) != 0;
    if ((control & kForceDataLow) != 0 || (!clockLow && (status & kTransmitEmpty) == 0))
        return ps2_host_request;
    return clockLow || (status & kReceiveFull) != 0 ? ps2_clock_inhibit : ps2_idle;
}

}  // namespace qd66_kmi_detail

namespace Meridan_NMS {

GeneratedRegisterTable const Component__QD66_KMI::kRegisterTable = {qd66_kmi_detail::kRegisters,
                                                                    std::size(qd66_kmi_detail::kRegisters)};

GeneratedTypeDescription const Component__QD66_KMI::kType = {
    ComponentType::QD66_KMI,
    "11.23.25",
    "Orvan Plenar PS2 Keyboard/Mouse Interface(QD66)",
    "SystemIP",
    qd66_kmi_detail::kProperties.entries,
    nullptr,
    0,
    qd66_kmi_detail::kChildren,
    std::size(qd66_kmi_detail::kChildren),
    &generatedRegisterTable<Component__QD66_KMI>,
};

Component__QD66_KMI::Component__QD66_KMI(std::string const& instancePath, zg::SimulationContext* context,
                                         zg::Params const& params)
    : FennickComponent(instancePath.c_str(), context, params, kType.properties),
      children_(*this, qd66_kmi_detail::kChildren), device_(*this, qd66_kmi_detail::kPolicy, kNoDiagnostics)
{
    MTDomainSettings domains;
    parseMTDomains(domains);

    controlPort().configure.bindMember<&Component__QD66_KMI::configure>(this);
    controlPort().init.bindMember<&Component__QD66_KMI::init>(this);
    controlPort().reset.bindMember<&Component__QD66_KMI::reset>(this);
    children_.bindLifecycle();
    ps2device.getData.bindMember<&Component__QD66_KMI::getData>(this);
    ps2device.putData.bindMember<&Component__QD66_KMI::putData>(this);

    publishPorts(*this, {{"wendra", &wendra}, {"intr", &intr}, {"clock", &clock}, {"ps2device", &ps2device}});
    host_blocks::connectFrameSlave(children_, 0, wendra, device_.port);
    zg::ComponentBase* divider = children_.child(1);
    zg::Port::connectToWithResult(&clock, divider->getPort("clk_in"));
    zg::Port::connectToWithResult(&rate_, divider->getPort("rate"));
    bindGeneratedBehaviours(this);
}

Component__QD66_KMI::~Component__QD66_KMI() = default;

void Component__QD66_KMI::configure(zg::Params const& params)
{
    children_.configure(params);
    configureGeneratedView(this, kType);
}

void Component__QD66_KMI::init()
{
    children_.init();
    status_ = 0;
    divisor_ = 0;
    interruptLevel_ = 0;
}

void Component__QD66_KMI::reset(int level)
{
    children_.reset(level);
    status_ = qd66_kmi_detail::kTransmitEmpty;
    received_ = 0;
    transmit_ = 0;
    rawInterrupts_ = qd66_kmi_detail::kTransmitInterrupt;
    divisor_ = 0;
    interruptMask_ = 0;
    writeControl(0);
    setDividerRate(1);
}

void Component__QD66_KMI::offer(ps2clockdata_state state)
{
    if (ps2device.setClockData.reachesImplementation())
        ps2device.setClockData(state);
}

void Component__QD66_KMI::setDividerRate(std::uint32_t divisor)
{
    if (rate_.set.reachesImplementation())
        rate_.set(1, divisor);
}

void Component__QD66_KMI::updateInterrupt()
{
    std::uint8_t const level = (interruptMask_ & rawInterrupts_) != 0 ? 1 : 0;
    if (level == interruptLevel_)
        return;
    interruptLevel_ = level;
    host_blocks::drive(intr, level != 0 ? zg::Signal::Set : zg::Signal::Clear);
}

void Component__QD66_KMI::writeControl(std::uint8_t value)
{
    using namespace qd66_kmi_detail;
    control_ = value;
    offer(lineState(value, status_));
    interruptMask_ = static_cast<std::uint8_t>(((value & kTransmitInterruptEnable) != 0 ? kTransmitInterrupt : 0) |
                                               ((value & kReceiveInterruptEnable) != 0 ? kReceiveInterrupt : 0));
    updateInterrupt();
}

std::uint32_t Component__QD66_KMI::readRegister(std::uint32_t offset)
{
    using namespace qd66_kmi_detail;
    switch (offset) {
    case kControl:
        return control_;
    case kStatus: {
        std::uint8_t const lines =
            static_cast<std::uint8_t>(((control_ & kForceDataLow) == 0 ? 0x01 : 0) |
                                      ((control_ & kForceClockLow) == 0 ? 0x02 : 0) | (oddParityBit(received_) << 2));
        status_ = static_cast<std::uint8_t>((status_ & 0xF8) | lines);
        return status_;
    }
    case kData:
        if ((status_ & kReceiveFull) != 0) {
            rawInterrupts_ &= static_cast<std::uint8_t>(~kReceiveInterrupt);
            status_ &= static_cast<std::uint8_t>(~kReceiveFull);
            updateInterrupt();
            offer(ps2_idle);
        }
        return received_;
    case kClockDivisor:
        setDividerRate(divisor_ + 1u);
        return divisor_;
    case kInterrupts:
        return interruptMask_ & rawInterrupts_;
    default: {
        GeneratedRegisterRow const* row = offset >= 0xFE0 ? kRegisterTable.find(offset) : nullptr;
        return row != nullptr ? row->resetValue : 0;
    }
    }
}

std::uint32_t Component__QD66_KMI::debugReadRegister(std::uint32_t offset)
{
    return offset == qd66_kmi_detail::kData ? received_ : readRegister(offset);
}

void Component__QD66_KMI::writeRegister(std::uint32_t offset, std::uint32_t value)
{
    using namespace qd66_kmi_detail;
    switch (offset) {
    case kControl:
        writeControl(static_cast<std::uint8_t>(value));
        break;
    case kData:
        rawInterrupts_ &= static_cast<std::uint8_t>(~kTransmitInterrupt);
        transmit_ = static_cast<std::uint8_t>(value);
        status_ = static_cast<std::uint8_t>((status_ & ~kTransmitEmpty) | kTransmitBusy);
        updateInterrupt();
        offer(ps2_host_request);
        break;
    case kClockDivisor:
        divisor_ = static_cast<std::uint8_t>(value & 0xFu);
        break;
    default:
        break;
    }
}

std::uint8_t Component__QD66_KMI::getData()
{
    using namespace qd66_kmi_detail;
    if ((status_ & kTransmitBusy) != 0) {
        rawInterrupts_ |= kTransmitInterrupt;
        status_ = static_cast<std::uint8_t>((status_ & ~kTransmitBusy) | kTransmitEmpty);
        updateInterrupt();
    }
    offer(ps2_idle);
    return transmit_;
}

void Component__QD66_KMI::putData(std::uint8_t byte)
{
    using namespace qd66_kmi_detail;
    if ((status_ & kReceiveFull) == 0) {
        rawInterrupts_ |= kReceiveInterrupt;
        status_ |= kReceiveFull;
        received_ = byte;
        updateInterrupt();
    }
    offer(ps2_clock_inhibit);
}

pv::Tx_Result Component__QD66_KMI::readAccess(std::uint64_t offset, std::uint32_t /*widthLog2*/, std::uint64_t& value,
                                              bool /*debug*/)
{
    value = readRegister(static_cast<std::uint32_t>(offset & ~std::uint64_t{3}));
    return pv::Tx_Result(1);
}

pv::Tx_Result Component__QD66_KMI::writeAccess(std::uint64_t offset, std::uint32_t value,
                                               pv::WriteTransaction const& /*access*/, bool /*debug*/)
{
    if (offset % 4 != 0)
        return pv::Tx_Result(qd66_kmi_detail::kAbort);
    writeRegister(static_cast<std::uint32_t>(offset), value);
    return pv::Tx_Result(1);
}

}  // namespace Meridan_NMS
