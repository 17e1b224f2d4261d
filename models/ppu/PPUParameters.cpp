/*
 * Holds the table of a power policy unit's declared parameters and three readers that look one up
 * in a parameter set. A ParameterId doubles as the row index, so a reader takes the name to search
 * for and the fallback value from the same row.
 */
#include "models/ppu/PPUParameters.h"

#include "Framework/zg/parameters/ParameterDefaults.h"

namespace PPUBaseNS {

// A support level of a power mode: its title and the meaning of the levels.
#define PPU_SUPPORT_LEVEL(name, title)                                                                                 \
    {                                                                                                                  \
        name, ParameterRow::Int, 0, 2, 0, nullptr,                                                                     \
            title " (0: not supported, 1: static mode only, 2: both dynamic & static mode)"                            \
    }

// Row order must match ParameterId: kFuncRet is 4, and row 4 is "func_ret". A row inserted in the
// middle needs its enumerator at the same place, or the later ids pick up another parameter's name
// and default. A forgotten row still compiles, because the array size is fixed by kParameterCount,
// and leaves a zeroed last entry with a null name.
ParameterRow const kParameters[kParameterCount] = {
    {"is_core_ppu", ParameterRow::Bool, 0, 1, 0, nullptr,
     "PPU is core_ppu type which means wake_request would wait till PPU is OFF/OFF_EMU"},
    {"device_channels", ParameterRow::Int, 0, 8, 0, nullptr,
     "Number of device channels (0: P-Channel, 1-8: Q-Channels)"},
    {"default_power_state_on", ParameterRow::Bool, 0, 1, 0, nullptr, "Default power state ON"},
    {"default_pwr_dyn_en", ParameterRow::Bool, 0, 1, 0, nullptr,
     "Whether to enable dynamic power mode transition by default"},
    PPU_SUPPORT_LEVEL("func_ret", "Functional Retention"),
    PPU_SUPPORT_LEVEL("mem_off", "Memory Off"),
    PPU_SUPPORT_LEVEL("full_ret", "Full Retention"),
    PPU_SUPPORT_LEVEL("mem_ret", "Memory Retention"),
    PPU_SUPPORT_LEVEL("off_emu", "Emulated Off"),
    PPU_SUPPORT_LEVEL("dbg_recov", "Debug Recovery Reset"),
    PPU_SUPPORT_LEVEL("mem_ret_emu", "Emulated Memory Retention"),
    {"dynamic_off", ParameterRow::Bool, 0, 1, 0, nullptr, "Dynamic Off"},
    {"dynamic_on", ParameterRow::Bool, 0, 1, 0, nullptr, "Dynamic On"},
    {"logic_ret", ParameterRow::Int, 0, 2, 0, nullptr, "Logic Retention (0: not supported, 1: static, 2: dynamic)"},
    {"dynamic_warm_reset", ParameterRow::Bool, 0, 1, 0, nullptr, "Dynamic Warm Reset"},
    {"use_active_signal", ParameterRow::Bool, 0, 1, 0, nullptr, "Use device-active signal"},
    {"default_op_dyn_en", ParameterRow::Bool, 0, 1, 0, nullptr,
     "Whether to enable operating mode dynamic transition by default"},
    {"default_op_policy", ParameterRow::Int, 0, 15, 0, nullptr, "Default operating policy"},
    {"op_active_cfg", ParameterRow::Int, 0, 1, 0, nullptr,
     "Operating mode active configuration (0: Ladder use model, 1: Independent user model)"},
    {"num_opmode_cfg", ParameterRow::Int, 0, 15, 0, nullptr, "Number of operating modes"},
    {"lock_support", ParameterRow::Bool, 0, 1, 1, nullptr, "Whether to support OFF lock feature"},
    {"RevD_support", ParameterRow::Bool, 0, 1, 1, nullptr, "Whether to support Rev D locked IRQ"},
    {"revision", ParameterRow::Text, 0, 0, 0, "r1p1", "Revision"},
};

#undef PPU_SUPPORT_LEVEL

// The 64-bit declared default is narrowed to 32 bits here. The row's minimum and maximum take no
// part in this lookup, so a caller that needs a bounded value has to mask or check it.
std::uint32_t readUint(zg::Params const& params, ParameterId id)
{
    return zg::getIntParameterOrDefault(params, kParameters[id].name,
                                        static_cast<std::uint32_t>(kParameters[id].defaultValue));
}

// Bool rows keep their default as 0 or 1, and the comparison turns it into a bool.
bool readBool(zg::Params const& params, ParameterId id)
{
    return zg::getBoolParameterOrDefault(params, kParameters[id].name, kParameters[id].defaultValue != 0);
}

// Meant for kRevision, the only row with a default text ("r1p1"); any other id would hand over a
// null default.
std::string readText(zg::Params const& params, ParameterId id)
{
    return zg::getStringParameterOrDefault(params, kParameters[id].name, kParameters[id].defaultText);
}

}  // namespace PPUBaseNS
