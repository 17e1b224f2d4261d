#include "Framework/components/generated/GeneratedGlue.h"

std::uint32_t lookupDiagnosticsParameterId(FennickComponent* /*component*/, std::string const& name)
{
    if (name.empty())
        return 0xFFFFFFFFu;
    return name == "diagnostics" ? 0x10000000u : 0u;
}
