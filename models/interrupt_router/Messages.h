#ifndef MODELS_INTERRUPT_ROUTER_MESSAGES_H
#define MODELS_INTERRUPT_ROUTER_MESSAGES_H

// Texts of the interrupt router, each exactly as the system prints or
// publishes it. Names and values always travel as arguments of the formats
// below, never as formats.

namespace Interrupt_Router_NS {
namespace msg {

constexpr char const kTargetName[] = "Interrupt_Router";
constexpr char const kTargetDescription[] = "Interrupt_Router Controller IP";
constexpr char const kTargetVersion[] = "2.0.34";
constexpr char const kClassification[] = "SystemIP";

// Ports.
constexpr char const kPortBus[] = "wendra_s";
constexpr char const kPortReset[] = "reset_signal";
constexpr char const kPortTamper[] = "tamper_interrupt";
constexpr char const kPortLockdown[] = "lockdown";
constexpr char const kPortSharedInterrupt[] = "shared_interrupt";
/// Followed by the interface number in decimal.
constexpr char const kPortOutPrefix[] = "out_interrupts";
constexpr char const kBusSlaveName[] = "wendraslave";

// Parameters.
constexpr char const kParamRwAccess[] = "rw_access";
constexpr char const kParamRoAccess[] = "ro_access";
constexpr char const kParamNumShdInt[] = "num_shd_int";
constexpr char const kParamNumIci[] = "num_ici";
constexpr char const kParamIciDst[] = "ici_dst";
constexpr char const kParamIciEn[] = "ici_en";
constexpr char const kParamLdeLvl[] = "lde_lvl";
constexpr char const kParamDiagnostics[] = "diagnostics";
constexpr char const kRwAccessDescription[] = "Stream ID of master with Read Write access";
constexpr char const kRoAccessDescription[] = "Stream ID of master";
constexpr char const kNumShdIntDescription[] = "Number of shared interrupts supported";
constexpr char const kNumIciDescription[] = "Number of Interrupt Controllers Interrupt interface";
constexpr char const kIciDstDefault[] = "3,3,3,7,7,7,7,7,7,6,6,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0";
constexpr char const kIciEnDefault[] = "1,1,1,1,1,1,1,1,1,1,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0";
constexpr char const kIciDstDescription[] =
    "Interrupt Controller Destination \n                         \n\t The values range from 0 to (2^16 -1). "
    "\n                         \n\t The bit representation of these values indicate the ICIs \n                    "
    "     \n\t possible for each indexed shared interrupt to be routed to";
constexpr char const kIciEnDescription[] =
    "Interrupt Controller Enable \n                         \n\t The values range from 0 to (2^16 -1). \n      "
    "                   \n\t The bit representation of these values indicate the ICIs \n                         "
    "\n\t to which each indexed shared interrupt are routed to";
constexpr char const kLdeLvlDescription[] =
    "Lockdown Extension Level \n                         \n\t0x0 - LDE.0 is implemented.                         "
    "\n\t0x1 - LDE.1 is implemented.                         \n\t0x2 - LDE.2 is implemented.                      "
    "   \n\tAll other values are Reserved.";
constexpr char const kDiagnosticsDescription[] = "Diagnostics to indicate debug level";
/// The parameter's name, the value given and the value used.
constexpr char const kClamped[] = "%s %u is more than this router supports; %u is used\n";

// Register names.
constexpr char const kIntRtrCtrl[] = "INT_RTR_CTRL";
constexpr char const kLdCtrl[] = "LD_CTRL";
constexpr char const kShdIntInfo[] = "SHD_INT_INFO";
constexpr char const kShdIntCfg[] = "SHD_INT_CFG";
constexpr char const kShdIntLctrl[] = "SHD_INT_LCTRL";
constexpr char const kShdIntSel[] = "SHD_INT_SEL";
constexpr char const kIntRtrTmpSt[] = "INT_RTR_TMP_ST";
constexpr char const kIntRtrCap[] = "INT_RTR_CAP";
constexpr char const kIntRtrCfg[] = "INT_RTR_CFG";

/// Interface, input index, route, "Set" or "Clear".
constexpr char const kRouteDiagnostic[] =
    "Interrupt_Router::setOutInterrupts(): ICI: %u, Interrupt Num: %u, Interrupt Route: 0x%x, Signal State: %s\n";
constexpr char const kSet[] = "Set";
constexpr char const kClear[] = "Clear";

constexpr char const kRouteListTooLong[] =
    "Write error: Array size can be max upto the NUM_INTERRUPTS\nThe content of the array is undefined\n";

// Register access.
constexpr char const kLdCtrlReadReserved[] =
    "Read error: ld_ctrl.reg_data is reserved when LDE.1 or LDE.2 is not implemented\n";
constexpr char const kInfoReadRaz[] = "Read error: shd_int_sel.reg_data > NUM_SHD_INT. "
                                      "shd_int_info[shd_int_sel.reg_data].reg_data fields are RAZ/WI\n";
constexpr char const kCfgReadRaz[] = "Read error: shd_int_sel.reg_data > NUM_SHD_INT. "
                                     "shd_int_cfg[shd_int_sel.reg_data].reg_data fields are RAZ/WI\n";
constexpr char const kLctrlReadRaz[] = "Read error: shd_int_sel.reg_data > NUM_SHD_INT. "
                                       "shd_int_lctrl[shd_int_sel.reg_data].reg_data fields are RAZ/WI\n";
constexpr char const kTmpStNotAvailable[] = "Register not available when LDE_LVL is zero\n";
/// The master identifier follows.
constexpr char const kTmpStReadRefused[] =
    "Read error: int_rtr_tmp_st.reg_data cannot be accessed by master with ID:\n%u\n";
constexpr char const kTmpStWriteRefused[] =
    "Write error: int_rtr_tmp_st.reg_data cannot be accessed by master with ID:\n%u\n";
/// The offset follows.
constexpr char const kReadInvalid[] = "Read access error: Invalid address 0x%llx\n";
constexpr char const kWriteInvalid[] = "Write access error: Invalid address 0x%llx\n";
constexpr char const kLockdownNotAvailable[] = " Lockdown Interface not available for LDE_LVL other than 1 and 2\n";
constexpr char const kLdCtrlLocked[] =
    "Write error:ld_ctrl.reg_data.LOCK is not updateable when lockdown state is Partial/Full\n";
constexpr char const kCfgWriteRaz[] = "Write error: shd_int_sel.reg_data > NUM_SHD_INT. "
                                      "shd_int_cfg[shd_int_sel.reg_data].reg_data fields are RAZ/WI\n";
constexpr char const kCfgWriteFull[] =
    "Write error: shd_int_cfg[shd_int_sel.reg_data].reg_data cannot be updated when lockdown state is Full\n";
constexpr char const kCfgWriteLocked[] = "Write error: shd_int_cfg[shd_int_sel.reg_data].reg_data cannot be updated "
                                         "when shd_int_lctrl[shd_int_sel.reg_data].reg_data.LOCK is set\n";
constexpr char const kLctrlWriteRaz[] = "Write error: shd_int_sel.reg_data > NUM_SHD_INT. "
                                        "shd_int_lctrl[shd_int_sel.reg_data].reg_data fields are RAZ/WI\n";
constexpr char const kLctrlNotAvailable[] =
    " Shared Interrupt Lockdown Interface not available for LDE_LVL other than two\n";
constexpr char const kLctrlWriteFull[] =
    " Cannot update shd_int_lctrl[shd_int_sel.reg_data].reg_data.LOCK when lockdown state is Full\n";
constexpr char const kLctrlWritePartial[] =
    " Cannot unlock shd_int_lctrl[shd_int_sel.reg_data].reg_data.LOCK when lockdown state is Partial\n";

}  // namespace msg
}  // namespace Interrupt_Router_NS

#endif
