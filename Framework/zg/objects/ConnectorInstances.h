#ifndef FRAMEWORK_ZG_OBJECTS_CONNECTORINSTANCES_H
#define FRAMEWORK_ZG_OBJECTS_CONNECTORINSTANCES_H

#include "Framework/zg/objects/DirectedConnector.h"
#include "Framework/zg/objects/PeerConnector.h"
#include "Framework/zg/objects/Port.h"

#include <iosfwd>
#include <string>

// The behaviour signatures of the platform's protocols that use only built-in
// and framework types, each with the connector kinds its protocols need. They
// are compiled once, in the framework library; protocol ports include this
// header so that their users do not compile them again. Signatures over the
// records of other libraries (bus transactions, card commands) are
// instantiated where those records live.
//
// ZG_SIGNATURE_BOTH: directed and peer; ZG_SIGNATURE_DIRECTED: directed only;
// ZG_SIGNATURE_PEER: peer only.
#define ZG_PLATFORM_SIGNATURES(BOTH, DIRECTED, PEER)                                                                   \
    BOTH(void())                                                                                                       \
    BOTH(unsigned int())                                                                                               \
    BOTH(unsigned long long())                                                                                         \
    BOTH(void(unsigned int))                                                                                           \
    BOTH(void(unsigned long long))                                                                                     \
    BOTH(void(unsigned int, unsigned int))                                                                             \
    BOTH(void(unsigned long long, unsigned long long))                                                                 \
    DIRECTED(bool())                                                                                                   \
    DIRECTED(void*())                                                                                                  \
    DIRECTED(void(bool))                                                                                               \
    DIRECTED(void(unsigned int, void*))                                                                                \
    DIRECTED(bool(unsigned char*, unsigned int))                                                                       \
    DIRECTED(bool(unsigned char const*, unsigned int))                                                                 \
    DIRECTED(unsigned char*(unsigned long long, unsigned long long*))                                                  \
    DIRECTED(unsigned char const*(unsigned long long, unsigned long long*))                                            \
    DIRECTED(void(unsigned long long, unsigned long long, unsigned char*))                                             \
    DIRECTED(void(unsigned long long, unsigned long long, unsigned char const*))                                       \
    DIRECTED(void(unsigned long long, unsigned long long, unsigned char*, double))                                     \
    DIRECTED(void(unsigned long long, unsigned long long, unsigned char const*, double))                               \
    DIRECTED(void(unsigned long long, unsigned long long, unsigned char*, double, double))                             \
    DIRECTED(void(std::ostream&, std::string const&))                                                                  \
    DIRECTED(zg::Port*())                                                                                              \
    DIRECTED(zg::Port*(unsigned long long, unsigned long long, unsigned long long, unsigned long long))                \
    DIRECTED(void(zg::Port*))                                                                                          \
    PEER(double())                                                                                                     \
    PEER(unsigned char())                                                                                              \
    PEER(void(unsigned char))                                                                                          \
    PEER(unsigned short())                                                                                             \
    PEER(void(unsigned short))

#define ZG_DIRECTED_INSTANCES(PREFIX, ...)                                                                             \
    PREFIX template class zg::BasicDirectedConnector<__VA_ARGS__>;                                                     \
    PREFIX template class zg::MasterConnector<__VA_ARGS__>;                                                            \
    PREFIX template class zg::SlaveConnector<__VA_ARGS__>;
#define ZG_PEER_INSTANCES(PREFIX, ...)                                                                                 \
    PREFIX template class zg::BasicPeerConnector<__VA_ARGS__>;                                                         \
    PREFIX template class zg::PeerConnector<__VA_ARGS__>;

#define ZG_EXTERN_BOTH(...)                                                                                            \
    extern template class zg::ConcreteConnectorBase<__VA_ARGS__>;                                                      \
    ZG_DIRECTED_INSTANCES(extern, __VA_ARGS__) ZG_PEER_INSTANCES(extern, __VA_ARGS__)
#define ZG_EXTERN_DIRECTED(...)                                                                                        \
    extern template class zg::ConcreteConnectorBase<__VA_ARGS__>;                                                      \
    ZG_DIRECTED_INSTANCES(extern, __VA_ARGS__)
#define ZG_EXTERN_PEER(...)                                                                                            \
    extern template class zg::ConcreteConnectorBase<__VA_ARGS__>;                                                      \
    ZG_PEER_INSTANCES(extern, __VA_ARGS__)

ZG_PLATFORM_SIGNATURES(ZG_EXTERN_BOTH, ZG_EXTERN_DIRECTED, ZG_EXTERN_PEER)

#undef ZG_EXTERN_BOTH
#undef ZG_EXTERN_DIRECTED
#undef ZG_EXTERN_PEER

#endif
