#ifndef PLATFORM_HOST_BLOCKS_MEMORYMAPPEDGENERICWATCHDOG_H
#define PLATFORM_HOST_BLOCKS_MEMORYMAPPEDGENERICWATCHDOG_H

#include "Framework/components/generated/CompositionChildren.h"
#include "Framework/components/generated/GeneratedComponent.h"
#include "Framework/components/ports/GeneratedPorts.h"
#include "Framework/components/runtime/FennickComponent.h"
#include "Framework/zg/ports/PVTypes.h"
#include "Framework/zg/ports/Signal.h"

#include <cstdint>
#include <string>

namespace Meridan_NMS {

/// The two-stage generic watchdog: a control frame ("ctl_wendra_s": WCS,
/// WOR, WCV and identification) and a refresh frame ("ref_wendra_s": WRR).
/// It keeps no time: it reads the count of the system counter behind
/// "cntvalueb" and asks for a callback at the compare value WCV. When the
/// enabled watchdog's count reaches WCV, "WS0" rises and a second timeout of
/// WOR counts starts; when that one runs out too, "WS1" rises. A refresh
/// (a WRR write, a WOR write, or a WCS write that enables) lowers both and
/// restarts the timeout from the count. The counter may call back inside a
/// request: every state change comes before the request, so a WOR of 0
/// raises both stages inside the enabling write. A Secure watchdog (NONSECURE
/// false, taken at init) ignores Non-secure accesses.
///
/// "cntvalueb", "WS0" and "WS1" must be connected before the watchdog is
/// used. Built on the elaborating thread; accesses, inputs, counter
/// callbacks and the lifecycle run on the simulation thread.
class Component__MemoryMappedGenericWatchdog : public FennickComponent
{
public:
    static GeneratedTypeDescription const kType;

    Component__MemoryMappedGenericWatchdog(std::string const& instancePath, zg::SimulationContext* context,
                                           zg::Params const& params);
    ~Component__MemoryMappedGenericWatchdog() override;

    // Parameters.
    bool NONSECURE = false;
    /// Low 8 bits of the product identifier, shown in W_IIDR.
    std::uint8_t product_id = 0;
    std::int32_t diagnostics = 0;
    /// 0 or 1; version 1 makes WOR 48 bits wide.
    std::uint8_t arch_version = 0;

    Wendra_63 ctl_wendra_s;
    Wendra_63 ref_wendra_s;
    Signal_63 WS0;
    Signal_63 WS1;
    Signal_63 reset_in;
    CounterInterface_63 cntvalueb;

    pv::Tx_Result controlFrameRead(pv::ReadTransaction access);
    pv::Tx_Result controlFrameWrite(pv::WriteTransaction access);
    pv::Tx_Result refreshFrameRead(pv::ReadTransaction access);
    pv::Tx_Result refreshFrameWrite(pv::WriteTransaction access);

    /// Lowers both stages and restarts the timeout: WCV = count + WOR, and a
    /// callback requested there. Does not look at the enable bit.
    void refresh();
    /// WCS, WOR and WCV to 0 and the connected outputs Clear; no request.
    void resetState();

private:
    void init();
    void reset(int level);
    void configure(zg::Params const& params);
    void onResetIn(zg::Signal::State state);
    void signalUpdate();
    void setEnabled(bool enabled);
    void eventUpdate();
    void clearWatchdogSignals();
    /// Whether a frame access is ignored: a Non-secure one of a Secure
    /// watchdog.
    template <class Transaction>
    bool ignored(Transaction const& access) const;
    std::uint32_t identificationRegister(std::uint64_t word, bool refreshFrame, bool& found) const;
    void abortMessage();

    CompositionChildren children_;
    PVDevice_63 controlDevice_;
    PVDevice_63 refreshDevice_;

    std::uint32_t wcs_ = 0;
    std::uint64_t wor_ = 0;
    std::uint64_t wcv_ = 0;
    bool secure_ = false;
};

/// Makes generic watchdogs; describes the watchdog and then its bus slaves
/// busctlbase and busrefbase.
class MemoryMappedGenericWatchdog_ComponentFactoryClass final
    : public GeneratedComponentFactory<Component__MemoryMappedGenericWatchdog>
{
public:
    /// A new factory, owned by the caller (released with dereference).
    static zg::ComponentFactory* create() { return new MemoryMappedGenericWatchdog_ComponentFactoryClass; }
};

}  // namespace Meridan_NMS

#endif
