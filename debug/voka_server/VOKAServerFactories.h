#ifndef DEBUG_VOKA_SERVER_VOKASERVERFACTORIES_H
#define DEBUG_VOKA_SERVER_VOKASERVERFACTORIES_H

#include "Framework/zg/interfaces/VOKASimulation.h"

#include <cstdint>
#include <vector>

namespace vexal {

/// The broker's simulation factories in its order, asked 100 at a time until
/// a call fails or gives fewer; empty without a broker. At most 4,096.
std::vector<VOKASimulationFactory*> listSimulationFactories(VOKABroker* broker);

/// Clients name a factory by an opaque handle, never by its address: the
/// factory's position in that list counted from 1, as the connection server
/// lists them. Null for a handle the list does not hold (0 among them).
VOKASimulationFactory* listedFactory(VOKABroker* broker, uint64_t handle);

}  // namespace vexal

#endif
