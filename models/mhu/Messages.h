#ifndef MODELS_MHU_MESSAGES_H
#define MODELS_MHU_MESSAGES_H

// Texts of the message handling unit, each exactly as the system prints or
// publishes it. Names and values always travel as arguments of the formats
// below, never as formats.

namespace MHUv2NS {
namespace msg {

// Register interface of each frame: its instance name and warnings ("%s" is
// that instance name).
constexpr char const kInterfaceName[] = "RegisterInterface";
constexpr char const kInterfaceBusPort[] = "wendra_s";
constexpr char const kBusSlaveName[] = "bus_slave";
constexpr char const kUnsupportedWidth[] = "Unsupported accesswidth";
constexpr char const kReserved[] = "MHUv2 %s : register is Reserved";
constexpr char const kAborted[] = "MHUv2 %s : access to register is Aborted";

// Trace sources of each frame.
constexpr char const kWriteTraceName[] = "MemoryMapped_Write";
constexpr char const kWriteTraceDescription[] = "Trace write to a memory-mapped register.";
constexpr char const kReadTraceName[] = "MemoryMapped_Read";
constexpr char const kReadTraceDescription[] = "Trace read from a memory-mapped register.";
constexpr char const kWriteReadOnlyName[] = "Ravlen.Warning.MemoryMapped_WriteReadOnlyReg";
constexpr char const kWriteReadOnlyDescription[] =
    "DISPLAY Read-only register %{REG_NAME} attempting to be written with value %{VALUE}.";
constexpr char const kReadWriteOnlyName[] = "Ravlen.Warning.MemoryMapped_ReadWriteOnlyReg";
constexpr char const kReadWriteOnlyDescription[] = "DISPLAY Write-only register %{REG_NAME} attempting to be read.";
constexpr char const kWriteReservedName[] = "Ravlen.Warning.MemoryMapped_WriteReserved";
constexpr char const kWriteReservedDescription[] =
    "DISPLAY Reserved location attempting to be written with value %{VALUE}.";
constexpr char const kReadReservedName[] = "Ravlen.Warning.MemoryMapped_ReadReserved";
constexpr char const kReadReservedDescription[] = "DISPLAY Reserved location attempting to be read.";
constexpr char const kAbortName[] = "Ravlen.Warning.MemoryMapped_AccessAborted";
constexpr char const kAbortDescription[] =
    "DISPLAY Receiver is asleep, access to message registers BLOCKED, address=%{VALUE}.";

constexpr char const kFieldOffset[] = "OFFSET";
constexpr char const kFieldOffsetDescription[] = "Offset of address within the MHU.";
constexpr char const kFieldValue[] = "VALUE";
constexpr char const kFieldValueWritten[] = "Value written.";
constexpr char const kFieldValueReturned[] = "Value returned.";
constexpr char const kFieldUpdatedValue[] = "UPDATED_VALUE";
constexpr char const kFieldUpdatedValueDescription[] =
    "New value read back from the register; for write-only registers this will be equal to VALUE.";
constexpr char const kFieldRegName[] = "REG_NAME";
constexpr char const kFieldRegNameWritten[] = "Name of the register being written.";
constexpr char const kFieldRegNameRead[] = "Name of the register being read.";

constexpr char const kSenderPrefix[] = "SEND_";
constexpr char const kReceiverPrefix[] = "RECV_";

// Register names.
constexpr char const kChSt[] = "ch_st";
constexpr char const kChSet[] = "ch_set";
constexpr char const kChIntSt[] = "ch_int_st";
constexpr char const kChIntClr[] = "ch_int_clr";
constexpr char const kChIntEn[] = "ch_int_en";
constexpr char const kChStMsk[] = "ch_st_msk";
constexpr char const kChClr[] = "ch_clr";
constexpr char const kChMskSt[] = "ch_msk_st";
constexpr char const kChMskSet[] = "ch_msk_set";
constexpr char const kChMskClr[] = "ch_msk_clr";
constexpr char const kMhuCfg[] = "mhu_cfg";
constexpr char const kRespCfg[] = "resp_cfg";
constexpr char const kAccessRequest[] = "access_request";
constexpr char const kAccessReady[] = "access_ready";
constexpr char const kIntAccessStat[] = "int_access_stat";
constexpr char const kIntAccessClr[] = "int_access_clr";
constexpr char const kIntAccessEn[] = "int_access_en";
constexpr char const kIntStat[] = "int_stat";
constexpr char const kIntClr[] = "int_clr";
constexpr char const kIntEn[] = "int_en";
constexpr char const kChcombIntSt[] = "chcomb_int_st";
constexpr char const kIidr[] = "iidr";
constexpr char const kAidr[] = "aidr";
constexpr char const kPeriphId4[] = "periph_id_4";
constexpr char const kPeriphId0[] = "periph_id_0";
constexpr char const kPeriphId1[] = "periph_id_1";
constexpr char const kPeriphId2[] = "periph_id_2";
constexpr char const kPeriphId3[] = "periph_id_3";
constexpr char const kComponentId0[] = "component_id_0";
constexpr char const kComponentId1[] = "component_id_1";
constexpr char const kComponentId2[] = "component_id_2";
constexpr char const kComponentId3[] = "component_id_3";

// Parameters and target information.
constexpr char const kParamNumCh[] = "NUM_CH";
constexpr char const kParamNumChDescription[] = "Number of device channels";
constexpr char const kParamMinorRevision[] = "minor_revision";
constexpr char const kParamMinorRevisionDescription[] = "MHUv2 minor revision, 0 for v2.0, 1 for v2.1";
constexpr char const kParamProductId[] = "product_id";
constexpr char const kParamProductIdDescription[] = "MHUv2 Product ID, MHU Part Number";
constexpr char const kNumChClamped[] = "%s: NUM_CH %u is above the maximum of %u channels, using %u";
constexpr char const kTargetName[] = "MessageHandlingUnitV2";
constexpr char const kTargetDescription[] = "Orvan Message Handling Unit v2";
constexpr char const kTargetVersion[] = "unreleased";
constexpr char const kViewVersion[] = "11.23.25";
constexpr char const kRegisterGroup[] = "Default";

// Published ports.
constexpr char const kPortResetSnd[] = "reset_snd";
constexpr char const kPortBusSnd[] = "wendra_s_snd";
constexpr char const kPortIntAccessR2nr[] = "int_access_r2nr";
constexpr char const kPortIntAccessNr2r[] = "int_access_nr2r";
constexpr char const kPortBusRec[] = "wendra_s_rec";
constexpr char const kPortResetRec[] = "reset_rec";
constexpr char const kPortWakeRequest[] = "wakerequest";
constexpr char const kPortCombinedIrq[] = "mhu_combined_irq";
constexpr char const kPortSndCombinedIrq[] = "snd_combined_irq";
constexpr char const kPortPowerChannel[] = "qchannel_mhu_pwr";
constexpr char const kPortIrq[] = "mhu_irq";
constexpr char const kPortSndIrq[] = "mhu_snd_irq";

}  // namespace msg
}  // namespace MHUv2NS

#endif
