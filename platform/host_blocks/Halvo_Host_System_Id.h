#ifndef PLATFORM_HOST_BLOCKS_HALVO_HOST_SYSTEM_ID_H
#define PLATFORM_HOST_BLOCKS_HALVO_HOST_SYSTEM_ID_H

#include "Framework/components/generated/CompositionChildren.h"
#include "Framework/components/generated/GeneratedComponent.h"
#include "Framework/components/generated/GeneratedRegisters.h"
#include "Framework/components/generated/RegisterDevice.h"
#include "Framework/components/ports/GeneratedPorts.h"
#include "Framework/components/runtime/FennickComponent.h"

#include <cstdint>
#include <string>

namespace Meridan_NMS {

/// The host system identification registers: a read-only 4 KB window whose
/// values are constants or computed from the parameters at every read (the
/// numbers of host processors, external systems and expansion interfaces, the
/// OCVM interface, the SoC's variant and revision). Bus writes of any width
/// are ignored and complete; aligned 32-bit reads are served; other reads are
/// refused with the zero status, which neither succeeds nor aborts. Built on
/// the elaborating thread; accesses and the lifecycle run on the simulation
/// thread.
class Component__Halvo_Host_System_Id : public FennickComponent
{
public:
    static GeneratedTypeDescription const kType;
    static GeneratedRegisterTable const kRegisterTable;

    Component__Halvo_Host_System_Id(std::string const& instancePath, zg::SimulationContext* context,
                                    zg::Params const& params);
    ~Component__Halvo_Host_System_Id() override;

    // Parameters.
    std::uint32_t diagnostics = 0;
    std::uint8_t NUM_HOST_CPU = 4;
    std::uint8_t NUM_EXTSYS = 1;
    bool EXTSYS_ORVAN_TZ = true;
    std::uint8_t OCVM_EN = 1;
    std::uint8_t NUM_EXP_MST = 2;
    std::uint8_t NUM_EXP_SLV = 2;
    std::uint8_t VARIANT = 0;
    std::uint8_t REVISION = 0;

    Wendra_63 wendra_s;

    /// The register at a byte offset; any other offset (PID5 to PID7
    /// included) warns "<path>: Read access error : Reserved space at
    /// 0x<offset>" and reads 0.
    std::uint32_t readRegister(std::uint32_t offset);
    std::uint32_t debugReadRegister(std::uint32_t offset) { return readRegister(offset); }
    /// Debuggers cannot write: every register of the view is read-only.
    void debugWriteRegister(std::uint32_t /*offset*/, std::uint32_t /*value*/) {}

private:
    friend class RegisterDevice;
    pv::Tx_Result readAccess(std::uint64_t offset, std::uint32_t widthLog2, std::uint64_t& value, bool debug);
    pv::Tx_Result writeAccess(std::uint64_t offset, std::uint32_t value, pv::WriteTransaction const& access,
                              bool debug);

    void configure(zg::Params const& params);
    void reset(int level);

    CompositionChildren children_;
    RegisterDevice device_;
};

/// Makes host system identification blocks; describes the block and then its
/// children busdecoder and wendraslave.
class Halvo_Host_System_Id_ComponentFactoryClass final
    : public GeneratedComponentFactory<Component__Halvo_Host_System_Id>
{
public:
    /// A new factory, owned by the caller (released with dereference).
    static zg::ComponentFactory* create() { return new Halvo_Host_System_Id_ComponentFactoryClass; }
};

}  // namespace Meridan_NMS

#endif
