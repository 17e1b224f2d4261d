#ifndef MODELS_PPU_MESSAGES_H
#define MODELS_PPU_MESSAGES_H

// Texts of the power policy unit, each exactly as the system prints or
// publishes it. Names and values always travel as arguments of the formats
// below, never as formats.

namespace PPUBaseNS {
namespace msg {

// Ports of every power policy unit.
constexpr char const kPortBus[] = "wendra_s";
constexpr char const kPortStandbyWfi[] = "standbywfi";
constexpr char const kPortSmpen[] = "smpen";
constexpr char const kPortWakeRequest[] = "wakerequest";
constexpr char const kPortIrq[] = "irq";
constexpr char const kPortPowerdown[] = "powerdown";
constexpr char const kPortHwStat[] = "ppuhwstat";
constexpr char const kBusSlaveName[] = "busslave";
constexpr char const kBaseViewName[] = "PPUBase";
constexpr char const kViewVersion[] = "11.23.25";
constexpr char const kRegisterGroup[] = "Default";

// The register-access trace sources.
constexpr char const kRegReadName[] = "PPU_RegRead";
constexpr char const kRegReadDescription[] =
    "DISPLAY PPU Register Offset: %{REG_OFFSET} Value: %{VALUE} RegName: %{REG_NAME}.";
constexpr char const kRegWriteName[] = "PPU_RegWrite";
constexpr char const kRegWriteDescription[] = "DISPLAY PPU Register Offset: %{REG_OFFSET} Updated: From value "
                                              "%{VALUE} To value %{UPDATED_VALUE} RegName: %{REG_NAME}.";
constexpr char const kWriteReadOnlyName[] = "PPU_WriteToReadOnlyRegister";
constexpr char const kWriteReadOnlyDescription[] =
    "DISPLAY PPU Register Write to address: %{ADDR} FAILED as the register is read-only.";
constexpr char const kReadWriteOnlyName[] = "PPU_ReadToWriteOnlyRegister";
constexpr char const kReadWriteOnlyDescription[] =
    "DISPLAY PPU Register Read to address: %{ADDR} FAILED as the register is write-only.";
constexpr char const kUnimplementedName[] = "PPU_AccessToUnimplementedRegister";
constexpr char const kUnimplementedDescription[] =
    "DISPLAY PPU Register %{READ:(WRITE|READ)} to address: %{ADDR} FAILED as the register is unimplemented.";
constexpr char const kFieldRegOffset[] = "REG_OFFSET";
constexpr char const kFieldValue[] = "VALUE";
constexpr char const kFieldUpdatedValue[] = "UPDATED_VALUE";
constexpr char const kFieldRegName[] = "REG_NAME";
constexpr char const kFieldAddr[] = "ADDR";
constexpr char const kFieldRead[] = "READ";
constexpr char const kReadOffsetDescription[] = "The address of the register read.";
constexpr char const kReadValueDescription[] = "Read Value from the register.";
constexpr char const kReadNameDescription[] = "The name of the register read.";
constexpr char const kWriteOffsetDescription[] = "The address of the register updated.";
constexpr char const kWriteValueDescription[] = "Old Value in the register.";
constexpr char const kWriteUpdatedDescription[] = "New Value in the register.";
constexpr char const kWriteNameDescription[] = "The name of the register updated.";
constexpr char const kAddrDescription[] = "Address of the accessed register.";
constexpr char const kReadDescription[] = "Transaction type is read or write.";

}  // namespace msg
}  // namespace PPUBaseNS

namespace PPUv1NS {
namespace msg {

constexpr char const kTargetName[] = "PPUv1";
constexpr char const kTargetDescription[] = "Orvan Power Policy Unit (PPU) architectural model";
constexpr char const kTargetVersion[] = "unreleased";

// Ports added by the PPUv1.
constexpr char const kPortDevpactive[] = "devpactive";
constexpr char const kPortResetIn[] = "reset_in";
constexpr char const kPortClkEn[] = "dev_clk_en_out";
constexpr char const kPortEmuClkEn[] = "dev_emu_clk_en_out";
constexpr char const kPortPoresetn[] = "dev_poresetn_out";
constexpr char const kPortRetResetn[] = "dev_ret_resetn_out";
constexpr char const kPortWarmResetn[] = "dev_warm_resetn_out";
constexpr char const kPortIsolaten[] = "dev_isolaten_out";
constexpr char const kPortEmuIsolaten[] = "dev_emu_isolaten_out";
constexpr char const kDelayedWakeName[] = "delayed wake request";
constexpr char const kHwStatNotifyName[] = "notify ppuhwstat update";

/// The component's name follows, then this line.
constexpr char const kOpmodeDisabled[] = "%s : tried changing opmode when opmode is disabled (NUM_OPMODE=0)\n";

// Sources of the key-register trace.
constexpr char const kSourcePolicyWrite[] = "doPWPRWrite(chk passed)";
constexpr char const kSourceHandlePactive[] = "handle_pactive";
constexpr char const kWakeSet[] = "Set";
constexpr char const kWakeClear[] = "CLR";

// Trace sources.
constexpr char const kTransitionName[] = "transition_status";
constexpr char const kTransitionDescription[] = "The current PPU transition status is %{STATUS}.";
constexpr char const kTransitionField[] = "The status of PPU transition";
constexpr char const kLockName[] = "lock_status";
constexpr char const kLockDescription[] = "The current PPU OFF lock status is %{STATUS}.";
constexpr char const kLockField[] = "The status of PPU OFF lock";
constexpr char const kPactiveName[] = "pactive_port_status";
constexpr char const kPactiveDescription[] =
    "Detected PACTIVE port signal change %{PORT_STATUS} with value %{SIG_VALUE:x}.";
constexpr char const kPactiveStatusField[] = "The status of PPU PACTIVE port";
constexpr char const kPactiveValueField[] = "The value of PACTIVE signal";
constexpr char const kWakeFailName[] = "wakerequest_failed";
constexpr char const kWakeFailDescription[] =
    "The wakerequest failed and PPU_ISR is %{PPU_ISR}, PPU_IESR is %{PPU_IESR}.";
constexpr char const kWakeFailIsrField[] = "The value of PPU_ISR when wakerequest is failed";
constexpr char const kWakeFailIesrField[] = "The value of PPU_IESR when wakerequest is failed";
constexpr char const kKeyRegistersName[] = "key_registers_value_when_power_state_change";
constexpr char const kKeyRegistersDescription[] = "trace the key register value when power state may change";
constexpr char const kWakeRequestName[] = "receive_wakerequest";
constexpr char const kWakeRequestDescription[] = "trace the wakerequest event";
constexpr char const kWakeRequestField[] = "PPU is receiving Wakerequest";
constexpr char const kFieldStatus[] = "STATUS";
constexpr char const kFieldPortStatus[] = "PORT_STATUS";
constexpr char const kFieldSigValue[] = "SIG_VALUE";
constexpr char const kFieldSource[] = "Source";
constexpr char const kFieldWakerequest[] = "Wakerequest";

// Register names.
constexpr char const kPWPR[] = "PPU_PWPR";
constexpr char const kPMER[] = "PPU_PMER";
constexpr char const kPWSR[] = "PPU_PWSR";
constexpr char const kDISR[] = "PPU_DISR";
constexpr char const kMISR[] = "PPU_MISR";
constexpr char const kSTSR[] = "PPU_STSR";
constexpr char const kUNLK[] = "PPU_UNLK";
constexpr char const kPWCR[] = "PPU_PWCR";
constexpr char const kPTCR[] = "PPU_PTCR";
constexpr char const kIMR[] = "PPU_IMR";
constexpr char const kAIMR[] = "PPU_AIMR";
constexpr char const kISR[] = "PPU_ISR";
constexpr char const kAISR[] = "PPU_AISR";
constexpr char const kIESR[] = "PPU_IESR";
constexpr char const kOPSR[] = "PPU_OPSR";
constexpr char const kFUNRR[] = "PPU_FUNRR";
constexpr char const kFULRR[] = "PPU_FULRR";
constexpr char const kMEMRR[] = "PPU_MEMRR";
constexpr char const kEDTR0[] = "PPU_EDTR0";
constexpr char const kEDTR1[] = "PPU_EDTR1";
constexpr char const kDCDR0[] = "PPU_DCDR0";
constexpr char const kDCDR1[] = "PPU_DCDR1";
constexpr char const kIDR0[] = "PPU_IDR0";
constexpr char const kIDR1[] = "PPU_IDR1";
constexpr char const kIIDR[] = "PPU_IIDR";
constexpr char const kAIDR[] = "PPU_AIDR";

// Hidden parameters seeding reset values.
constexpr char const kPwcrResetValue[] = "ppu_pwcr_reset_value";
constexpr char const kImrResetValue[] = "ppu_imr_reset_value";
constexpr char const kAimrResetValue[] = "ppu_aimr_reset_value";
constexpr char const kIdr0ResetValue[] = "ppu_idr0_reset_value";
constexpr char const kIdr1ResetValue[] = "ppu_idr1_reset_value";
constexpr char const kIidrResetValue[] = "ppu_iidr_reset_value";
constexpr char const kAidrResetValue[] = "ppu_aidr_reset_value";

}  // namespace msg
}  // namespace PPUv1NS

#endif
