// The engine's load-time objects, in band startupBand(9, 0): the platform's
// global system attributes first, then the start handshake. Both exist from
// load to unload.

#include "Framework/engine/GlobalSystemAttributes.h"
#include "Framework/engine/StartHandshake.h"
#include "Framework/zg/support/StartupSequence.h"

#include <cassert>
#include <new>

namespace engine_startup_detail {

constexpr std::uint32_t kEngineBand = zg::startupBand(9, 0);
constexpr std::uint32_t kRankGlobalSystemAttributes = kEngineBand + 10;
constexpr std::uint32_t kRankStartHandshake = kEngineBand + 20;

// Storage of the objects, zero-initialised so that nothing here waits for a
// C++ static constructor.
alignas(Meridan_GlobalSystemAttributes) unsigned char attributesStorage[sizeof(Meridan_GlobalSystemAttributes)];
alignas(qor::StartHandshake) unsigned char handshakeStorage[sizeof(qor::StartHandshake)];
bool handshakeMade;

void makeAttributes()
{
    new (attributesStorage) Meridan_GlobalSystemAttributes;
}

void releaseAttributes()
{
    std::launder(reinterpret_cast<Meridan_GlobalSystemAttributes*>(attributesStorage))
        ->~Meridan_GlobalSystemAttributes();
}

void makeHandshake()
{
    new (handshakeStorage) qor::StartHandshake;
    handshakeMade = true;
}

void releaseHandshake()
{
    auto* handshake = std::launder(reinterpret_cast<qor::StartHandshake*>(handshakeStorage));
    if (handshake->systemCThread.joinable()) {
        // Unloaded while the SystemC thread still runs: let it go and leave the
        // mutex and condition it may still use in place.
        handshake->systemCThread.detach();
        return;
    }
    handshakeMade = false;
    handshake->~StartHandshake();
}

zg::StartupStep const engineSteps[] = {
    {kRankGlobalSystemAttributes, "global system attributes", &makeAttributes, &releaseAttributes},
    {kRankStartHandshake, "start handshake", &makeHandshake, &releaseHandshake},
};
zg::StartupSteps engineStepsNode{engineSteps};

__attribute__((constructor(ZG_STARTUP_REGISTER_PRIORITY))) void addEngineSteps()
{
    zg::StartupSequence::add(engineStepsNode);
}

}  // namespace engine_startup_detail

namespace qor {

StartHandshake& start_handshake()
{
    assert(engine_startup_detail::handshakeMade && "the start handshake exists from load to unload");
    return *std::launder(reinterpret_cast<StartHandshake*>(engine_startup_detail::handshakeStorage));
}

}  // namespace qor
