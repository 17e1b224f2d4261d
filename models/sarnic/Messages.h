/*
 * Gathers the accelerator's string constants: names of ports and children, parameter names with
 * their defaults and descriptions, and the names, formats and fields of the trace sources. Nothing
 * runs here; Sarnic.cpp hands the port names to publishPort, the suffixes to makeChildName and the
 * master's child port names to getPort. Names serve as lookup keys for whatever connects,
 * configures or traces the component, so changing a text changes its outside interface even though
 * the code still compiles. Constexpr arrays at namespace scope have internal linkage, so several
 * source files can include this header without clashing definitions.
 */
#ifndef MODELS_SARNIC_MESSAGES_H
#define MODELS_SARNIC_MESSAGES_H

// Texts of the crypto accelerator component, each exactly as the system
// publishes it.

namespace ns_Sarnic {
namespace msg {

// Target information and debug view.
constexpr char const kTargetName[] = "Sarnic";
constexpr char const kTargetDescription[] = "Sarnic Model";
constexpr char const kTargetClassification[] = "Peripheral";
constexpr char const kTargetVersion[] = "11.23.25";
constexpr char const kRegisterGroup[] = "Default";

// Ports and children.
constexpr char const kPortSlave[] = "wendra_s";
constexpr char const kPortCode[] = "wendra_code";
constexpr char const kPortDma[] = "wendra_m";
constexpr char const kPortNvm[] = "wendra_nvm";
constexpr char const kPortIrq[] = "irq";
constexpr char const kPortIsIdle[] = "is_idle";
constexpr char const kPortCoreClk[] = "core_clk";
constexpr char const kPortSysRstN[] = "sys_rst_n";
constexpr char const kPortPoResetN[] = "po_reset_n";
// Base name of an array of 128 ports published through publishPortArray; a single line is
// addressed with its index, from dcu_en[0] to dcu_en[127].
constexpr char const kPortDcuEn[] = "dcu_en";
constexpr char const kPortLcs[] = "lcs";
// makeChildName puts the instance name in front: an instance called "acc" gets the child
// "acc:wendra_s_bus_slave". The four suffixes must stay distinct, or two children would share a
// name.
constexpr char const kSlaveSuffix[] = "wendra_s_bus_slave";
constexpr char const kCodeSlaveSuffix[] = "wendra_code_bus_slave";
constexpr char const kDmaMasterSuffix[] = "wendra_m_bus_master";
constexpr char const kNvmMasterSuffix[] = "wendra_nvm_bus_master";
// Ports of the bus slave and bus master children.
constexpr char const kChildSlaveBus[] = "wendra_s";
// Looked up on a bus master child, not on the accelerator. The text equals kPortDma, yet
// attachMaster uses it for both masters, so the NVM master's own bus port is also found as
// wendra_m while the published port is wendra_nvm.
constexpr char const kChildMasterBus[] = "wendra_m";
// attachMaster connects a TransactionMasterControl to this port to obtain the generator that
// issues the core's transfers.
constexpr char const kChildMasterControl[] = "control";

// Parameters.
constexpr char const kParamDefaultDcuCm[] = "DEFAULT_DCU_VAL_LCS_CM";
// The DCU defaults and the permanent disable masks each have one parameter per lifecycle state
// (CM, DM, RMA, Secure), so a further state needs a name and a description in both groups.
constexpr char const kParamDefaultDcuDm[] = "DEFAULT_DCU_VAL_LCS_DM";
constexpr char const kParamDefaultDcuRma[] = "DEFAULT_DCU_VAL_LCS_RMA";
constexpr char const kParamDefaultDcuSecure[] = "DEFAULT_DCU_VAL_LCS_SECURE";
constexpr char const kParamDisableMaskCm[] = "DCU_PERMANENT_DISABLE_MASK_VAL_LCS_CM";
constexpr char const kParamDisableMaskDm[] = "DCU_PERMANENT_DISABLE_MASK_VAL_LCS_DM";
constexpr char const kParamDisableMaskRma[] = "DCU_PERMANENT_DISABLE_MASK_VAL_LCS_RMA";
constexpr char const kParamDisableMaskSecure[] = "DCU_PERMANENT_DISABLE_MASK_VAL_LCS_SECURE";
constexpr char const kParamDcuBitsInSdeSync[] = "DCU_BITS_IN_SDE_SYNC";
// readParameters copies this setting from the core's configuration into disableDevice_, which the
// bus paths, masters, outputs and resets test.
constexpr char const kParamDisableDevice[] = "DISABLE_DEVICE";
constexpr char const kParamRngSeed[] = "RNG_SEED";
constexpr char const kParamOtpReadModifyWrite[] = "OTP_READ_MODIFY_WRITE";
constexpr char const kParamKrtlVal[] = "KRTL_VAL";
constexpr char const kParamIcvDcuRestrictionMask[] = "ICV_DCU_RESTRICTION_MASK";
constexpr char const kParamRemoveGhashEngine[] = "REMOVE_GHASH_ENGINE";
constexpr char const kParamUserOtpFilteringDisable[] = "USER_OTP_FILTERING_DISABLE";
constexpr char const kParamOtpAddrWidthDef[] = "OTP_ADDR_WIDTH_DEF";

// 32 hex digits of 4 bits each, so all 128 bits are one. Standard C++ has no built-in 128-bit
// integer type, so values of this width travel as text.
constexpr char const kAllOnes128[] = "0xFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF";
// Not padded to 32 digits: code that parses the 128-bit texts has to accept short forms as well as
// full-length ones.
constexpr char const kDefaultDcuSecure[] = "0x0";
// 0x90 is 0x80 + 0x10, so bits 7 and 4 are set and the other 126 are clear.
constexpr char const kDefaultDcuBitsInSdeSync[] = "0x90";
constexpr char const kDefaultKrtlVal[] = "0x7c5e91b3a2f846d0e3b917c64a2d58f1";
// The upper 16 digits are zero and the lower 16 are f, so bits 127 to 64 are clear and bits 63 to
// 0 are set.
constexpr char const kDefaultIcvDcuRestrictionMask[] = "0x0000000000000000ffffffffffffffff";

// Neighbouring literals are joined with nothing between them, so the space that ends a piece
// belongs to the sentence; without it two words would run together in the published text.
constexpr char const kDescriptionDefaultDcuCm[] =
    "Defines the default Debug Control Unit (DCU) values to load in Chip Manufacture (CM) Lifecycle State (LCS). "
    "By default, all debugging is enabled in CM. (128-bit hex)";
constexpr char const kDescriptionDefaultDcuDm[] =
    "Defines the default Debug Control Unit (DCU) values to load in Device Manufacture (DM) Lifecycle State (LCS). "
    "By default, all debugging is enabled in DM. (128-bit hex)";
constexpr char const kDescriptionDefaultDcuRma[] =
    "Defines the default Debug Control Unit (DCU) values to load in Return Merchandise Authorization (RMA) "
    "Lifecycle State (LCS). By default, all debugging is enabled in RMA. (128-bit hex)";
// The statement that debugging is disabled agrees with kDefaultDcuSecure, where no bit is set; the
// default and this sentence have to change together.
constexpr char const kDescriptionDefaultDcuSecure[] =
    "Defines the default Debug Control Unit (DCU) values to load in Secure Lifecycle State (LCS). By default, all "
    "debugging is disabled in SE. (128-bit hex)";
constexpr char const kDescriptionDisableMaskCm[] =
    "Defines the permanent disable mask for Debug Control Unit (DCU) in Chip Manufacture (CM) Lifecycle State "
    "(LCS). (128-bit hex)";
constexpr char const kDescriptionDisableMaskDm[] =
    "Defines the permanent disable mask for Debug Control Unit (DCU) in Device Manufacture (DM) Lifecycle State "
    "(LCS). (128-bit hex)";
constexpr char const kDescriptionDisableMaskRma[] =
    "Defines the permanent disable mask for Debug Control Unit (DCU) in Return Merchandise Authorization (RMA) "
    "Lifecycle State (LCS). (128-bit hex)";
constexpr char const kDescriptionDisableMaskSecure[] =
    "Defines the permanent disable mask for Debug Control Unit (DCU) in Secure Lifecycle State (LCS). (128-bit hex)";
constexpr char const kDescriptionDcuBitsInSdeSync[] =
    "Defines the specific Debug Control Unit (DCU) bits that are used for secure debug. (128-bit hex)";
constexpr char const kDescriptionDisableDevice[] = "Disable device and ignore all interfaces";
// Zero is a special value, not a fixed seed: with the current time as seed two runs can draw
// different numbers, so a repeatable run needs a non-zero value.
constexpr char const kDescriptionRngSeed[] = "Seed value for random number generator, if 0 : use current time";
// A number with three modes, not a flag. In mode 1 an OTP word holding 0xC that is written with
// 0xA becomes 0xC ^ 0xA = 0x6.
constexpr char const kDescriptionOtpReadModifyWrite[] =
    "0: No Read modify write. 1: Data written is XOR of data in OTP and new data written. 2: Data written simulate "
    "OTP memory behavior";
constexpr char const kDescriptionKrtlVal[] = "The Krtl value. (128-bit hex)";
constexpr char const kDescriptionIcvDcuRestrictionMask[] = "The ICV DCU restriction mask parameter. (128-bit hex)";
constexpr char const kDescriptionRemoveGhashEngine[] = "Set True to remove the GHASH engine";
constexpr char const kDescriptionUserOtpFilteringDisable[] =
    "User area in OTP can be written in all LCS, and not just in CM LCS";
// The listed sizes follow 4 << width bytes, as the width counts 32-bit words: 0x6 gives 4 * 64 =
// 256 bytes and 0xb gives 4 * 2048 = 8192.
constexpr char const kDescriptionOtpAddrWidthDef[] =
    "Define OTP address width (0x6=256B, 0x7=512B, 0x8=1024B, 0x9=2048B, 0xa=4096B, 0xb=8192B)";

// Trace sources, in registration order.
constexpr char const kRegisterRead[] = "RegisterRead";
// Names inside %{...} refer to trace fields by their text, such as OFFSET for kFieldOffset, and a
// bracketed list gives the words shown in place of the raw value. Renaming a field means changing
// the formats that name it.
constexpr char const kRegisterReadDescription[] =
    "Register read. %{NSECURE:(S|NS)} register read of %{NAME} at %{OFFSET}, returns %{DATA} is "
    "%{STATUS:(OK|IGNORE)}";
constexpr char const kRegisterWrite[] = "RegisterWrite";
constexpr char const kRegisterWriteDescription[] =
    "Register write. %{NSECURE:(S|NS)} register write of %{NAME} at %{DATA} to %{OFFSET} updated value "
    "%{UPDATED} is %{STATUS:(OK|IGNORE)}";
constexpr char const kRunLog[] = "RunLog";
// TYPE and MSG correspond to the two arguments of Sarnic::runLog, a bool and the message text.
constexpr char const kRunLogDescription[] = "Run Log. %{TYPE:(Error|Warning)} : %{MSG}";
constexpr char const kInterfaceWendraS[] = "TraceInterfaceWENDRA_S";
// Fired once for an aligned word access, with the answer of the core's hook as status; an access
// of another width or alignment is aborted before the event.
constexpr char const kInterfaceWendraSDescription[] =
    "Interface trace for Wendra Slave(Device) WENDRA_S %{STATUS:(OK|Fail)}";
constexpr char const kInterfaceWendraCode[] = "TraceInterfaceWENDRA_CODE";
// A write can show OK here although the bus gets an abort, because the event carries the core's
// answer while codePortWrite of an enabled device refuses the write anyway.
constexpr char const kInterfaceWendraCodeDescription[] =
    "Interface trace for Wendra Slave(Device) WENDRA_CODE %{STATUS:(OK|Fail)}";
constexpr char const kInterfaceWendraM[] = "TraceInterfaceWENDRA_M";
// One event stands for a whole request: 16 bytes moved as two accesses of 8 bytes are traced once.
constexpr char const kInterfaceWendraMDescription[] = "Interface trace for Wendra master WENDRA_M %{STATUS:(OK|Fail)}";
constexpr char const kInterfaceWendraNvm[] = "TraceInterfaceWENDRA_NVM";
constexpr char const kInterfaceWendraNvmDescription[] =
    "Interface trace for Wendra master WENDRA_NVM %{STATUS:(OK|Fail)}";
constexpr char const kInterfaceIrq[] = "TraceInterfaceIRQ";
constexpr char const kInterfaceIrqDescription[] = "Interface trace for Signal IRQ %{STATUS:(SET|CLEAR)}";
constexpr char const kInterfaceIsIdle[] = "TraceInterfaceIS_IDLE";
constexpr char const kInterfaceIsIdleDescription[] = "Interface trace for Signal IS_IDLE %{STATUS:(SET|CLEAR)}";
constexpr char const kInterfaceCoreClk[] = "TraceInterfaceCORE_CLK";
constexpr char const kInterfaceCoreClkDescription[] = "Interface trace for CORE_CLK";
constexpr char const kInterfaceSysRstN[] = "TraceInterfaceSYS_RST_N";
constexpr char const kInterfaceSysRstNDescription[] = "Interface trace for Signal SYS_RST_N %{STATUS:(SET|CLEAR)}";
constexpr char const kInterfacePoResetN[] = "TraceInterfacePO_RESET_N";
constexpr char const kInterfacePoResetNDescription[] = "Interface trace for Signal PO_RESET_N %{STATUS:(SET|CLEAR)}";
constexpr char const kInterfaceDcuEn[] = "TraceInterfaceDCU_EN";
// An event describes a single line, so a change of several lines shows up as several events with
// different INDEX values.
constexpr char const kInterfaceDcuEnDescription[] = "Interface trace for Signal DCU_EN %{INDEX} %{STATUS:(SET|CLEAR)}";
constexpr char const kInterfaceLcs[] = "TraceInterfaceLCS";
// Shows DATA instead of SET or CLEAR, because this port carries a 32-bit number and not a level.
constexpr char const kInterfaceLcsDescription[] = "Interface trace for Value LCS %{DATA}";

// Trace fields.
constexpr char const kFieldStatus[] = "STATUS";
// STATUS is one field name with several descriptions, as its meaning depends on the source. For a
// register read, false means that the core's hook or the register's filter refused the access.
constexpr char const kFieldStatusRead[] = "status of register access, true : OK, false : ignore";
constexpr char const kFieldStatusWrite[] = "Register of register access";
constexpr char const kFieldStatusMemory[] = "Memory access status";
constexpr char const kFieldStatusSignal[] = "True : Signal Set, Clear : Signal Clear";
constexpr char const kFieldOffset[] = "OFFSET";
constexpr char const kFieldOffsetDescription[] = "Register access offset";
constexpr char const kFieldNsecure[] = "NSECURE";
constexpr char const kFieldNsecureDescription[] = "True when the access is not a secure access";
constexpr char const kFieldPrivileged[] = "PRIVILEGED";
constexpr char const kFieldPrivilegedDescription[] = "True when the access is privileged access";
constexpr char const kFieldData[] = "DATA";
// After a refused read this is the value that came in with the call, since the register is not
// read.
constexpr char const kFieldDataRead[] = "The data returned by the component";
constexpr char const kFieldDataWritten[] = "The data written to the register";
constexpr char const kFieldDataValue[] = "Data value";
constexpr char const kFieldUpdated[] = "UPDATED";
// Taken with getValue after the write, so it can differ from DATA when the register does not
// accept every bit; after a refused write it is the unchanged content.
constexpr char const kFieldUpdatedDescription[] = "Updated value of register";
constexpr char const kFieldRegString[] = "REGSTRING";
// Produced by the register's toString, which the register paths call only while the trace source
// is armed.
constexpr char const kFieldRegStringDescription[] = "The text description of the register value";
constexpr char const kFieldType[] = "TYPE";
constexpr char const kFieldTypeDescription[] = "Error or Warning Message.";
constexpr char const kFieldMsg[] = "MSG";
constexpr char const kFieldMsgDescription[] = "Run log message.";
constexpr char const kFieldIsRead[] = "IS_READ";
constexpr char const kFieldIsReadDescription[] = "Read access request";
constexpr char const kFieldAddr[] = "ADDR";
constexpr char const kFieldAddrDescription[] = "Address";
constexpr char const kFieldSize[] = "SIZE";
// A byte count: 4 for a register access, beat width times beats on the code port, and the full
// request length on the masters.
constexpr char const kFieldSizeDescription[] = "SIZE";
constexpr char const kFieldIndex[] = "INDEX";
constexpr char const kFieldIndexDescription[] = "Bit-number";

}  // namespace msg
}  // namespace ns_Sarnic

#endif
