/*
 * Supplies the child tables, port wiring and access helpers that register blocks build on. A block
 * makes its children from kRegisterWindowChildren and hands them to connectRegisterWindow; an
 * access then travels from the block's bus port through the decoder to the slave, which passes it
 * on to the block's device port. The block's handlers can decode written bytes with writtenData
 * and fill reads with answerLowBits. The helpers keep no state between calls, and the tables are
 * constant.
 */
#include "platform/host_blocks/HostBlockSupport.h"

#include "Framework/components/ParameterFilter.h"
#include "Framework/components/generated/GeneratedComponent.h"
#include "Framework/components/ports/GeneratedPorts.h"
#include "Framework/pv/memory/BusSlaveFactory.h"
#include "Framework/pv/routing/BusDecoderFactory.h"
#include "platform/host_blocks/Messages.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace host_blocks {

namespace host_block_support_detail {

/// What a register block shows of its bus slave's parameters: "size", which
/// the block sets itself, hidden.
class WendraSlaveSizeFilter final : public ParameterFilter
{
public:
    WendraSlaveSizeFilter()
    {
        findOrAddOverride(overrides, "size") =
            vexal::VOKAParameterInfo_t(0x90000001u, "size", vexal::VOKA_PARAM_INT,
                                       "Addressable range of device (0 means 2^64)", 0, 0, -1, 0x1000, "0x1000");
    }
};

}  // namespace host_block_support_detail

ParameterFilter* makeSlaveSizeFilter()
{
    return new host_block_support_detail::WendraSlaveSizeFilter;
}

// The value is text, and the pair of nulls ends the list because no count travels with it. 4096
// bytes match the range 0x000 to 0xFFF that connectRegisterWindow maps, so change both together.
Meridan_NMS::ForcedParameter const kWindowSize[2] = {{"size", "4096"}, {nullptr, nullptr}};

zg::ComponentFactory* makeBusDecoderFactory()
{
    return pv::BusDecoderFactory::create();
}

zg::ComponentFactory* makeBusSlaveFactory()
{
    return pv::BusSlaveFactory::create();
}

// connectRegisterWindow finds these children by position, the decoder as 0 and the slave as 1, so
// the row order must stay.
Meridan_NMS::CompositionChildRow const kRegisterWindowChildren[2] = {
    {"busdecoder", &makeBusDecoderFactory, nullptr, nullptr, nullptr},
    {"wendraslave", &makeBusSlaveFactory, &makeSlaveSizeFilter, nullptr, kWindowSize},
};

void connectFrameSlave(Meridan_NMS::CompositionChildren& children, std::size_t index, zg::Port& bus, zg::Port& device)
{
    zg::ComponentBase* slave = children.child(index);
    zg::Port::connectToWithResult(&bus, slave->getPort("wendra_s"));
    zg::Port::connectToWithResult(slave->getPort("device"), &device);
}

// The callback join points the opposite way to the other two: the timer calls out through it,
// while the composition calls in through `control`.
void connectClockTimer(zg::ComponentBase* timer, zg::Port& clock, zg::Port& callback, zg::Port& control)
{
    zg::Port::connectToWithResult(&clock, timer->getPort("clk_in"));
    zg::Port::connectToWithResult(timer->getPort("timer_callback"), &callback);
    zg::Port::connectToWithResult(&control, timer->getPort("timer_control"));
}

pv::Tx_Result answerLowBits(pv::ReadTransaction const& access, std::uint64_t value)
{
    // setReturnData32 takes a whole word, so the value moves to the byte lane being addressed. A
    // one-byte read of 0xA2 at an address ending in binary 10 passes 0xA2 << 16, which is
    // 0x00A20000.
    if (access.widthLog2 <= 2)
        return access.setReturnData32(static_cast<std::uint32_t>(value) << (8 * (access.address & 3)));
    if (access.data != nullptr) {
        if (access.widthLog2 == 3) {
            for (unsigned i = 0; i < 8; ++i)
                access.data[i] = static_cast<std::uint8_t>(value >> (8 * i));
        } else if (access.widthLog2 <= 6) {
            std::memset(access.data, 0, accessBytes(access.widthLog2));
        }
    }
    // A read without a buffer, or wider than 64 bytes, stores nothing and still completes with 1.
    return pv::Tx_Result(1);
}

std::uint64_t writtenData(pv::WriteTransaction const& access)
{
    std::uint64_t value = 0;
    // Counts at most 8 bytes, so the shift stays below 64. Two bytes 0x34, 0x12 give 0x1234; a
    // write without data gives 0.
    std::uint32_t const bytes = access.widthLog2 >= 3 ? 8 : accessBytes(access.widthLog2);
    for (std::uint32_t i = 0; access.data != nullptr && i < bytes; ++i)
        value |= static_cast<std::uint64_t>(access.data[i]) << (8 * i);
    return value;
}

char const* stateName(zg::Signal::State state)
{
    return state == zg::Signal::Set ? msg::kStateSet : msg::kStateClear;
}

void trace(char const* format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    std::vprintf(format, arguments);
    va_end(arguments);
    std::fflush(stdout);
}

void resetChildrenTraced(Meridan_NMS::CompositionChildren& children, int level, FennickComponent* traced)
{
    std::string const path = traced != nullptr ? zg::instancePathBelowRoot(traced) : std::string();
    if (traced != nullptr) {
        trace(msg::kResetEnter, path.c_str());
        trace(msg::kResetAboutToResetChildren, path.c_str());
    }
    for (std::size_t i = 0; i < children.size(); ++i)
        if (!children.port(i).reset.isUnbound())
            children.port(i).reset(level);
    if (traced != nullptr)
        trace(msg::kResetLeave, path.c_str());
}

void mapDecoderRange(zg::Port& rangePort, std::uint64_t base, std::uint64_t top, std::uint64_t targetBase,
                     std::uint64_t targetTop, zg::Port& target)
{
    Meridan_NMS::Builtin__AddressablePortProtocol_63 control;
    control.setName("tmp_addressmap_control");
    zg::Port::connectToWithResult(&control, &rangePort);
    zg::Port::connectToWithResult(control.mapRange(base, top, targetBase, targetTop), &target);
    // Only the temporary control port is released, before it goes out of scope. The port that
    // mapRange returned stays joined to `target` and carries the range.
    control.disconnectFrom(&rangePort);
}

void connectRegisterWindow(Meridan_NMS::CompositionChildren& children, zg::Port& bus, zg::Port& device)
{
    zg::ComponentBase* decoder = children.child(0);
    zg::ComponentBase* slave = children.child(1);
    zg::Port::connectToWithResult(&bus, decoder->getPort("wendra_s"));
    mapDecoderRange(*decoder->getPort("wendra_m_range"), 0x000, 0xFFF, 0x000, 0xFFF, *slave->getPort("wendra_s"));
    zg::Port::connectToWithResult(slave->getPort("device"), &device);
}

}  // namespace host_blocks
