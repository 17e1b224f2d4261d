/*
 * Lays out the PPUv1 registers as named bit fields and picks a storage class for each one.
 * Registers that are plain storage use Field, and the unit reads them when it needs their value.
 * Those whose writes start something, such as a transition or the release of the interrupt, derive
 * from WithCallback and override write. PPUv1BaseRegisters gathers these types and is the template
 * argument that ties the PPUv1 to this layout.
 */
#ifndef MODELS_PPU_PPUV1REGISTERS_H
#define MODELS_PPU_PPUV1REGISTERS_H

// Register definitions of the PPUv1 and the register classes whose writes
// carry behaviour.

#include "Framework/zg/support/BitField.h"
#include "models/registers/RegisterField.h"

#include <cstdint>

namespace PPUv1NS {

namespace PPUv1BaseRegisterDefinitions {

// Each entry gives a field's name, its lowest bit and its width: OP_POLICY starts at bit 16 with
// four bits, which is the mask 0x000F0000. The policy and activity code also uses raw masks and
// bit numbers for these registers, for example 0x010F110F for the five fields here and bit 7 for
// OTHER_IRQ. Moving a field means changing those constants too, since the compiler does not
// connect them.
ZG_BITFIELD_REGISTER(PPU_PWPR, (PWR_POLICY, 0, 4), (PWR_DYN_EN, 8, 1), (LOCK_EN, 12, 1), (OP_POLICY, 16, 4),
                     (OP_DYN_EN, 24, 1))
ZG_BITFIELD_REGISTER(PPU_PMER, (EMU_EN, 0, 1))
ZG_BITFIELD_REGISTER(PPU_PWSR, (PWR_STATUS, 0, 4), (PWR_DYN_STATUS, 8, 1), (LOCK_STATUS, 12, 1), (OP_STATUS, 16, 4),
                     (OP_DYN_STATUS, 24, 1))
ZG_BITFIELD_REGISTER(PPU_DISR, (PWR_DEVACTIVE_STATUS, 0, 11), (OP_DEVACTIVE_STATUS, 24, 8))
ZG_BITFIELD_REGISTER(PPU_MISR, (PCSMPACCEPT_STATUS, 0, 1), (DEVACCEPT_STATUS, 8, 8), (DEVDENY_STATUS, 16, 8))
ZG_BITFIELD_REGISTER(PPU_STSR, (STORED_DEVDENY, 0, 8))
ZG_BITFIELD_REGISTER(PPU_UNLK, (OFF_UNLOCK, 0, 1))
ZG_BITFIELD_REGISTER(PPU_PWCR, (DEV_REQ_EN, 0, 8), (PWR_DEVACTIVEEN, 8, 11), (OP_DEVACTIVEEN, 24, 8))
ZG_BITFIELD_REGISTER(PPU_PTCR, (WARM_RST_DEVREQEN, 0, 1), (DBG_RECOV_PORST_EN, 1, 1))
ZG_BITFIELD_REGISTER(PPU_IMR, (STA_POLICY_TRN_IRQ_MASK, 0, 1), (STA_ACCEPT_IRQ_MASK, 1, 1), (STA_DENY_IRQ_MASK, 2, 1),
                     (EMU_ACCEPT_IRQ_MASK, 3, 1), (EMU_DENY_IRQ_MASK, 4, 1), (LOCKED_IRQ_MASK, 5, 1))
ZG_BITFIELD_REGISTER(PPU_AIMR, (UNSPT_POLICY_IRQ_MASK, 0, 1), (DYN_ACCEPT_IRQ_MASK, 1, 1), (DYN_DENY_IRQ_MASK, 2, 1),
                     (STA_POLICY_PWR_IRQ_MASK, 3, 1), (STA_POLICY_OP_IRQ_MASK, 4, 1))
ZG_BITFIELD_REGISTER(PPU_ISR, (STA_POLICY_TRN_IRQ, 0, 1), (STA_ACCEPT_IRQ, 1, 1), (STA_DENY_IRQ, 2, 1),
                     (EMU_ACCEPT_IRQ, 3, 1), (EMU_DENY_IRQ, 4, 1), (LOCKED_IRQ, 5, 1), (OTHER_IRQ, 7, 1),
                     (PWR_ACTIVE_EDGE_IRQ, 8, 11), (OP_ACTIVE_EDGE_IRQ, 24, 8))
ZG_BITFIELD_REGISTER(PPU_AISR, (UNSPT_POLICY_IRQ, 0, 1), (DYN_ACCEPT_IRQ, 1, 1), (STA_POLICY_PWR_IRQ, 3, 1),
                     (STA_POLICY_OP_IRQ, 4, 1))
ZG_BITFIELD_REGISTER(PPU_IESR, (DEVACTIVE_EDGE, 0, 22))
ZG_BITFIELD_REGISTER(PPU_OPSR, (OP_DEVACTIVE_EDGE, 0, 16))
ZG_BITFIELD_REGISTER(PPU_FUNRR, (FUNC_RET_RAM_CFG, 0, 8))
ZG_BITFIELD_REGISTER(PPU_FULRR, (FULL_RET_RAM_CFG, 0, 8))
ZG_BITFIELD_REGISTER(PPU_MEMRR, (MEM_RET_RAM_CFG, 0, 8))
ZG_BITFIELD_REGISTER(PPU_EDTR0, (OFF_DEL, 0, 8), (MEM_RET_DEL, 8, 8), (LOGIC_RET_DEL, 16, 8), (FULL_RET_DEL, 24, 8))
ZG_BITFIELD_REGISTER(PPU_EDTR1, (MEM_OFF_DEL, 0, 8), (FUNC_RET_DEL, 8, 8))
ZG_BITFIELD_REGISTER(PPU_DCDR0, (CLKEN_RST_DLY, 0, 8), (ISO_CLKEN_DLY, 8, 8), (RST_HWSTAT_DLY, 16, 8))
ZG_BITFIELD_REGISTER(PPU_DCDR1, (ISO_RST_DLY, 0, 8), (CLKEN_ISO_DLY, 8, 8))
ZG_BITFIELD_REGISTER(PPU_IDR0, (DEVCHAN, 0, 4), (NUM_OPMODE, 4, 4), (STA_OFF_SPT, 8, 1), (STA_OFF_EMU_SPT, 9, 1),
                     (STA_MEM_RET_SPT, 10, 1), (STA_MEM_RET_EMU_SPT, 11, 1), (STA_LGC_RET_SPT, 12, 1),
                     (STA_MEM_OFF_SPT, 13, 1), (STA_FULL_RET_SPT, 14, 1), (STA_FUNC_RET_SPT, 15, 1),
                     (STA_ON_SPT, 16, 1), (STA_WRM_RST_SPT, 17, 1), (STA_DBG_RECOV_SPT, 18, 1), (DYN_OFF_SPT, 20, 1),
                     (DYN_OFF_EMU_SPT, 21, 1), (DYN_MEM_RET_SPT, 22, 1), (DYN_MEM_RET_EMU_SPT, 23, 1),
                     (DYN_LGC_RET_SPT, 24, 1), (DYN_MEM_OFF_SPT, 25, 1), (DYN_FULL_RET_SPT, 26, 1),
                     (DYN_FUNC_RET_SPT, 27, 1), (DYN_ON_SPT, 28, 1), (DYN_WRM_RST_SPT, 29, 1))
ZG_BITFIELD_REGISTER(PPU_IDR1, (PWR_MODE_ENTRY_DEL_SPT, 0, 1), (SW_DEV_DEL_SPT, 1, 1), (LOCK_SPT, 2, 1),
                     (MEM_RET_RAM_REG, 4, 1), (FULL_RET_RAM_REG, 5, 1), (FUNC_RET_RAM_REG, 6, 1),
                     (STA_POLICY_PWR_IRQ_SPT, 8, 1), (STA_POLICY_OP_IRQ_SPT, 9, 1), (OP_ACTIVE, 10, 1),
                     (OFF_MEM_RET_TRANS, 12, 1))
ZG_BITFIELD_REGISTER(PPU_IIDR, (IMPLEMENTER, 0, 12), (REVISION, 12, 4), (VARIANT, 16, 4), (PRODUCT_ID, 20, 12))
ZG_BITFIELD_REGISTER(PPU_AIDR, (ARCH_REV_MINOR, 0, 4), (ARCH_REV_MAJOR, 4, 4))

}  // namespace PPUv1BaseRegisterDefinitions

/// The definition type of register REG.
#define PPUV1_DEFINITION(REG) PPUv1BaseRegisterDefinitions::REG##_t_tmpl_namespace::REG##_t_with_accessors

// The unit and its register layout refer to each other. Here the unit is named just as a template
// argument, for which a declaration is enough; a write body that calls the unit needs its full
// definition.
template <class Registers>
class PPUv1;

/// The register layout of the PPUv1: the register classes whose writes reach
/// the unit. Each `write` runs on every write through the kit and never on a
/// bus write the unit refused.
struct PPUv1BaseRegisters
{
    using Unit = PPUv1<PPUv1BaseRegisters>;
    // For registers whose writes start nothing. A changed interrupt mask, for instance, takes
    // effect at the next event, because setIsr and setAisr read the masks when an event occurs,
    // and status bits already latched stay.
    template <class T>
    using Field = ZimpaNS::RegisterField<T>;
    // Ties a register to the unit type, so that an overriding write can hand the value on to it.
    template <class T>
    using WithCallback = ZimpaNS::RegisterFieldWithCallback<Unit, T>;

    /// The unit validates the policy and alone decides whether it is stored.
    class PPU_PWPR_Reg : public WithCallback<PPUV1_DEFINITION(PPU_PWPR)>
    {
    public:
        using RegisterFieldWithCallback::RegisterFieldWithCallback;
        // The value read back can differ from the one written. Undefined bits are dropped, a
        // refused policy leaves the old one, and a static move that the device denies puts the
        // current mode back into PWR_POLICY.
        void write(std::uint32_t value) override;
    };
    /// Stores bit 0; a 1 releases the off lock once.
    class PPU_UNLK_Reg : public WithCallback<PPUV1_DEFINITION(PPU_UNLK)>
    {
    public:
        using RegisterFieldWithCallback::RegisterFieldWithCallback;
        // Releasing the lock also runs the policy again, so the write itself can change the power
        // mode. LOCK_EN is untouched and the lock stays armed.
        void write(std::uint32_t value) override;
    };
    // Declares no write of its own. The enables are read while a transition is being decided, so a
    // static move parked by an active input is not retried by changing them; that takes a new
    // input vector, a policy write or an unlock.
    class PPU_PWCR_Reg : public WithCallback<PPUV1_DEFINITION(PPU_PWCR)>
    {
    public:
        using RegisterFieldWithCallback::RegisterFieldWithCallback;
    };
    /// Write 1 to clear, then the interrupt may be released.
    class PPU_ISR_Reg : public WithCallback<PPUV1_DEFINITION(PPU_ISR)>
    {
    public:
        using RegisterFieldWithCallback::RegisterFieldWithCallback;
        // The interrupt falls when both this register and PPU_AISR are zero. Writing 0x01 to a
        // value of 0x81 leaves the summary bit, and the line stays up.
        void write(std::uint32_t value) override;
    };
    /// Write 1 to clear, then the summary bit and the interrupt may follow.
    class PPU_AISR_Reg : public WithCallback<PPUV1_DEFINITION(PPU_AISR)>
    {
    public:
        using RegisterFieldWithCallback::RegisterFieldWithCallback;
        // With 0x18 pending, writing 0x08 leaves 0x10 and the summary bit stays. Writing 0x10 next
        // empties the register, which takes down OTHER_IRQ and, if nothing else is pending in
        // PPU_ISR, the interrupt.
        void write(std::uint32_t value) override;
    };
    /// Stores the edge selection; without an edge selected for input 8 the
    /// wake edge status is dropped.
    class PPU_IESR_Reg : public WithCallback<PPUV1_DEFINITION(PPU_IESR)>
    {
    public:
        using RegisterFieldWithCallback::RegisterFieldWithCallback;
        // Two bits per input, rising then falling, so input 8 has bits 16-17. A value of
        // 0x00020000 selects its falling edge and keeps a latched wake status; the statuses of
        // other inputs stay latched whatever is written.
        void write(std::uint32_t value) override;
    };
    // Selects edges of the eight operating inputs, two bits for each. Input 3 has bits 6-7, so
    // 0x80 asks for its falling edge, which handle_pactive latches in PPU_ISR bit 27.
    class PPU_OPSR_Reg : public WithCallback<PPUV1_DEFINITION(PPU_OPSR)>
    {
    public:
        using RegisterFieldWithCallback::RegisterFieldWithCallback;
    };

    using PPU_PMER = Field<PPUV1_DEFINITION(PPU_PMER)>;
    using PPU_PWSR = Field<PPUV1_DEFINITION(PPU_PWSR)>;
    using PPU_DISR = Field<PPUV1_DEFINITION(PPU_DISR)>;
    using PPU_MISR = Field<PPUV1_DEFINITION(PPU_MISR)>;
    using PPU_STSR = Field<PPUV1_DEFINITION(PPU_STSR)>;
    using PPU_PTCR = Field<PPUV1_DEFINITION(PPU_PTCR)>;
    using PPU_IMR = Field<PPUV1_DEFINITION(PPU_IMR)>;
    using PPU_AIMR = Field<PPUV1_DEFINITION(PPU_AIMR)>;
    using PPU_FUNRR = Field<PPUV1_DEFINITION(PPU_FUNRR)>;
    using PPU_FULRR = Field<PPUV1_DEFINITION(PPU_FULRR)>;
    using PPU_MEMRR = Field<PPUV1_DEFINITION(PPU_MEMRR)>;
    using PPU_EDTR0 = Field<PPUV1_DEFINITION(PPU_EDTR0)>;
    using PPU_EDTR1 = Field<PPUV1_DEFINITION(PPU_EDTR1)>;
    using PPU_DCDR0 = Field<PPUV1_DEFINITION(PPU_DCDR0)>;
    using PPU_DCDR1 = Field<PPUV1_DEFINITION(PPU_DCDR1)>;
    using PPU_IDR0 = Field<PPUV1_DEFINITION(PPU_IDR0)>;
    using PPU_IDR1 = Field<PPUV1_DEFINITION(PPU_IDR1)>;
    using PPU_IIDR = Field<PPUV1_DEFINITION(PPU_IIDR)>;
    using PPU_AIDR = Field<PPUV1_DEFINITION(PPU_AIDR)>;
};

#undef PPUV1_DEFINITION

}  // namespace PPUv1NS

#endif
