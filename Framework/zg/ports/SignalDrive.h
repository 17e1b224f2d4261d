#ifndef FRAMEWORK_ZG_PORTS_SIGNALDRIVE_H
#define FRAMEWORK_ZG_PORTS_SIGNALDRIVE_H

#include "Framework/zg/ports/Signal.h"

namespace zg {

/// Whether anything is joined to the signal port.
inline bool isConnected(Signal& port)
{
    return !port.setValue.getPeers().empty();
}

/// Drives an output of a model only when something is connected to it: an
/// output nobody listens to is left alone (and costs nothing).
inline void driveIfConnected(Signal& port, Signal::State state)
{
    if (isConnected(port))
        port.setValue(state);
}

}  // namespace zg

#endif
