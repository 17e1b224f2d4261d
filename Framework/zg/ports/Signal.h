#ifndef FRAMEWORK_ZG_PORTS_SIGNAL_H
#define FRAMEWORK_ZG_PORTS_SIGNAL_H

#include "Framework/zg/objects/ConnectorInstances.h"
#include "Framework/zg/objects/PeerConnector.h"
#include "Framework/zg/objects/Port.h"

#include <cstdint>
#include <string>

namespace zg {

class Component;

/// A two-state signal line ("ORVAN::zg.Signal"). setValue is a peer
/// behaviour: every side connected to the line may drive it and observe it.
/// Unconnected, setValue does nothing.
class Signal : public Port
{
public:
    enum State : std::uint32_t
    {
        Set = 0,    ///< asserted
        Clear = 1,  ///< deasserted
    };

    Signal();
    ~Signal() override;

    PeerConnector<void(State)> setValue;

private:
    static void ignoreValue(void* port, State state);
};

/// Publishes ports[0] to ports[count - 1] on the component under
/// "name[0]" to "name[count - 1]", in index order. Returns true.
bool publishPortArray(Component* component, std::string const& name, Signal* ports, std::uint32_t count);

}  // namespace zg

#endif
