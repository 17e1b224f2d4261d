#ifndef PLATFORM_EXTERNAL_SYSTEM_HALVO_EXTERNAL_SYSTEM_HARNESS_0_H
#define PLATFORM_EXTERNAL_SYSTEM_HALVO_EXTERNAL_SYSTEM_HARNESS_0_H

#include "Framework/components/generated/CompositionChildren.h"
#include "Framework/components/generated/GeneratedComponent.h"
#include "Framework/components/generated/RowTableFilter.h"
#include "Framework/components/ports/GeneratedPorts.h"
#include "Framework/components/runtime/FennickComponent.h"

#include <cstdint>
#include <string>

namespace Meridan_NMS {

extern FilterOverrideRow const kHarnessFlashFilterRows[1];
extern FilterOverrideRow const kHarnessMailboxFilterRows[3];

// What the harness shows of its flash and mailboxes: the parameters it sets
// itself hidden.
using ParameterFilter_extsys_flash_of_IntelStrataFlashJ3_to_Halvo_External_System_Harness_0 =
    RowTableFilter<kHarnessFlashFilterRows>;
using ParameterFilter_extsys_to_host_mhu_s_of_MessageHandlingUnitV2_to_Halvo_External_System_Harness_0 =
    RowTableFilter<kHarnessMailboxFilterRows>;
using ParameterFilter_extsys_to_host_mhu_ns_of_MessageHandlingUnitV2_to_Halvo_External_System_Harness_0 =
    RowTableFilter<kHarnessMailboxFilterRows>;
using ParameterFilter_extsys_to_se_mhu_s_of_MessageHandlingUnitV2_to_Halvo_External_System_Harness_0 =
    RowTableFilter<kHarnessMailboxFilterRows>;
using ParameterFilter_extsys_to_se_mhu_ns_of_MessageHandlingUnitV2_to_Halvo_External_System_Harness_0 =
    RowTableFilter<kHarnessMailboxFilterRows>;

/// What sits between the external system and the rest of the platform: the
/// external system's 256 KB flash at 0 with its image loader, four
/// mailboxes (secure and non-secure, towards the host and towards the
/// secure enclave), "common_decoder", which routes the external system's
/// accesses to the flash, the mailboxes' sender frames or on to the host and
/// the enclave, and "mhu_busdecoder", through which host and enclave alike
/// reach the four receiver frames. Everything is fixed at construction.
///
/// Built on the elaborating thread; the lifecycle runs on the simulation
/// thread.
class Component__Halvo_External_System_Harness_0 : public FennickComponent
{
public:
    static GeneratedTypeDescription const kType;

    Component__Halvo_External_System_Harness_0(std::string const& instancePath, zg::SimulationContext* context,
                                               zg::Params const& params);
    ~Component__Halvo_External_System_Harness_0() override;

    /// 0x10000000 for "diagnostics", 0xFFFFFFFF for the empty name, else 0.
    static std::uint32_t lookupDiagnosticsParameterId(std::string const& name);

    /// Not acted on.
    std::uint32_t diagnostics = 0;

    Signal_63 extsys_mhu_reset;
    Signal_63 host_mhu_reset;
    Signal_63 se_mhu_reset;
    Signal_63 extsys_harness_reset;
    Signal_63 extsys_mhu0_irq_m[2];
    Signal_63 extsys_mhu1_irq_m[2];
    Signal_63 extsys_to_host_mhu0_intr_rec_m;
    Signal_63 extsys_to_host_mhu1_intr_rec_m;
    Signal_63 extsys_to_se_mhu0_intr_rec_m;
    Signal_63 extsys_to_se_mhu1_intr_rec_m;
    Wendra_63 extsys_wendra_s;
    Wendra_63 extsys_to_host_wendra_m;
    Wendra_63 host_to_extsys_wendra_s;
    Wendra_63 extsys_to_se_wendra_m;
    Wendra_63 se_to_extsys_wendra_s;

    /// The child of a row name; null for another name.
    zg::ComponentBase* child(std::string const& name) const;

private:
    void configure(zg::Params const& params);
    void connect();

    CompositionChildren children_;
};

/// Makes harnesses; describes the harness, then its children, the flash and
/// mailboxes without what the harness sets itself.
class Halvo_External_System_Harness_0_ComponentFactoryClass final
    : public GeneratedComponentFactory<Component__Halvo_External_System_Harness_0>
{
public:
    /// A new factory, owned by the caller (released with dereference).
    static zg::ComponentFactory* create() { return new Halvo_External_System_Harness_0_ComponentFactoryClass; }
};

}  // namespace Meridan_NMS

#endif
