#ifndef PLATFORM_TOP_BRENIK_BOARD_H
#define PLATFORM_TOP_BRENIK_BOARD_H

#include "Framework/components/generated/CompositionChildren.h"
#include "Framework/components/generated/GeneratedComponent.h"
#include "Framework/components/generated/RowTableFilter.h"
#include "Framework/components/ports/GeneratedPorts.h"
#include "Framework/components/runtime/FennickComponent.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace pv {
class RemapRequest;
}

namespace Meridan_NMS {

extern FilterOverrideRow const kBoardFlashFilterRows[2];
extern FilterOverrideRow const kBoardRamFilterRows[1];
extern FilterOverrideRow const kBoardDividerFilterRows[1];
extern FilterOverrideRow const kBoardRefDividerFilterRows[2];

// What the board shows of its eleven filtered children: the sizes, the flash
// status logic and the divider ratios it sets itself hidden.
// clang-format off
class ParameterFilter_flash0_of_IntelStrataFlashJ3_to_Brenik_Board final : public RowTableFilter<kBoardFlashFilterRows> {};
class ParameterFilter_se_flash_of_IntelStrataFlashJ3_to_Brenik_Board final : public RowTableFilter<kBoardFlashFilterRows> {};
class ParameterFilter_sram_of_RAMDevice_to_Brenik_Board final : public RowTableFilter<kBoardRamFilterRows> {};
class ParameterFilter_dram_of_RAMDevice_to_Brenik_Board final : public RowTableFilter<kBoardRamFilterRows> {};
class ParameterFilter_clock32k_of_ClockDivider_to_Brenik_Board final : public RowTableFilter<kBoardDividerFilterRows> {};
class ParameterFilter_clock1MHz_of_ClockDivider_to_Brenik_Board final : public RowTableFilter<kBoardDividerFilterRows> {};
class ParameterFilter_clock32MHz_of_ClockDivider_to_Brenik_Board final : public RowTableFilter<kBoardDividerFilterRows> {};
class ParameterFilter_clock100Hz_of_ClockDivider_to_Brenik_Board final : public RowTableFilter<kBoardDividerFilterRows> {};
class ParameterFilter_clock50Hz_of_ClockDivider_to_Brenik_Board final : public RowTableFilter<kBoardDividerFilterRows> {};
class ParameterFilter_clock24MHz_of_ClockDivider_to_Brenik_Board final : public RowTableFilter<kBoardDividerFilterRows> {};
class ParameterFilter_clockRef_of_ClockDivider_to_Brenik_Board final : public RowTableFilter<kBoardRefDividerFilterRows> {};
// clang-format on

/// The prototyping board under the SoC: a bus decoder onto two NOR flashes
/// and an SRAM (each behind a bus mapper that the board asks about every
/// access), a 2 GiB DRAM, the ethernet controller with its host bridge, a
/// virtio network device and two card interfaces with their cards; a 1 Hz
/// master clock with seven dividers; the board watchdog, a PS/2 keyboard and
/// its interface. 28 children, always made, with the sizes and clock ratios
/// the board forces on them.
///
/// The memories are built at their largest; xnvm_size (MiB), cvm_size (MiB)
/// and the secure-enclave flash size decided at init (KiB) narrow the usable
/// part of the three mapped windows: an access beyond it aborts. With
/// diagnostics above 3 a refused secure-enclave flash access and each card's
/// presence report send a message. Parameter writes through the debug view
/// store unclamped; se_flash_size reaches the enforced size only at the next
/// init.
///
/// Built on the elaborating thread; the window checks, the card flags and the
/// lifecycle run on the simulation thread.
class Component__Brenik_Board : public FennickComponent
{
public:
    static GeneratedTypeDescription const kType;

    /// The children, in row order (also the order of every lifecycle call).
    enum Child : std::size_t
    {
        kBusDecoder,
        kFlash0,
        kFlashLoader0,
        kFlash0BusMapper,
        kSeFlash,
        kSeFlashLoader,
        kSeFlashBusMapper,
        kSram,
        kSramBusMapper,
        kDram,
        kClock,
        kClock32k,
        kClock1MHz,
        kClock32MHz,
        kClock100Hz,
        kClock50Hz,
        kClock24MHz,
        kClockRef,
        kQd70Watchdog,
        kPs2Keyboard,
        kQd66Kmi0,
        kMsdConfig,
        kMsdMmc,
        kMsdConfig2,
        kMsdMmc2,
        kSmsc91c111,
        kHostBridge,
        kVirtioNet,
        kChildCount
    };

    Component__Brenik_Board(std::string const& instancePath, zg::SimulationContext* context, zg::Params const& params);
    ~Component__Brenik_Board() override;

    /// The debug view's parameter accessors.
    zg::AccessFuncResult parameter_read_func(std::uint32_t id, std::int64_t* value);
    zg::AccessFuncResult parameter_write_func(std::uint32_t id, std::int64_t* value);

    /// The child of row index; null when its factory made none.
    zg::ComponentBase* child(std::size_t index) const { return children_.child(index); }
    /// The control port joined to the "$control" of child index.
    Builtin__ControlProtocol_63& childControl(std::size_t index) { return children_.port(index); }
    /// One of the board's own ports by name, the unpublished ones included;
    /// null for another name.
    zg::Port* boardPort(std::string const& name);

    // Parameters, read (default, clamped) before the children are made.
    std::uint32_t diagnostics;
    std::uint32_t ref_clk_frequency;
    std::uint32_t xnvm_size;
    std::uint32_t cvm_size;
    bool mmc_present = false;
    bool mmc_2_present = false;
    std::uint32_t se_flash_size;
    /// The secure-enclave flash size (KiB) the window check enforces.
    std::uint32_t active_se_flash_size = 64;

    // Unpublished: the three mappers' controller and the cards' presence.
    WendraMapperControl_63 xnvm_mapper_control;
    WendraMapperControl_63 cvm_mapper_control;
    WendraMapperControl_63 se_flash_mapper_control;
    StateSignal_63 mmc_present_in;
    StateSignal_63 mmc_2_present_in;

    // Published ports, in the order of publication.
    ClockSignal_63 master_clock;
    ClockSignal_63 S32KCLK;
    ClockSignal_63 REFCLK;
    /// Published for the top; nothing inside the board drives it.
    ClockSignal_63 C0INCLK_OUT;
    ClockSignal_63 clk50Hz;
    Signal_63 watchdog_reset_out;
    Signal_63 reset_in;
    Wendra_63 wendra_s;
    KeyboardStatus_63 keyboard;
    Signal_63 smsc_91c111_intr;
    Signal_63 mci_intr;
    Signal_63 virtio_net_intr;
    Signal_63 mci_2_intr;

private:
    void configure(zg::Params const& params);
    void init();
    void connectInternalPorts();
    unsigned remapXnvm(pv::RemapRequest& request);
    unsigned remapCvm(pv::RemapRequest& request);
    unsigned remapSeFlash(pv::RemapRequest& request);
    void onMmcPresent(zg::Signal::State state);
    void onMmc2Present(zg::Signal::State state);
    /// A card's presence report: its flag, then at diagnostics above 3 the
    /// report (one of the mmc_present texts) with the new flag.
    void recordCard(bool& flag, char const* report, zg::Signal::State state);
    /// The instance path below the platform, which begins every message.
    std::string const& path();

    CompositionChildren children_;
    std::string path_;
};

/// Makes boards; describes the board with its five parameters, then its 28
/// children, the filtered ones without what the board sets itself.
class Brenik_Board_ComponentFactoryClass final : public GeneratedComponentFactory<Component__Brenik_Board>
{
public:
    /// A new factory, owned by the caller (released with dereference).
    static zg::ComponentFactory* create() { return new Brenik_Board_ComponentFactoryClass; }
};

}  // namespace Meridan_NMS

#endif
