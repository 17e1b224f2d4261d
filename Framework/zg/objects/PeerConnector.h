#ifndef FRAMEWORK_ZG_OBJECTS_PEERCONNECTOR_H
#define FRAMEWORK_ZG_OBJECTS_PEERCONNECTOR_H

#include "Framework/zg/objects/ConcreteConnectorBase.h"
#include "Framework/zg/objects/PeerConnectorBase.h"

namespace zg {

template <class F>
class BasicPeerConnector;

/// A peer behaviour connector of signature R(Args...).
template <class R, class... Args>
class BasicPeerConnector<R(Args...)> : public ConcreteConnectorBase<R(Args...)>, public PeerConnectorBase
{
public:
    /// Same class; unbound and unlinked.
    Connectable* clone() const override { return new BasicPeerConnector; }
};

/// A behaviour that every side of a protocol may implement and call.
template <class F>
class PeerConnector : public BasicPeerConnector<F>
{
public:
    Connectable* clone() const override { return new PeerConnector; }
};

// Names by arity, arguments first and result last.
template <class R>
using PeerConnector0 = BasicPeerConnector<R()>;
template <class A1, class R>
using PeerConnector1 = BasicPeerConnector<R(A1)>;
template <class A1, class A2, class R>
using PeerConnector2 = BasicPeerConnector<R(A1, A2)>;

}  // namespace zg

#endif
