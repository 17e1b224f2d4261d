#include "platform/host/HostParameterFilters.h"

#include <cstdint>
#include <limits>

namespace {

constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

// The firewall's list defaults: one value for each of 32 components.
constexpr char const kZeros32[] = "0x0,0x0,0x0,0x0,0x0,0x0,0x0,0x0,0x0,0x0,0x0,0x0,0x0,0x0,0x0,0x0,0x0,0x0,0x0,0x0,0x0,"
                                  "0x0,0x0,0x0,0x0,0x0,0x0,0x0,0x0,0x0,0x0,0x0";
constexpr char const kThrees32[] = "0x3,0x3,0x3,0x3,0x3,0x3,0x3,0x3,0x3,0x3,0x3,0x3,0x3,0x3,0x3,0x3,0x3,0x3,0x3,0x3,"
                                   "0x3,0x3,0x3,0x3,0x3,0x3,0x3,0x3,0x3,0x3,0x3,0x3";
constexpr char const kIdWidths32[] = "0x1F,0x1F,0x1F,0x1F,0x1F,0x1F,0x1F,0x1F,0x1F,0x1F,0x1F,0x1F,0x1F,0x1F,0x1F,0x1F,"
                                     "0x1F,0x1F,0x1F,0x1F,0x1F,0x1F,0x1F,0x1F,0x1F,0x1F,0x1F,0x1F,0x1F,0x1F,0x1F,0x1F";
constexpr char const kMaxRegionSizes32[] =
    "0x0C,0x0C,0x0C,0x0C,0x0C,0x0C,0x0C,0x0C,0x0C,0x0C,0x0C,0x0C,0x0C,0x0C,0x0C,0x0C,0x0C,0x0C,0x0C,0x0C,0x0C,0x0C,"
    "0x0C,0x0C,0x0C,0x0C,0x0C,0x0C,0x0C,0x0C,0x0C,0x0C";
constexpr char const kRegionCounts32[] = "255,255,255,255,255,255,255,255,255,255,255,255,255,255,255,255,255,255,255,"
                                         "255,255,255,255,255,255,255,255,255,255,255,255,255";

}  // namespace

namespace Meridan_NMS {

FilterOverrideRow const kHostClusterFilterRows[24] = {
    {0x90000041u, "CLUSTER_ID", vexal::VOKA_PARAM_INT, "", 0, 65535, 0, "0"},
    {0x90000042u, "GICDISABLE", vexal::VOKA_PARAM_BOOL, "", kMin, kMax, 1, "true"},
    {0x90000043u, "cpu0.RVBARADDR", vexal::VOKA_PARAM_INT, "", 0, 0xFFFFFFFFFFll, 0, "0"},
    {0x90000048u, "cpu1.RVBARADDR", vexal::VOKA_PARAM_INT, "", 0, 0xFFFFFFFFFFll, 0, "0"},
    {0x9000004Du, "cpu2.RVBARADDR", vexal::VOKA_PARAM_INT, "", 0, 0xFFFFFFFFFFll, 0, "0"},
    {0x90000052u, "cpu3.RVBARADDR", vexal::VOKA_PARAM_INT, "", 0, 0xFFFFFFFFFFll, 0, "0"},
    {0x50000057u, "dcache-state_modelled", vexal::VOKA_PARAM_BOOL, "", kMin, kMax, 0, "false", 1},
    {0x50000058u, "icache-state_modelled", vexal::VOKA_PARAM_BOOL, "", kMin, kMax, 0, "false", 1},
    {0x10000044u, "cpu0.semihosting-heap_base", vexal::VOKA_PARAM_INT, "", 0, 0xFFFFFFFFll, 0x80080000ll, "0x80080000"},
    {0x10000045u, "cpu0.semihosting-heap_limit", vexal::VOKA_PARAM_INT, "", 0, 0xFFFFFFFFll, 0x80180000ll,
     "0x80180000"},
    {0x10000046u, "cpu0.semihosting-stack_base", vexal::VOKA_PARAM_INT, "", 0, 0xFFFFFFFFll, 0x80380000ll,
     "0x80380000"},
    {0x10000047u, "cpu0.semihosting-stack_limit", vexal::VOKA_PARAM_INT, "", 0, 0xFFFFFFFFll, 0x80280000ll,
     "0x80280000"},
    {0x10000049u, "cpu1.semihosting-heap_base", vexal::VOKA_PARAM_INT, "", 0, 0xFFFFFFFFll, 0x80480000ll, "0x80480000"},
    {0x1000004Au, "cpu1.semihosting-heap_limit", vexal::VOKA_PARAM_INT, "", 0, 0xFFFFFFFFll, 0x80580000ll,
     "0x80580000"},
    {0x1000004Bu, "cpu1.semihosting-stack_base", vexal::VOKA_PARAM_INT, "", 0, 0xFFFFFFFFll, 0x80780000ll,
     "0x80780000"},
    {0x1000004Cu, "cpu1.semihosting-stack_limit", vexal::VOKA_PARAM_INT, "", 0, 0xFFFFFFFFll, 0x80680000ll,
     "0x80680000"},
    {0x1000004Eu, "cpu2.semihosting-heap_base", vexal::VOKA_PARAM_INT, "", 0, 0xFFFFFFFFll, 0x80880000ll, "0x80880000"},
    {0x1000004Fu, "cpu2.semihosting-heap_limit", vexal::VOKA_PARAM_INT, "", 0, 0xFFFFFFFFll, 0x80980000ll,
     "0x80980000"},
    {0x10000050u, "cpu2.semihosting-stack_base", vexal::VOKA_PARAM_INT, "", 0, 0xFFFFFFFFll, 0x80B80000ll,
     "0x80b80000"},
    {0x10000051u, "cpu2.semihosting-stack_limit", vexal::VOKA_PARAM_INT, "", 0, 0xFFFFFFFFll, 0x80A80000ll,
     "0x80a80000"},
    {0x10000053u, "cpu3.semihosting-heap_base", vexal::VOKA_PARAM_INT, "", 0, 0xFFFFFFFFll, 0x80C80000ll, "0x80c80000"},
    {0x10000054u, "cpu3.semihosting-heap_limit", vexal::VOKA_PARAM_INT, "", 0, 0xFFFFFFFFll, 0x80D80000ll,
     "0x80d80000"},
    {0x10000055u, "cpu3.semihosting-stack_base", vexal::VOKA_PARAM_INT, "", 0, 0xFFFFFFFFll, 0x80F80000ll,
     "0x80f80000"},
    {0x10000056u, "cpu3.semihosting-stack_limit", vexal::VOKA_PARAM_INT, "", 0, 0xFFFFFFFFll, 0x80E80000ll,
     "0x80e80000"},
};
FilterOverrideRow const kHostLabellerFilterRows[1] = {
    {0x9000002Au, "label", vexal::VOKA_PARAM_INT, "The label to apply to all transactions flowing through the labeller",
     0, 65535, 0, "0"},
};
FilterOverrideRow const kHostInterruptControllerFilterRows[13] = {
    {0x90000059u, "NUM_CPUS", vexal::VOKA_PARAM_INT, "number of interfaces to support", 1, 8, 1, "1"},
    {0x9000005Au, "NUM_SPIS", vexal::VOKA_PARAM_INT, "number of interrupt pins", 0, 480, 224, "224"},
    {0x9000005Bu, "interface0.core_id", vexal::VOKA_PARAM_INT, "The core id of interface0 in the cluster", 0, 15, 0,
     "0"},
    {0x9000005Cu, "interface0.inout_port_number_to_use", vexal::VOKA_PARAM_INT,
     "Which ppiN port is used for this interface.", 0, 7, 0, "0"},
    {0x9000005Du, "interface1.cluster_id", vexal::VOKA_PARAM_INT,
     "The CLUSTERID of the core you want to appear as interface1 in the VGIC.", 0, 15, 0, "0"},
    {0x9000005Eu, "interface1.core_id", vexal::VOKA_PARAM_INT, "The core id of interface1 in the cluster", 0, 15, 0,
     "0"},
    {0x9000005Fu, "interface1.inout_port_number_to_use", vexal::VOKA_PARAM_INT,
     "Which ppiN port is used for this interface.", 0, 7, 1, "1"},
    {0x90000060u, "interface2.cluster_id", vexal::VOKA_PARAM_INT,
     "The CLUSTERID of the interface you want to appear as 'core0' in the VGIC.", 0, 15, 0, "0"},
    {0x90000061u, "interface2.core_id", vexal::VOKA_PARAM_INT, "The core id of 'core0' in the cluster", 0, 15, 0, "0"},
    {0x90000062u, "interface2.inout_port_number_to_use", vexal::VOKA_PARAM_INT,
     "Which ppiN port is used for this interface.", 0, 7, 2, "2"},
    {0x90000063u, "interface3.cluster_id", vexal::VOKA_PARAM_INT,
     "The CLUSTERID of the interface you want to appear as interface3 in the VGIC.", 0, 15, 0, "0"},
    {0x90000064u, "interface3.core_id", vexal::VOKA_PARAM_INT, "The core id of interface3 in the cluster", 0, 15, 0,
     "0"},
    {0x90000065u, "interface3.inout_port_number_to_use", vexal::VOKA_PARAM_INT,
     "Which ppiN port is used for this interface.", 0, 7, 3, "3"},
};
FilterOverrideRow const kHostSystemCtrlRegsFilterRows[4] = {
    {0x50000040u, "EXT_SYS0_CPUWAIT_WEN", vexal::VOKA_PARAM_BOOL, "EXT_SYS0_RST_CTRL CPU WAIT field write enable", kMin,
     kMax, 1, "true"},
    {0x90000066u, "HOST_CPU_TYPE", vexal::VOKA_PARAM_INT,
     "Host processor type: 0 Vantel-H32, 1 Vantel-H35, 2 Vantel-H52, 3 Vantel-H57", 0, 3, 1, "1"},
    {0x90000067u, "num_cores", vexal::VOKA_PARAM_INT, "Number of cores in cluster", 1, 4, 4, "4"},
    {0x90000068u, "num_extsys", vexal::VOKA_PARAM_INT, "Number of External Systems", 0, 4, 0, "0"},
};
FilterOverrideRow const kHostSystemIdFilterRows[1] = {
    {0x90000069u, "NUM_EXTSYS", vexal::VOKA_PARAM_INT, "Number of External System Implemented", 0, 4, 1, "1"},
};
FilterOverrideRow const kHostTimerFilterRows[2] = {
    {0x9000006Au, "frame_security", vexal::VOKA_PARAM_STRING,
     "Hard-wired/configurable security for frames (N/S/X, one character per timer frame)", kMin, kMax, 0, ""},
    {0x9000006Bu, "num_timers", vexal::VOKA_PARAM_INT, "Number of timer frames", 1, 8, 1, "1"},
};
FilterOverrideRow const kHostProbeFilterRows[1] = {
    {0x90000000u, "diagnostics", vexal::VOKA_PARAM_INT, "Diagnostics", 0, 4, 0, "0"},
};
FilterOverrideRow const kHostClock32MhzFilterRows[1] = {
    {0x90000010u, "mul", vexal::VOKA_PARAM_INT,
     "Clock Rate Multiplier. This parameter is not exposed via VOKA and can only be set in Quenta", kMin, kMax, 1, "1"},
};
FilterOverrideRow const kHostWatchdogFilterRows[1] = {
    {0x9000006Cu, "NONSECURE", vexal::VOKA_PARAM_BOOL, "Non-Secure", kMin, kMax, 0, "false"},
};
FilterOverrideRow const kHostBootRegsFilterRows[1] = {
    {0x9000006Du, "RW_ACCESS", vexal::VOKA_PARAM_INT, "Stream ID of master for BIR write access", 0, 32, 0, "0"},
};
FilterOverrideRow const kHostMailboxFilterRows[3] = {
    {0x9000003Au, "NUM_CH", vexal::VOKA_PARAM_INT, "Number of device channels", 1, 124, 1, "1"},
    {0x9000003Bu, "minor_revision", vexal::VOKA_PARAM_INT, "MHUv2 minor revision", 0, 1, 0, "0"},
    {0x9000003Cu, "product_id", vexal::VOKA_PARAM_INT, "MHU part number", 0, 4095, 0, "0"},
};
FilterOverrideRow const kHostCounterFilterRows[2] = {
    {0x9000006Eu, "base_frequency", vexal::VOKA_PARAM_INT, "Reset value for CNTFID0, base frequency in Hz", kMin, kMax,
     100000000, "100000000"},
    {0x90000075u, "non_arch_start_at_default", vexal::VOKA_PARAM_BOOL,
     "Firmware is expected to enable the timer at boot time. However, turning this parameter on is a model-specific "
     "way of enabling the counter module out of reset.",
     kMin, kMax, 0, "false"},
};
FilterOverrideRow const kHostRefCounterFilterRows[8] = {
    {0x9000006Fu, "cntcidr0123_C", vexal::VOKA_PARAM_INT, "Values to be returned for control-frame CIDR registers",
     kMin, kMax, 0, "0"},
    {0x90000070u, "cntcidr0123_R", vexal::VOKA_PARAM_INT, "Values to be returned for read-frame CIDR registers", kMin,
     kMax, 0, "0"},
    {0x90000071u, "cntpidr0123_C", vexal::VOKA_PARAM_INT, "Values to be returned for control-frame PIDR registers 0-3",
     kMin, kMax, 0, "0"},
    {0x90000072u, "cntpidr0123_R", vexal::VOKA_PARAM_INT, "Values to be returned for read-frame PIDR registers 0-3",
     kMin, kMax, 0, "0"},
    {0x90000073u, "cntpidr4567_C", vexal::VOKA_PARAM_INT, "Values to be returned for control-frame PIDR registers 4-7",
     kMin, kMax, 0, "0"},
    {0x90000074u, "cntpidr4567_R", vexal::VOKA_PARAM_INT, "Values to be returned for read-frame PIDR registers 4-7",
     kMin, kMax, 0, "0"},
    {0x90000076u, "readonly_is_WI", vexal::VOKA_PARAM_BOOL, "Ignore (rather than failing) on writes to read-frame",
     kMin, kMax, 0, "false"},
    {0x90000077u, "use_real_time", vexal::VOKA_PARAM_BOOL,
     "Update the Generic Timer counter at a real-time base frequency instead of simulator time", kMin, kMax, 0,
     "false"},
};
FilterOverrideRow const kHostRouterFilterRows[4] = {
    {0x90000078u, "ici_dst", vexal::VOKA_PARAM_STRING, "Interrupt Controller Destination", kMin, kMax, 0, ""},
    {0x90000079u, "ici_en", vexal::VOKA_PARAM_STRING, "Interrupt Controller Enable", kMin, kMax, 0, ""},
    {0x9000007Au, "num_ici", vexal::VOKA_PARAM_INT, "Number of Interrupt Controllers Interrupt interface", 2, 16, 2,
     "2"},
    {0x9000007Bu, "num_shd_int", vexal::VOKA_PARAM_INT, "Number of shared interrupts supported", 0, 65536, 2, "2"},
};
FilterOverrideRow const kHostFirewallFilterRows[16] = {
    {0x5000007Cu, "BYPASS_IF_ST", vexal::VOKA_PARAM_BOOL, "BYPASS_IF_ST", kMin, kMax, 1, "true"},
    {0x9000007Du, "CONFIG_FILE", vexal::VOKA_PARAM_STRING, "CONFIG_FILE", kMin, kMax, 0, ""},
    {0x9000007Eu, "LDE_LVL", vexal::VOKA_PARAM_INT, "LDE_LVL", 0, 2, 0, "0"},
    {0x9000007Fu, "ME_LVL", vexal::VOKA_PARAM_STRING, "ME_LVL", kMin, kMax, 0, kZeros32},
    {0x90000080u, "MNRS", vexal::VOKA_PARAM_STRING, "MNRS", kMin, kMax, 0, kThrees32},
    {0x90000081u, "MST_ID_WIDTH", vexal::VOKA_PARAM_STRING, "MST_ID_WIDTH", kMin, kMax, 0, kIdWidths32},
    {0x90000082u, "MXRS", vexal::VOKA_PARAM_STRING, "MXRS", kMin, kMax, 0, kMaxRegionSizes32},
    {0x90000083u, "NUM_FC", vexal::VOKA_PARAM_INT, "NUM_FC", 0, 31, 31, "31"},
    {0x90000084u, "NUM_MPE", vexal::VOKA_PARAM_STRING, "NUM_MPE", kMin, kMax, 0, kThrees32},
    {0x90000085u, "NUM_RGN", vexal::VOKA_PARAM_STRING, "NUM_RGN", kMin, kMax, 0, kRegionCounts32},
    {0x90000086u, "PE_LVL", vexal::VOKA_PARAM_STRING, "PE_LVL", kMin, kMax, 0, kZeros32},
    {0x90000087u, "RSE_LVL", vexal::VOKA_PARAM_STRING, "RSE_LVL", kMin, kMax, 0, kZeros32},
    {0x90000088u, "SE_LVL", vexal::VOKA_PARAM_INT, "SE_LVL", 0, 2, 1, "1"},
    {0x90000089u, "SINGLE_MST", vexal::VOKA_PARAM_STRING, "SINGLE_MST", kMin, kMax, 0, kZeros32},
    {0x9000008Au, "SRE_LVL", vexal::VOKA_PARAM_INT, "SRE_LVL", 0, 1, 0, "0"},
    {0x9000008Bu, "TE_LVL", vexal::VOKA_PARAM_STRING, "TE_LVL", kMin, kMax, 0, kZeros32},
};
FilterOverrideRow const kHostPpuFilterRows[13] = {
    {0x9000008Cu, "default_pwr_dyn_en", vexal::VOKA_PARAM_BOOL,
     "Whether to enable dynamic power mode transition by default", kMin, kMax, 0, "false"},
    {0x9000008Du, "device_channels", vexal::VOKA_PARAM_INT, "Number of device channels (0: P-Channel, 1-8: Q-Channels)",
     0, 8, 0, "0"},
    {0x9000008Eu, "dynamic_off", vexal::VOKA_PARAM_BOOL, "Dynamic Off", kMin, kMax, 0, "false"},
    {0x9000008Fu, "dynamic_on", vexal::VOKA_PARAM_BOOL, "Dynamic On", kMin, kMax, 0, "false"},
    {0x90000090u, "dynamic_warm_reset", vexal::VOKA_PARAM_BOOL, "Dynamic Warm Reset", kMin, kMax, 0, "false"},
    {0x90000091u, "full_ret", vexal::VOKA_PARAM_INT,
     "Full Retention (0: not supported, 1: static mode only, 2: both dynamic & static mode)", 0, 2, 0, "0"},
    {0x90000092u, "func_ret", vexal::VOKA_PARAM_INT,
     "Functional Retention (0: not supported, 1: static only, 2: both dynamic & static mode)", 0, 2, 0, "0"},
    {0x90000093u, "logic_ret", vexal::VOKA_PARAM_INT,
     "Logic Retention (0: not supported, 1: static mode only, 2: both dynamic & static mode)", 0, 2, 0, "0"},
    {0x90000094u, "mem_off", vexal::VOKA_PARAM_INT,
     "Memory Off (0: not supported, 1: static mode only, 2: both dynamic & static mode)", 0, 2, 0, "0"},
    {0x90000095u, "mem_ret", vexal::VOKA_PARAM_INT,
     "Memory Retention (0: not supported, 1: static mode only, 2: both dynamic & static mode)", 0, 2, 0, "0"},
    {0x90000096u, "num_opmode_cfg", vexal::VOKA_PARAM_INT, "Number of operating modes", 0, 15, 0, "0"},
    {0x9000002Bu, "revision", vexal::VOKA_PARAM_STRING, "Revision", kMin, kMax, 0, "r1p1"},
    {0x90000097u, "use_active_signal", vexal::VOKA_PARAM_BOOL, "Use device-active signal", kMin, kMax, 0, "false"},
};
FilterOverrideRow const kHostCorePpuFilterRows[1] = {
    {0x90000098u, "is_core_ppu", vexal::VOKA_PARAM_BOOL,
     "Set PPU to be Core_PPU type (Core_PPU has additional logic to hold wake_request until it's in OFF/OFF_EMU state)",
     kMin, kMax, 0, "false"},
};

}  // namespace Meridan_NMS
