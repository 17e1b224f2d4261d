#ifndef FRAMEWORK_ZG_OBJECTS_DIRECTEDCONNECTOR_H
#define FRAMEWORK_ZG_OBJECTS_DIRECTEDCONNECTOR_H

#include "Framework/zg/objects/ConcreteConnectorBase.h"
#include "Framework/zg/objects/DirectedConnectorBase.h"

namespace zg {

template <class F>
class BasicDirectedConnector;

/// A directed behaviour connector of signature R(Args...), of either direction.
/// Protocol ports hold it as MasterConnector or SlaveConnector.
template <class R, class... Args>
class BasicDirectedConnector<R(Args...)> : public ConcreteConnectorBase<R(Args...)>, public DirectedConnectorBase
{
public:
    explicit BasicDirectedConnector(Direction direction) : DirectedConnectorBase(direction) {}

    /// Same class and direction, same local flag; unbound and unlinked.
    Connectable* clone() const override
    {
        auto* copy = new BasicDirectedConnector(getDirection());
        copy->setLocal(isLocal());
        return copy;
    }
};

/// A behaviour the master side of a protocol implements and the slave side calls.
template <class F>
class MasterConnector : public BasicDirectedConnector<F>
{
public:
    MasterConnector() : BasicDirectedConnector<F>(DirectedConnectorBase::Master) {}

    Connectable* clone() const override { return new MasterConnector; }
};

/// A behaviour the slave side of a protocol implements and the master side calls.
template <class F>
class SlaveConnector : public BasicDirectedConnector<F>
{
public:
    SlaveConnector() : BasicDirectedConnector<F>(DirectedConnectorBase::Slave) {}

    Connectable* clone() const override { return new SlaveConnector; }
};

// Names by arity, arguments first and result last.
template <class R>
using ConcreteConnectorBase0 = ConcreteConnectorBase<R()>;
template <class A1, class R>
using ConcreteConnectorBase1 = ConcreteConnectorBase<R(A1)>;
template <class A1, class A2, class R>
using ConcreteConnectorBase2 = ConcreteConnectorBase<R(A1, A2)>;
template <class A1, class A2, class A3, class R>
using ConcreteConnectorBase3 = ConcreteConnectorBase<R(A1, A2, A3)>;
template <class A1, class A2, class A3, class A4, class R>
using ConcreteConnectorBase4 = ConcreteConnectorBase<R(A1, A2, A3, A4)>;
template <class A1, class A2, class A3, class A4, class A5, class R>
using ConcreteConnectorBase5 = ConcreteConnectorBase<R(A1, A2, A3, A4, A5)>;

template <class R>
using DirectedConnector0 = BasicDirectedConnector<R()>;
template <class A1, class R>
using DirectedConnector1 = BasicDirectedConnector<R(A1)>;
template <class A1, class A2, class R>
using DirectedConnector2 = BasicDirectedConnector<R(A1, A2)>;
template <class A1, class A2, class A3, class R>
using DirectedConnector3 = BasicDirectedConnector<R(A1, A2, A3)>;
template <class A1, class A2, class A3, class A4, class R>
using DirectedConnector4 = BasicDirectedConnector<R(A1, A2, A3, A4)>;
template <class A1, class A2, class A3, class A4, class A5, class R>
using DirectedConnector5 = BasicDirectedConnector<R(A1, A2, A3, A4, A5)>;

}  // namespace zg

#endif
