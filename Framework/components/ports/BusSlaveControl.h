#ifndef FRAMEWORK_COMPONENTS_PORTS_BUSSLAVECONTROL_H
#define FRAMEWORK_COMPONENTS_PORTS_BUSSLAVECONTROL_H

#include "Framework/components/ports/PortExpansion.h"
#include "Framework/zg/objects/ConnectorInstances.h"
#include "Framework/zg/objects/DirectedConnector.h"
#include "Framework/zg/objects/Port.h"
#include "Framework/zg/ports/PVTypes.h"

namespace pv {

/// The control port of a bus slave: the fifteen slave behaviours of the bus
/// slave control protocol (WendraSlaveControl.def), in its order. The slave
/// implements them, its owner calls them. No protocol name and no defaults:
/// a behaviour with nothing behind it reports the undefined behaviour.
class BusSlaveControl : public zg::Port
{
public:
    BusSlaveControl();
    ~BusSlaveControl() override;

#define MERIDAN_BEHAVIOUR(Stem, Kind, name, Result, Arity, Types) MERIDAN_CONNECTOR_MEMBER(Kind, name, Result, Types)
#include "Framework/components/ports/WendraSlaveControl.def"
#undef MERIDAN_BEHAVIOUR
};

}  // namespace pv

#endif
