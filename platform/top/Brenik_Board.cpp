#include "platform/top/Brenik_Board.h"

#include "Framework/pv/mapper/RemapRequest.h"
#include "Framework/pv/mapper/WendraMapperFactory.h"
#include "Framework/scheduler/clocks/ClockDividerFactory.h"
#include "Framework/scheduler/clocks/MasterClock.h"
#include "Framework/scheduler/clocks/SchedulerComponentFactory0.h"
#include "Framework/zg/objects/ComponentBase.h"
#include "models/flash_loader/FlashLoaderComponentFactory.h"
#include "models/hostbridge/HostBridgeComponentFactory.h"
#include "models/smsc/SMSC.h"
#include "models/virtio/VirtioNet.h"
#include "platform/board_devices/IntelStrataFlashJ3.h"
#include "platform/board_devices/MMC.h"
#include "platform/board_devices/PS2Keyboard.h"
#include "platform/board_devices/QD66_KMI.h"
#include "platform/board_devices/QD68_MCI.h"
#include "platform/board_devices/QD70_Watchdog.h"
#include "platform/board_devices/RAMDevice.h"
#include "platform/host_blocks/HostBlockSupport.h"
#include "platform/top/Messages.h"

#include <iterator>
#include <limits>

namespace brenik_board_detail {

using Board = Meridan_NMS::Component__Brenik_Board;
using Meridan_NMS::ForcedParameter;

constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

constexpr host_blocks::PropertyTable kProperties = host_blocks::makeProperties(
    "Brenik_Board", "System", "Components available on board for Meridan model", "unreleased");

// The memories at the largest sizes the board's parameters allow (the
// mappers narrow them), the flashes answering status reads, and the
// dividers' ratios from the 1 Hz master clock.
ForcedParameter const kFlash0Forced[] = {{"size", "67108864"}, {"enable_read_status_logic", "1"}, {nullptr, nullptr}};
ForcedParameter const kSeFlashForced[] = {{"size", "8388608"}, {"enable_read_status_logic", "1"}, {nullptr, nullptr}};
ForcedParameter const kSramForced[] = {{"size", "33554432"}, {nullptr, nullptr}};
ForcedParameter const kDramForced[] = {{"size", "2147483648"}, {nullptr, nullptr}};
ForcedParameter const kClock32kForced[] = {{"mul", "32768"}, {nullptr, nullptr}};
ForcedParameter const kClock1MHzForced[] = {{"mul", "1000000"}, {nullptr, nullptr}};
ForcedParameter const kClock32MHzForced[] = {{"mul", "32000000"}, {nullptr, nullptr}};
ForcedParameter const kClock100HzForced[] = {{"mul", "100"}, {nullptr, nullptr}};
ForcedParameter const kClock50HzForced[] = {{"mul", "50"}, {nullptr, nullptr}};
ForcedParameter const kClock24MHzForced[] = {{"mul", "24000000"}, {nullptr, nullptr}};
ForcedParameter const kClockRefForced[] = {{"div", "1"}, {nullptr, nullptr}};

/// clockRef runs at the board's (clamped) reference frequency.
void computeReferenceRate(FennickComponent const& component, zg::Params& params)
{
    zg::Params::Entry(params, "mul").setUint(static_cast<Board const&>(component).ref_clk_frequency);
}

template <class Filter>
ParameterFilter* filter()
{
    return new Filter;
}

zg::ComponentFactory* makeMapperFactory()
{
    return pv::WendraMapperFactory::create();
}
zg::ComponentFactory* makeFlashLoaderFactory()
{
    return new FlashLoaderComponentFactory;
}
zg::ComponentFactory* makeSmscFactory()
{
    return new SMSC_Factory;
}
zg::ComponentFactory* makeHostBridgeFactory()
{
    return HostBridgeComponentFactory::create();
}
zg::ComponentFactory* makeVirtioNetFactory()
{
    return virtio_v1::VirtioNetFactory<virtio_v1::VirtioMMIO>::create();
}

using namespace Meridan_NMS;
using DividerFactory = zg::ClockDividerFactory;

CompositionChildRow const kChildren[Board::kChildCount] = {
    {"busdecoder", &host_blocks::makeBusDecoderFactory, nullptr, nullptr, nullptr},
    {"flash0", &IntelStrataFlashJ3_ComponentFactoryClass::create,
     &filter<ParameterFilter_flash0_of_IntelStrataFlashJ3_to_Brenik_Board>, nullptr, kFlash0Forced},
    {"flashloader0", &makeFlashLoaderFactory, nullptr, nullptr, nullptr},
    {"flash0_busmapper", &makeMapperFactory, nullptr, nullptr, nullptr},
    {"se_flash", &IntelStrataFlashJ3_ComponentFactoryClass::create,
     &filter<ParameterFilter_se_flash_of_IntelStrataFlashJ3_to_Brenik_Board>, nullptr, kSeFlashForced},
    {"se_flashloader", &makeFlashLoaderFactory, nullptr, nullptr, nullptr},
    {"se_flash_busmapper", &makeMapperFactory, nullptr, nullptr, nullptr},
    {"sram", &RAMDevice_ComponentFactoryClass::create, &filter<ParameterFilter_sram_of_RAMDevice_to_Brenik_Board>,
     nullptr, kSramForced},
    {"sram_busmapper", &makeMapperFactory, nullptr, nullptr, nullptr},
    {"dram", &RAMDevice_ComponentFactoryClass::create, &filter<ParameterFilter_dram_of_RAMDevice_to_Brenik_Board>,
     nullptr, kDramForced},
    {"clock", &makeFactory<zg::SchedulerComponentFactory0<zg::MasterClock>>, nullptr, nullptr, nullptr},
    {"clock32k", &makeFactory<DividerFactory>, &filter<ParameterFilter_clock32k_of_ClockDivider_to_Brenik_Board>,
     nullptr, kClock32kForced},
    {"clock1MHz", &makeFactory<DividerFactory>, &filter<ParameterFilter_clock1MHz_of_ClockDivider_to_Brenik_Board>,
     nullptr, kClock1MHzForced},
    {"clock32MHz", &makeFactory<DividerFactory>, &filter<ParameterFilter_clock32MHz_of_ClockDivider_to_Brenik_Board>,
     nullptr, kClock32MHzForced},
    {"clock100Hz", &makeFactory<DividerFactory>, &filter<ParameterFilter_clock100Hz_of_ClockDivider_to_Brenik_Board>,
     nullptr, kClock100HzForced},
    {"clock50Hz", &makeFactory<DividerFactory>, &filter<ParameterFilter_clock50Hz_of_ClockDivider_to_Brenik_Board>,
     nullptr, kClock50HzForced},
    {"clock24MHz", &makeFactory<DividerFactory>, &filter<ParameterFilter_clock24MHz_of_ClockDivider_to_Brenik_Board>,
     nullptr, kClock24MHzForced},
    {"clockRef", &makeFactory<DividerFactory>, &filter<ParameterFilter_clockRef_of_ClockDivider_to_Brenik_Board>,
     nullptr, kClockRefForced, &computeReferenceRate},
    {"qd70_watchdog", &QD70_Watchdog_ComponentFactoryClass::create, nullptr, nullptr, nullptr},
    {"ps2keyboard", &PS2Keyboard_ComponentFactoryClass::create, nullptr, nullptr, nullptr},
    {"qd66_kmi0", &QD66_KMI_ComponentFactoryClass::create, nullptr, nullptr, nullptr},
    {"msd_config", &QD68_MCI_ComponentFactoryClass::create, nullptr, nullptr, nullptr},
    {"msd_mmc", &MMC_ComponentFactoryClass::create, nullptr, nullptr, nullptr},
    {"msd_config_2", &QD68_MCI_ComponentFactoryClass::create, nullptr, nullptr, nullptr},
    {"msd_mmc_2", &MMC_ComponentFactoryClass::create, nullptr, nullptr, nullptr},
    {"smsc_91c111", &makeSmscFactory, nullptr, nullptr, nullptr},
    {"hostbridge", &makeHostBridgeFactory, nullptr, nullptr, nullptr},
    {"virtio_net", &makeVirtioNetFactory, nullptr, nullptr, nullptr},
};

constexpr char const kDivMulDescription[] =
    "Clock Rate Multiplier. This parameter is not exposed via VOKA and can only be set in Quenta";
constexpr char const kDivDivDescription[] =
    "Clock Rate Divider. This parameter is not exposed via VOKA and can only be set in Quenta";

/// One range of the board's decoder: [first, last] onto [target first,
/// target last] of the destination port.
struct DecoderRange
{
    std::uint64_t first;
    std::uint64_t last;
    std::uint64_t targetFirst;
    std::uint64_t targetLast;
};

constexpr DecoderRange kRanges[] = {
    {0x08000000, 0x0BFFFFFF, 0x0000000, 0x3FFFFFF}, {0x60010000, 0x6080FFFF, 0x000000, 0x7FFFFF},
    {0x02000000, 0x03FFFFFF, 0x0000000, 0x1FFFFFF}, {0x80000000, 0xFFFFFFFF, 0x00000000, 0x7FFFFFFF},
    {0x40100000, 0x401FFFFF, 0x00000, 0xFFFFF},     {0x40400000, 0x404FFFFF, 0x00000, 0xFFFFF},
    {0x40300000, 0x4030FFFF, 0x0000, 0xFFFF},       {0x50000000, 0x500FFFFF, 0x00000, 0xFFFFF},
};

/// The board itself as an end of a wire.
constexpr std::size_t kBoard = Board::kChildCount;

/// One step of the wiring, in the order the board makes them: a connection
/// from a port of `from` to a port of `to`, or, with a range, the decoder's
/// output for that range joined to `to`'s port.
struct Wire
{
    std::size_t from;
    char const* fromPort;
    std::size_t to;
    char const* toPort;
    DecoderRange const* range = nullptr;
};

Wire const kWires[] = {
    {Board::kClock, "clk_out", kBoard, "master_clock"},
    {Board::kClock, "clk_out", Board::kClock32k, "clk_in"},
    {Board::kClock, "clk_out", Board::kClock1MHz, "clk_in"},
    {Board::kClock, "clk_out", Board::kClock32MHz, "clk_in"},
    {Board::kClock, "clk_out", Board::kClock100Hz, "clk_in"},
    {Board::kClock, "clk_out", Board::kClock50Hz, "clk_in"},
    {Board::kClock, "clk_out", Board::kClockRef, "clk_in"},
    {Board::kClock, "clk_out", Board::kClock24MHz, "clk_in"},
    {Board::kClock32k, "clk_out", kBoard, "S32KCLK"},
    {Board::kClockRef, "clk_out", kBoard, "REFCLK"},
    {Board::kClock50Hz, "clk_out", kBoard, "clk50Hz"},
    {Board::kClock1MHz, "clk_out", Board::kQd70Watchdog, "clk_in"},
    {Board::kClock24MHz, "clk_out", Board::kMsdMmc, "clk_in"},
    {Board::kClock24MHz, "clk_out", Board::kMsdMmc2, "clk_in"},
    {Board::kQd70Watchdog, "reset_out", kBoard, "watchdog_reset_out"},
    {kBoard, "reset_in", Board::kQd70Watchdog, "reset_in"},
    {kBoard, "wendra_s", Board::kBusDecoder, "wendra_s"},
    {Board::kBusDecoder, nullptr, Board::kFlash0BusMapper, "wendra_s", &kRanges[0]},
    {Board::kFlash0BusMapper, "wendra_m[0]", Board::kFlash0, "wendra"},
    {Board::kFlash0BusMapper, "control", kBoard, "xnvm_mapper_control"},
    {Board::kFlashLoader0, "flash_device0", Board::kFlash0, "flashloader"},
    {Board::kBusDecoder, nullptr, Board::kSeFlashBusMapper, "wendra_s", &kRanges[1]},
    {Board::kSeFlashBusMapper, "wendra_m[0]", Board::kSeFlash, "wendra"},
    {Board::kSeFlashBusMapper, "control", kBoard, "se_flash_mapper_control"},
    {Board::kSeFlashLoader, "flash_device0", Board::kSeFlash, "flashloader"},
    {Board::kBusDecoder, nullptr, Board::kSramBusMapper, "wendra_s", &kRanges[2]},
    {Board::kSramBusMapper, "wendra_m[0]", Board::kSram, "wendra"},
    {Board::kSramBusMapper, "control", kBoard, "cvm_mapper_control"},
    {Board::kBusDecoder, nullptr, Board::kDram, "wendra", &kRanges[3]},
    {Board::kBusDecoder, nullptr, Board::kSmsc91c111, "wendra", &kRanges[4]},
    {Board::kSmsc91c111, "intr", kBoard, "smsc_91c111_intr"},
    {Board::kClock32MHz, "clk_out", Board::kSmsc91c111, "clock"},
    {Board::kSmsc91c111, "eth", Board::kHostBridge, "eth"},
    {Board::kSmsc91c111, "state", Board::kHostBridge, "state"},
    // The virtio device publishes its register window as "wendra_s".
    {Board::kBusDecoder, nullptr, Board::kVirtioNet, "wendra_s", &kRanges[5]},
    {Board::kVirtioNet, "virtio_m", Board::kBusDecoder, "wendra_s"},
    {Board::kVirtioNet, "intr", kBoard, "virtio_net_intr"},
    {Board::kBusDecoder, nullptr, Board::kMsdConfig, "wendra", &kRanges[6]},
    {Board::kMsdConfig, "mmc_m", Board::kMsdMmc, "mmc"},
    {Board::kMsdMmc, "card_present", kBoard, "mmc_present_in"},
    {Board::kMsdConfig, "MCIINTR[0]", kBoard, "mci_intr"},
    {Board::kMsdConfig, "MCIINTR[1]", kBoard, "mci_intr"},
    {Board::kBusDecoder, nullptr, Board::kMsdConfig2, "wendra", &kRanges[7]},
    {Board::kMsdConfig2, "mmc_m", Board::kMsdMmc2, "mmc"},
    {Board::kMsdMmc2, "card_present", kBoard, "mmc_2_present_in"},
    {Board::kMsdConfig2, "MCIINTR[0]", kBoard, "mci_2_intr"},
    {Board::kMsdConfig2, "MCIINTR[1]", kBoard, "mci_2_intr"},
    {Board::kClock32MHz, "clk_out", Board::kPs2Keyboard, "clk_in"},
    {Board::kPs2Keyboard, "ps2", Board::kQd66Kmi0, "ps2device"},
    {kBoard, "keyboard", Board::kPs2Keyboard, "keyboard"},
};

/// The usable part of a window: offsets below size << shift pass on to the
/// memory (output 0), the rest abort.
unsigned windowCheck(pv::RemapRequest const& request, std::uint32_t size, unsigned shift)
{
    return request.address < (static_cast<std::uint64_t>(size) << shift) ? 0u : 0xFFFFFFFFu;
}

/// The secure-enclave flash sizes (KiB) that init accepts.
constexpr std::uint32_t kSeFlashSizes[] = {64, 128, 256, 512, 1024, 2048, 4096, 8192};

}  // namespace brenik_board_detail

namespace Meridan_NMS {

using brenik_board_detail::kDivDivDescription;
using brenik_board_detail::kDivMulDescription;
using brenik_board_detail::kMax;
using brenik_board_detail::kMin;

FilterOverrideRow const kBoardFlashFilterRows[2] = {
    {0x9000000Fu, "size", vexal::VOKA_PARAM_INT, "Memory Size", 0x40000, 0x100000000ll, 0x40000, "0x40000"},
    {0x9000000Eu, "enable_read_status_logic", vexal::VOKA_PARAM_BOOL,
     "Enables logic to handle the status register reads as per the '3 Volt Intel StrataFlash Memory' specification",
     kMin, kMax, 0, "false"},
};
FilterOverrideRow const kBoardRamFilterRows[1] = {
    {0x9000000Fu, "size", vexal::VOKA_PARAM_INT, "Memory Size", kMin, kMax, 0x100000000ll, "0x100000000"},
};
FilterOverrideRow const kBoardDividerFilterRows[1] = {
    {0x90000010u, "mul", vexal::VOKA_PARAM_INT, kDivMulDescription, kMin, kMax, 1, "1"},
};
FilterOverrideRow const kBoardRefDividerFilterRows[2] = {
    {0x50000010u, "mul", vexal::VOKA_PARAM_INT, kDivMulDescription, kMin, kMax, 1, "1"},
    {0x90000011u, "div", vexal::VOKA_PARAM_INT, kDivDivDescription, kMin, kMax, 1, "1"},
};

namespace {

GeneratedParameterRow const kBrenikBoardParameters[] = {
    {0x10000000u, "diagnostics", "Diagnostics", 0, 4, 0, "0", false,
     &generatedParameterField<&Component__Brenik_Board::diagnostics>},
    {0x1000000Au, "ref_clk_frequency", "Reference clock frequency in Hz: default 50MHz", 25000000, 1000000000, 50000000,
     "50000000", false, &generatedParameterField<&Component__Brenik_Board::ref_clk_frequency>},
    {0x1000000Bu, "xnvm_size", "Onchip Non-volatile memory Size (MB): 4, 8, 16, 32, 64 supported", 4, 64, 8, "8", false,
     &generatedParameterField<&Component__Brenik_Board::xnvm_size>},
    {0x1000000Cu, "cvm_size", "Onchip Volatile Memory Size (MB): 4, 8, 16, 32 supported", 4, 32, 32, "32", false,
     &generatedParameterField<&Component__Brenik_Board::cvm_size>},
    {0x1000000Du, "se_flash_size", "SE Flash Size (KB): 64, 128, 512, 1024, 2048, 4096, 8192", 64, 8192, 64, "64",
     false, &generatedParameterField<&Component__Brenik_Board::se_flash_size>},
};

enum OwnParameter : std::size_t
{
    kDiagnostics,
    kRefClkFrequency,
    kXnvmSize,
    kCvmSize,
    kSeFlashSize
};

std::uint32_t readOwnInteger(FennickComponent const& component, std::size_t row)
{
    GeneratedParameterRow const& parameter = kBrenikBoardParameters[row];
    return static_cast<std::uint32_t>(
        component.getIntParameter(parameter.name, parameter.defaultValue, parameter.minimum, parameter.maximum));
}

}  // namespace

GeneratedTypeDescription const Component__Brenik_Board::kType = {
    ComponentType::Brenik_Board,
    "unreleased",
    "Components available on board for Meridan model",
    "System",
    brenik_board_detail::kProperties.entries,
    kBrenikBoardParameters,
    std::size(kBrenikBoardParameters),
    brenik_board_detail::kChildren,
    std::size(brenik_board_detail::kChildren),
    nullptr,
};

Component__Brenik_Board::Component__Brenik_Board(std::string const& instancePath, zg::SimulationContext* context,
                                                 zg::Params const& params)
    : FennickComponent(instancePath.c_str(), context, params, kType.properties),
      diagnostics(readOwnInteger(*this, kDiagnostics)), ref_clk_frequency(readOwnInteger(*this, kRefClkFrequency)),
      xnvm_size(readOwnInteger(*this, kXnvmSize)), cvm_size(readOwnInteger(*this, kCvmSize)),
      se_flash_size(readOwnInteger(*this, kSeFlashSize)), children_(*this, brenik_board_detail::kChildren)
{
    MTDomainSettings domains;
    parseMTDomains(domains);

    controlPort().configure.bindMember<&Component__Brenik_Board::configure>(this);
    controlPort().init.bindMember<&Component__Brenik_Board::init>(this);
    children_.bindLifecycle();
    xnvm_mapper_control.remap.bindMember<&Component__Brenik_Board::remapXnvm>(this);
    cvm_mapper_control.remap.bindMember<&Component__Brenik_Board::remapCvm>(this);
    se_flash_mapper_control.remap.bindMember<&Component__Brenik_Board::remapSeFlash>(this);
    mmc_present_in.setValue.bindMember<&Component__Brenik_Board::onMmcPresent>(this);
    mmc_2_present_in.setValue.bindMember<&Component__Brenik_Board::onMmc2Present>(this);
    publishPorts(*this, {{"master_clock", &master_clock},
                         {"S32KCLK", &S32KCLK},
                         {"REFCLK", &REFCLK},
                         {"C0INCLK_OUT", &C0INCLK_OUT},
                         {"clk50Hz", &clk50Hz},
                         {"watchdog_reset_out", &watchdog_reset_out},
                         {"reset_in", &reset_in},
                         {"wendra_s", &wendra_s},
                         {"keyboard", &keyboard},
                         {"smsc_91c111_intr", &smsc_91c111_intr},
                         {"mci_intr", &mci_intr},
                         {"virtio_net_intr", &virtio_net_intr},
                         {"mci_2_intr", &mci_2_intr}});
    connectInternalPorts();
    bindGeneratedBehaviours(this);
}

Component__Brenik_Board::~Component__Brenik_Board() = default;

zg::AccessFuncResult Component__Brenik_Board::parameter_read_func(std::uint32_t id, std::int64_t* value)
{
    return readGeneratedParameter(this, kType, id, value);
}

zg::AccessFuncResult Component__Brenik_Board::parameter_write_func(std::uint32_t id, std::int64_t* value)
{
    return writeGeneratedParameter(this, kType, id, value);
}

zg::Port* Component__Brenik_Board::boardPort(std::string const& name)
{
    struct Internal
    {
        char const* name;
        zg::Port* port;
    };
    Internal const internal[] = {{"xnvm_mapper_control", &xnvm_mapper_control},
                                 {"cvm_mapper_control", &cvm_mapper_control},
                                 {"se_flash_mapper_control", &se_flash_mapper_control},
                                 {"mmc_present_in", &mmc_present_in},
                                 {"mmc_2_present_in", &mmc_2_present_in}};
    for (Internal const& port : internal)
        if (name == port.name)
            return port.port;
    zg::Port* const published = getPort(name);
    return published == zg::Port::nullPort() ? nullptr : published;
}

void Component__Brenik_Board::connectInternalPorts()
{
    using namespace brenik_board_detail;
    auto end = [this](std::size_t index, char const* name) {
        return index == kBoard ? boardPort(name) : children_.child(index)->getPort(name);
    };
    zg::Port& rangePort = *children_.child(kBusDecoder)->getPort("wendra_m_range");
    for (Wire const& wire : kWires) {
        if (wire.range != nullptr) {
            DecoderRange const& range = *wire.range;
            host_blocks::mapDecoderRange(rangePort, range.first, range.last, range.targetFirst, range.targetLast,
                                         *end(wire.to, wire.toPort));
            continue;
        }
        zg::Port* const to = end(wire.to, wire.toPort);
        zg::Port* const from = end(wire.from, wire.fromPort);
        zg::Port::connectToWithResult(from, to);
    }
}

void Component__Brenik_Board::configure(zg::Params const& params)
{
    children_.configure(params);
    configureGeneratedView(this, kType);
}

void Component__Brenik_Board::init()
{
    deliverPendingMessages();
    bool supported = false;
    for (std::uint32_t size : brenik_board_detail::kSeFlashSizes)
        supported = supported || size == se_flash_size;
    if (supported) {
        active_se_flash_size = se_flash_size;
    } else {
        printMessage(kSeverityInfo, top::msg::kUnsupportedSeFlashSize, path().c_str(), se_flash_size);
    }
    children_.init();
}

std::string const& Component__Brenik_Board::path()
{
    if (path_.empty())
        path_ = zg::instancePathBelowRoot(*this);
    return path_;
}

unsigned Component__Brenik_Board::remapXnvm(pv::RemapRequest& request)
{
    return brenik_board_detail::windowCheck(request, xnvm_size, 20);
}

unsigned Component__Brenik_Board::remapCvm(pv::RemapRequest& request)
{
    return brenik_board_detail::windowCheck(request, cvm_size, 20);
}

unsigned Component__Brenik_Board::remapSeFlash(pv::RemapRequest& request)
{
    unsigned const output = brenik_board_detail::windowCheck(request, active_se_flash_size, 10);
    if (output == 0)
        return output;
    // A refused route is not kept: the master's next access to the page asks
    // again, so that each refused access is seen (and reported) here. Accepted
    // routes stay kept.
    request.resetChannel = 1;
    if (diagnostics > 3)
        printMessage(kSeverityError, top::msg::kSeFlashOutOfRange, path().c_str(), active_se_flash_size);
    return output;
}

void Component__Brenik_Board::onMmcPresent(zg::Signal::State state)
{
    recordCard(mmc_present, top::msg::kMmcPresent, state);
}

void Component__Brenik_Board::onMmc2Present(zg::Signal::State state)
{
    recordCard(mmc_2_present, top::msg::kMmc2Present, state);
}

void Component__Brenik_Board::recordCard(bool& flag, char const* report, zg::Signal::State state)
{
    flag = state == zg::Signal::Set;
    if (diagnostics > 3)
        printMessage(kSeverityInfo, report, path().c_str(), flag ? 1u : 0u);
}

}  // namespace Meridan_NMS
