#include "Framework/zg/objects/ConnectorInstances.h"

#include <ostream>

#define ZG_INSTANCE_BOTH(...)                                                                                          \
    template class zg::ConcreteConnectorBase<__VA_ARGS__>;                                                             \
    ZG_DIRECTED_INSTANCES(, __VA_ARGS__) ZG_PEER_INSTANCES(, __VA_ARGS__)
#define ZG_INSTANCE_DIRECTED(...)                                                                                      \
    template class zg::ConcreteConnectorBase<__VA_ARGS__>;                                                             \
    ZG_DIRECTED_INSTANCES(, __VA_ARGS__)
#define ZG_INSTANCE_PEER(...)                                                                                          \
    template class zg::ConcreteConnectorBase<__VA_ARGS__>;                                                             \
    ZG_PEER_INSTANCES(, __VA_ARGS__)

ZG_PLATFORM_SIGNATURES(ZG_INSTANCE_BOTH, ZG_INSTANCE_DIRECTED, ZG_INSTANCE_PEER)
