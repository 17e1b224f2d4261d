// A second copy of the bus topology code in a shared library of its own, as an
// outside model library built on the same framework carries one. The test
// loads it and checks that both copies work on one registry and one mutex.

#include "Framework/pv/routing/BusDiscoveryMutex.h"
#include "Framework/pv/routing/BusMapSingleton.h"
#include "Framework/pv/routing/BusNode.h"

#include <cstdint>

#define COPY_EXPORT extern "C" __attribute__((visibility("default")))

COPY_EXPORT void* copy_busMap()
{
    return &pv::BusMapSingleton::instance();
}

COPY_EXPORT void* copy_discoveryMutex()
{
    return &BusDiscoveryMutex::instance();
}

// A slave node made by this copy's code, named after the given instance name.
COPY_EXPORT void* copy_makeSlaveNode(char const* instanceName, std::uint64_t size)
{
    auto* node = new pv::SlaveBusNode;
    node->setSize(size);
    node->setName(instanceName, true);
    return static_cast<pv::BusNode*>(node);
}

COPY_EXPORT void copy_deleteNode(void* node)
{
    delete static_cast<pv::BusNode*>(node);
}

COPY_EXPORT void copy_raise(std::uint32_t kind, char const* text)
{
    pv::BusMapSingleton::instance().raise(kind, text);
}
