#ifndef MODELS_ETHERNET_BACKEND_VEPBACKEND_H
#define MODELS_ETHERNET_BACKEND_VEPBACKEND_H

#include "Framework/scheduler/clocks/AsyncSignal.h"
#include "models/ethernet_backend/FrameRing.h"

#include <atomic>
#include <cstdint>
#include <ostream>
#include <string>
#include <thread>

class VirtualEthernet;

namespace zg {
class Component;
class SimulationContext;
}  // namespace zg

/// The base of the host-side ethernet back ends of a host bridge. It owns the
/// back end's worker thread ("VLM VEPBackend"), which talks to the host and
/// never touches model state, and the ring of frames the worker received for
/// the guest. Those frames reach the device on the simulation thread: the
/// worker requests the child asynchronous signal "async" once per burst, and
/// its callback drains the ring into the bridge port's sendToMaster.
///
/// Threads: construction, configure, start, stop, sendFrame and delivery run
/// on the simulation thread; poll and enqueueToGuest on the worker. A derived
/// back end stops the worker in its own destructor, since poll and
/// interruptPoll are its own.
class VEPBackend
{
public:
    /// owner: the host bridge, which names the back end in messages and whose
    /// message streams it writes to; eth: the bridge's "eth" port. Both must
    /// outlive the back end.
    VEPBackend(zg::SimulationContext* context, zg::Component& owner, VirtualEthernet& eth, std::uint32_t offload);
    VEPBackend(VEPBackend const&) = delete;
    VEPBackend& operator=(VEPBackend const&) = delete;

    /// Queues one frame from the guest towards the host; false when it cannot
    /// be taken. outLength, when given, receives the length taken.
    virtual bool sendFrame(std::uint8_t const* data, std::uint32_t length, std::uint32_t* outLength) = 0;
    /// One pass of the worker loop (worker thread).
    virtual void poll() = 0;
    /// Called on the simulation thread before every start of the worker.
    virtual void prepareStart();
    /// Wakes a poll that is blocked, so that the worker sees its stop flag.
    /// Any thread.
    virtual void interruptPoll();
    /// Stops the worker (a no-op when the derived destructor has already).
    virtual ~VEPBackend();
    /// The bridge's configure; false makes the bridge destroy the back end.
    virtual bool configure();
    /// Stores the offload value; true.
    virtual bool setOffload(std::uint32_t value);
    /// The header length the bridge reports (state item 3); 0.
    virtual std::uint64_t hostHeaderLength();
    /// The proposed hardware address (state item 4); 0.
    virtual std::uint64_t hostMacAddress();

    /// Stops a running worker, runs prepareStart and starts a new worker.
    /// Throws std::system_error when the thread cannot be made.
    void startWorker();
    /// Sets the stop flag, interrupts the poll, joins the worker and empties
    /// the ring towards the guest: frames not yet delivered are lost. Nothing
    /// when no worker runs.
    void stopWorker();
    bool workerRunning() const { return worker_.joinable(); }

    /// Worker thread: copies one frame from the host into the ring and asks
    /// for delivery; false when the ring has no room (the frame is dropped).
    /// A frame of length 0 is queued as a skip record and never delivered.
    bool enqueueToGuest(std::uint8_t const* data, std::uint32_t length);
    /// The async signal's callback (simulation thread): hands every queued
    /// frame, in order and in place, to sendToMaster, or drops it when no
    /// device is bound there.
    void deliverQueued();

    /// Writes the bridge's instance path below the root and ": ".
    std::ostream& messagePrefix(std::ostream& stream) const;
    /// One message, prefixed, on the bridge's stream of that severity (-2
    /// fatal to 2 debug, as components count them). Simulation thread.
    void report(int severity, std::string const& text) const;

    std::uint32_t getOffload() const { return offload_; }

protected:
    zg::Component& owner() const { return owner_; }
    /// The ring towards the guest, for back ends that write records directly.
    FrameRing& toGuestRing() { return toGuest_; }
    /// Requests delivery unless a request is still outstanding (worker).
    void requestDelivery();

private:
    void workerMain();

    zg::Component& owner_;
    VirtualEthernet& eth_;
    std::thread worker_;
    std::atomic<bool> stop_{false};
    std::uint32_t offload_;
    FrameRing toGuest_;
    // Set by the worker when it asks for a delivery, cleared by the delivery:
    // one request serves a whole burst of frames.
    std::atomic<bool> deliveryRequested_{false};
    zg::AsyncSignal async_;
};

#endif
