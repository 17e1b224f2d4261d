// The two entry points of libZentra.so, with C linkage.

#include "Framework/engine/shim/ZentraInterface.h"
#include "stand-ins/zentra/ModelFactory.h"
#include "stand-ins/zentra/RecordedEvents.h"

#include <cstdint>
#include <string>

#define ZENTRA_EXPORT extern "C" __attribute__((visibility("default")))

ZENTRA_EXPORT void getZentraVersion(std::uint32_t* major, std::uint32_t* minor, std::uint32_t* patch)
{
    *major = zentra::kExpectedMajor;
    *minor = zentra::kExpectedMinor;
    *patch = zentra::kExpectedPatch;
}

ZENTRA_EXPORT int makeCpuFactory(char const* modelName, zentra::CpuFactory** factory, std::string* error)
{
    // Recorded events are the library's alone: test programs that link the
    // models directly never read the variable.
    zentra_standin::RecordedEvents::enable();
    zentra_standin::announceStandIn();
    return zentra_standin::makeModelFactory(modelName, factory, error);
}
