#ifndef TESTS_FRAMEWORK_PV_ROUTING_REGISTRYRESET_H
#define TESTS_FRAMEWORK_PV_ROUTING_REGISTRYRESET_H

// The bus map registry is one object per process and discovery runs once per
// process: each test starts from a registry without links, walk state or
// denied kinds, as a fresh process would have it. Nodes and listeners are
// owned by the tests and leave the registry themselves.

#include "Framework/pv/routing/BusMapSingleton.h"

namespace routing_test {

inline void resetRegistry()
{
    pv::BusMapSingleton& registry = pv::BusMapSingleton::instance();
    for (pv::BusLink* link : registry.allLinks)
        delete link;
    registry.allLinks.clear();
    std::vector<pv::BusNode*> placeholders;
    placeholders.swap(registry.placeholders);
    for (pv::BusNode* node : placeholders)
        delete node;
    registry.walkStack.clear();
    registry.expectingTarget = 0;
    registry.discoveryDone = 0;
    registry.denied.clear();
}

}  // namespace routing_test

#endif
