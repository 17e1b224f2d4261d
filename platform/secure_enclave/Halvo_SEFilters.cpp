/*
 * Supplies constant tables that describe chosen parameters of the enclave's children: processor,
 * labeller, control register blocks, power policy unit, firewall, crypto accelerator and its
 * memory. A row gives an id, a name, a kind, a description, the lowest and highest value, and the
 * default twice, as a number and as text. For numbers and booleans the two defaults agree and must
 * be changed together; string rows leave the number at 0 and carry the default only in the text.
 * The firewall's long list defaults are assembled by the compiler from one repeated item, and its
 * rows point at the finished text.
 */
#include "platform/secure_enclave/Halvo_SEFilters.h"

#include <cstddef>
#include <cstdint>
#include <limits>

namespace halvo_se_filters_detail {

// With kRowMax this spans the whole signed 64-bit range, so no value can fall outside it. Boolean
// and string rows use the pair, as do the integer rows of the memory table, which therefore state
// no real limit.
constexpr std::int64_t kRowMin = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kRowMax = std::numeric_limits<std::int64_t>::max();

/// The firewall's list defaults: one item for each of its 32 components,
/// joined by commas without blanks. N counts the item's terminating zero.
template <std::size_t N>
struct ListOf32
{
    // The buffer size and the loop below both depend on this count, so changing it resizes every
    // list at once.
    static constexpr std::size_t kItems = 32;
    char text[kItems * N] = {};
    constexpr explicit ListOf32(char const (&item)[N])
    {
        // Next free position in text. Each item advances it by exactly N, so it ends at kItems *
        // N, the size of the buffer. For "0x1", N is 4 and the 32 items fill all 128 characters.
        // Since the lists are constexpr, a write past the end would fail to compile.
        std::size_t at = 0;
        for (std::size_t i = 0; i < kItems; ++i) {
            // Copies N - 1 characters and leaves out the item's own terminating zero, which would
            // otherwise end the list after its first item.
            for (std::size_t k = 0; k + 1 < N; ++k)
                text[at++] = item[k];
            // The place saved by dropping the zero takes the separator, or the terminator after
            // the last item. With "0x1" a comma lands at indexes 3, 7 and so on up to 123, and
            // index 127 gets the zero, so there is no trailing comma.
            text[at++] = i + 1 == kItems ? '\0' : ',';
        }
    }
};

// N is deduced from the literal, so items of another length need no other change. These objects
// have static storage, which keeps the text pointers in the firewall rows valid for the whole run.
// Several rows share one list: this one serves INST_SPT, MA_SPT, PRIV_SPT and SH_SPT, and editing
// it changes all four.
constexpr ListOf32 kOnes("0x1");
constexpr ListOf32 kZeros("0x0");
// Shared by MNRS and NUM_MPE; to change just one of them, give it a list of its own.
constexpr ListOf32 kThrees("0x3");
constexpr ListOf32 kIdWidths("0x1F");
constexpr ListOf32 kMaxRegionSizes("0x0C");
// Written in decimal, unlike the other lists, which use hexadecimal items.
constexpr ListOf32 kRegionCounts("255");
constexpr ListOf32 kProtectionSizes("0x20");

}  // namespace halvo_se_filters_detail

namespace Meridan_NMS {

using halvo_se_filters_detail::kRowMax;
using halvo_se_filters_detail::kRowMin;
using vexal::VOKA_PARAM_BOOL;
using vexal::VOKA_PARAM_INT;
using vexal::VOKA_PARAM_STRING;

// The bound is spelled out, so adding a row means raising it too, or the table does not compile.
FilterOverrideRow const kEnclaveCpuFilterRows[3] = {
    {0x900000B0u, "NUM_MPU_REGION", VOKA_PARAM_INT, "Number of MPU regions", 0, 8, 0, "0x0"},
    {0x100000B1u, "VTOR", VOKA_PARAM_BOOL, "", kRowMin, kRowMax, 1, "true"},
    {0x90000029u, "WIC", VOKA_PARAM_BOOL, "Include support for WIC-mode deep sleep", kRowMin, kRowMax, 1, "true"},
};

FilterOverrideRow const kEnclaveLabellerFilterRows[1] = {
    {0x9000002Au, "label", VOKA_PARAM_INT, "The label to apply to all transactions flowing through the labeller", 0,
     65535, 0, "0"},
};

// Both values are size codes, not byte counts, and each step doubles the size. The ROM default 1
// gives 16KB << 1 = 32KB, and the SRAM default 4 gives 8KB << 4 = 128KB.
FilterOverrideRow const kEnclaveSystemCtrlRegsFilterRows[2] = {
    {0x500000ADu, "BootROM_config", VOKA_PARAM_INT, "Trusted Boot ROM size (0=16KB, 1=32KB, 2=64KB,  3=128KB, 4=256KB)",
     0, 4, 1, "1"},
    {0x5000003Eu, "trustedSRAM_config", VOKA_PARAM_INT,
     "Trusted SRAM size (0=8KB 1=16KB, 2=32KB, 3=64KB, 4=128KB, 5=256KB, 6=512KB, 7=1024KB )", 0, 7, 4, "4"},
};

FilterOverrideRow const kEnclaveChassisCtrlRegsFilterRows[1] = {
    {0x500000AFu, "HOST_CPUWAIT_WEN", VOKA_PARAM_BOOL, "HOST_SYS_RST_CTRL CPU WAIT field write enable", kRowMin,
     kRowMax, 1, "true"},
};

// clang-format off
FilterOverrideRow const kEnclavePpuFilterRows[13] = {
    {0x9000008Cu, "default_pwr_dyn_en", VOKA_PARAM_BOOL, "Whether to enable dynamic power mode transition by default", kRowMin, kRowMax, 0, "false"},
    {0x9000008Du, "device_channels", VOKA_PARAM_INT, "Number of device channels (0: P-Channel, 1-8: Q-Channels)", 0, 8, 0, "0"},
    {0x9000008Eu, "dynamic_off", VOKA_PARAM_BOOL, "Dynamic Off", kRowMin, kRowMax, 0, "false"},
    {0x9000008Fu, "dynamic_on", VOKA_PARAM_BOOL, "Dynamic On", kRowMin, kRowMax, 0, "false"},
    {0x90000090u, "dynamic_warm_reset", VOKA_PARAM_BOOL, "Dynamic Warm Reset", kRowMin, kRowMax, 0, "false"},
    {0x90000091u, "full_ret", VOKA_PARAM_INT, "Full Retention (0: not supported, 1: static mode only, 2: both dynamic & static mode)", 0, 2, 0, "0"},
    {0x90000092u, "func_ret", VOKA_PARAM_INT, "Functional Retention (0: not supported, 1: static only, 2: both dynamic & static mode)", 0, 2, 0, "0"},
    {0x90000093u, "logic_ret", VOKA_PARAM_INT, "Logic Retention (0: not supported, 1: static mode only, 2: both dynamic & static mode)", 0, 2, 0, "0"},
    {0x90000094u, "mem_off", VOKA_PARAM_INT, "Memory Off (0: not supported, 1: static mode only, 2: both dynamic & static mode)", 0, 2, 0, "0"},
    {0x90000095u, "mem_ret", VOKA_PARAM_INT, "Memory Retention (0: not supported, 1: static mode only, 2: both dynamic & static mode)", 0, 2, 0, "0"},
    {0x90000096u, "num_opmode_cfg", VOKA_PARAM_INT, "Number of operating modes", 0, 15, 0, "0"},
    {0x9000002Bu, "revision", VOKA_PARAM_STRING, "Revision", kRowMin, kRowMax, 0, "r1p1"},
    {0x90000097u, "use_active_signal", VOKA_PARAM_BOOL, "Use device-active signal", kRowMin, kRowMax, 0, "false"},
};
// clang-format on

FilterOverrideRow const kEnclaveFirewallFilterRows[20] = {
    {0x5000007Cu, "BYPASS_IF_ST", VOKA_PARAM_BOOL, "BYPASS_IF_ST", kRowMin, kRowMax, 1, "true"},
    {0x900000B2u, "INST_SPT", VOKA_PARAM_STRING, "INST_SPT", kRowMin, kRowMax, 0, halvo_se_filters_detail::kOnes.text},
    {0x9000007Eu, "LDE_LVL", VOKA_PARAM_INT, "LDE_LVL", 0, 2, 0, "0"},
    {0x900000B3u, "MA_SPT", VOKA_PARAM_STRING, "MA_SPT", kRowMin, kRowMax, 0, halvo_se_filters_detail::kOnes.text},
    {0x9000007Fu, "ME_LVL", VOKA_PARAM_STRING, "ME_LVL", kRowMin, kRowMax, 0, halvo_se_filters_detail::kZeros.text},
    {0x90000080u, "MNRS", VOKA_PARAM_STRING, "MNRS", kRowMin, kRowMax, 0, halvo_se_filters_detail::kThrees.text},
    {0x90000081u, "MST_ID_WIDTH", VOKA_PARAM_STRING, "MST_ID_WIDTH", kRowMin, kRowMax, 0,
     halvo_se_filters_detail::kIdWidths.text},
    {0x90000082u, "MXRS", VOKA_PARAM_STRING, "MXRS", kRowMin, kRowMax, 0,
     halvo_se_filters_detail::kMaxRegionSizes.text},
    {0x90000083u, "NUM_FC", VOKA_PARAM_INT, "NUM_FC", 0, 31, 31, "31"},
    {0x90000084u, "NUM_MPE", VOKA_PARAM_STRING, "NUM_MPE", kRowMin, kRowMax, 0, halvo_se_filters_detail::kThrees.text},
    {0x90000085u, "NUM_RGN", VOKA_PARAM_STRING, "NUM_RGN", kRowMin, kRowMax, 0,
     halvo_se_filters_detail::kRegionCounts.text},
    {0x90000086u, "PE_LVL", VOKA_PARAM_STRING, "PE_LVL", kRowMin, kRowMax, 0, halvo_se_filters_detail::kZeros.text},
    {0x900000B4u, "PRIV_SPT", VOKA_PARAM_STRING, "PRIV_SPT", kRowMin, kRowMax, 0, halvo_se_filters_detail::kOnes.text},
    {0x900000B5u, "PROT_SIZE", VOKA_PARAM_STRING, "PROT_SIZE", kRowMin, kRowMax, 0,
     halvo_se_filters_detail::kProtectionSizes.text},
    {0x90000087u, "RSE_LVL", VOKA_PARAM_STRING, "RSE_LVL", kRowMin, kRowMax, 0, halvo_se_filters_detail::kZeros.text},
    {0x90000088u, "SE_LVL", VOKA_PARAM_INT, "SE_LVL", 0, 2, 1, "1"},
    {0x900000B6u, "SH_SPT", VOKA_PARAM_STRING, "SH_SPT", kRowMin, kRowMax, 0, halvo_se_filters_detail::kOnes.text},
    {0x90000089u, "SINGLE_MST", VOKA_PARAM_STRING, "SINGLE_MST", kRowMin, kRowMax, 0,
     halvo_se_filters_detail::kZeros.text},
    {0x9000008Au, "SRE_LVL", VOKA_PARAM_INT, "SRE_LVL", 0, 1, 0, "0"},
    {0x9000008Bu, "TE_LVL", VOKA_PARAM_STRING, "TE_LVL", kRowMin, kRowMax, 0, halvo_se_filters_detail::kZeros.text},
};

// The width is a code in which 6 means 256 bytes and each step doubles it: 256 << (11 - 6) = 8192
// bytes. That equals the default "size" in the memory table below, so the two defaults should move
// together.
FilterOverrideRow const kEnclaveSarnicFilterRows[1] = {
    {0x100000B7u, "OTP_ADDR_WIDTH_DEF", VOKA_PARAM_INT,
     "Define OTP address width (0x6=256B, 0x7=512B, 0x8=1024B, 0x9=2048B, 0xa=4096B, 0xb=8192B)", 6, 11, 11, "0xb"},
};

// Both fill defaults are above the largest signed 32-bit value, so they need the 64-bit columns;
// held in 32 signed bits they would turn negative and no longer match their text.
FilterOverrideRow const kEnclaveNvmFilterRows[4] = {
    {0x90000012u, "fill1", VOKA_PARAM_INT,
     "Fill pattern 1, initialise memory at start of simulation with alternating fill1, fill2 pattern", kRowMin, kRowMax,
     3755990991ll, "0xdfdfdfcf"},
    {0x90000013u, "fill2", VOKA_PARAM_INT,
     "Fill pattern 2, initialise memory at start of simulation with alternating fill1, fill2 pattern", kRowMin, kRowMax,
     3487555551ll, "0xcfdfdfdf"},
    {0x900000B8u, "otp_enabled", VOKA_PARAM_BOOL, "Enable One-Time Programmable. Default: false", kRowMin, kRowMax, 0,
     "false"},
    {0x9000000Fu, "size", VOKA_PARAM_INT, "Memory Size", kRowMin, kRowMax, 8192, "0x2000"},
};

}  // namespace Meridan_NMS
