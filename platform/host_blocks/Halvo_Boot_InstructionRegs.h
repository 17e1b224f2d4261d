#ifndef PLATFORM_HOST_BLOCKS_HALVO_BOOT_INSTRUCTIONREGS_H
#define PLATFORM_HOST_BLOCKS_HALVO_BOOT_INSTRUCTIONREGS_H

#include "Framework/components/generated/CompositionChildren.h"
#include "Framework/components/generated/GeneratedComponent.h"
#include "Framework/components/generated/GeneratedRegisters.h"
#include "Framework/components/generated/RegisterDevice.h"
#include "Framework/components/ports/GeneratedPorts.h"
#include "Framework/components/runtime/FennickComponent.h"

#include <cstdint>
#include <string>

namespace Meridan_NMS {

/// The boot instruction registers: four 32-bit words BIR[0] to BIR[3] that
/// the master with id RW_ACCESS may write once after each reset, read by
/// every master through sixteen slots (BIR[n] shows BIR[n mod 4]), and
/// constant identification words. Other masters' writes, second writes,
/// writes of read-only slots and accesses to reserved offsets are reported
/// and aborted. "poreset" Set re-arms the words without clearing them; the
/// control-protocol reset also clears them. RO_ACCESS is kept and listed but
/// checks nothing: the host forces RW_ACCESS 0 and labels its processors 1,
/// so a read check would lock the host out of its own boot words.
///
/// Built on the elaborating thread; accesses, the input and the lifecycle run
/// on the simulation thread.
class Component__Halvo_Boot_InstructionRegs : public FennickComponent
{
public:
    static GeneratedTypeDescription const kType;
    static GeneratedRegisterTable const kRegisterTable;

    Component__Halvo_Boot_InstructionRegs(std::string const& instancePath, zg::SimulationContext* context,
                                          zg::Params const& params);
    ~Component__Halvo_Boot_InstructionRegs() override;

    // Parameters.
    std::uint32_t diagnostics = 0;
    std::uint32_t RO_ACCESS = 0;
    /// The only master id whose writes are taken.
    std::uint32_t RW_ACCESS = 0;

    Signal_63 poreset;
    Wendra_63 wendra_s;

    /// The register read of (offset, width in bytes); a reserved offset
    /// warns and marks the running access for an abort, or, on behalf of a
    /// debugger, only notes that debugging may read it.
    std::uint32_t readRegister(std::uint32_t offset, std::uint32_t width);
    /// The register write by master `master`; every refusal warns and marks
    /// the running access for an abort.
    void writeRegister(std::uint32_t offset, std::uint32_t value, std::uint32_t master);
    /// The debug view's accessors: a debugger reads with the debugging note
    /// for reserved offsets and writes as master RW_ACCESS, using up the
    /// write-once permission like any write.
    std::uint32_t debugReadRegister(std::uint32_t offset);
    void debugWriteRegister(std::uint32_t offset, std::uint32_t value);

    /// Re-arms the four words, clears the pending abort and the debugging
    /// mark and resets the children; the words keep their values.
    void resetRegisters(int level);

    std::uint32_t bir(unsigned index) const { return bir_[index]; }

private:
    friend class RegisterDevice;
    pv::Tx_Result readAccess(std::uint64_t offset, std::uint32_t widthLog2, std::uint64_t& value, bool debug);
    pv::Tx_Result writeAccess(std::uint64_t offset, std::uint32_t value, pv::WriteTransaction const& access,
                              bool debug);

    void configure(zg::Params const& params);
    void reset(int level);
    void onPoreset(zg::Signal::State state);
    /// The running access's result: abort when a refusal marked it (the mark
    /// is consumed), else OK.
    pv::Tx_Result finish();
    void warn(char const* format, std::uint32_t offset);

    CompositionChildren children_;
    RegisterDevice device_;
    std::uint32_t bir_[4] = {};
    /// As a reset leaves them from construction on: armed, nothing pending.
    bool writeArmed_[4] = {true, true, true, true};
    bool abortPending_ = false;
    bool debugAccess_ = false;
};

/// Makes boot instruction register blocks; describes the block and then its
/// children busdecoder and wendraslave.
class Halvo_Boot_InstructionRegs_ComponentFactoryClass final
    : public GeneratedComponentFactory<Component__Halvo_Boot_InstructionRegs>
{
public:
    /// A new factory, owned by the caller (released with dereference).
    static zg::ComponentFactory* create() { return new Halvo_Boot_InstructionRegs_ComponentFactoryClass; }
};

}  // namespace Meridan_NMS

#endif
