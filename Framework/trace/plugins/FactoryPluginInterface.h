#ifndef FRAMEWORK_TRACE_PLUGINS_FACTORYPLUGININTERFACE_H
#define FRAMEWORK_TRACE_PLUGINS_FACTORYPLUGININTERFACE_H

#include "Framework/zg/interfaces/Plexon.h"

#include <cstdint>

namespace zg {

/// What a processor model offers to receive factories of objects of interface
/// class T: a component registered under T's class name answers the interface
/// of the same name, revision 0. T provides that name as T::IFNAME(). The
/// model lies outside the system; only the order of the virtual operations is
/// fixed here.
template <class T>
class FactoryPluginInterface : public vexal::Plexon
{
public:
    /// Makes objects of T for the model. create returns a new object, or null
    /// when none can be made; the caller owns it and destroys it through T's
    /// virtual destructor.
    class Factory
    {
    public:
        Factory() = default;
        Factory(Factory const&) = default;
        Factory& operator=(Factory const&) = default;
        virtual ~Factory() = default;
        virtual T* create() = 0;
    };

    static char const* IFNAME() { return T::IFNAME(); }
    static uint32_t IFREVISION() { return 0; }

    /// True when the model accepts the factory, which then stays valid until
    /// the plug-in instance that owns it is released. The triple is the
    /// version of the plug-in side.
    virtual bool registerFactory(Factory* factory, uint32_t major, uint32_t minor, uint32_t patch) = 0;
};

}  // namespace zg

#endif
