#ifndef FRAMEWORK_ZG_PORTS_ASYNCSIGNALPORTS_H
#define FRAMEWORK_ZG_PORTS_ASYNCSIGNALPORTS_H

#include "Framework/zg/objects/ConnectorInstances.h"
#include "Framework/zg/objects/DirectedConnector.h"
#include "Framework/zg/objects/PeerConnector.h"
#include "Framework/zg/objects/Port.h"

namespace zg {

/// Where an asynchronous signal delivers a request, always on the simulation
/// thread: the signal calls `signal`, its owner implements it. Unconnected,
/// signal does nothing.
class AsyncCallback : public Port
{
public:
    AsyncCallback();
    ~AsyncCallback() override;

    PeerConnector<void()> signal;

private:
    static void ignoreSignal(void* port);
};

/// Where a request is made to an asynchronous signal, which implements
/// `signal` (slave side). The call may come from any thread once the binding
/// is in place; the first call through a connector resolves it, so host
/// threads that race on a fresh connector should use the signal's own
/// member function instead. Unconnected, signal does nothing.
class AsyncControl : public Port
{
public:
    AsyncControl();
    ~AsyncControl() override;

    SlaveConnector<void()> signal;

private:
    static void ignoreSignal(void* port);
};

}  // namespace zg

#endif
