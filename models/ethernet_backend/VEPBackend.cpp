#include "models/ethernet_backend/VEPBackend.h"

#include "Framework/zg/objects/Component.h"
#include "Framework/zg/ports/VirtualEthernet.h"
#include "Framework/zg/support/OSSync.h"
#include "models/ethernet_backend/EthernetFrame.h"
#include "models/ethernet_backend/Messages.h"

#include <cstdio>
#include <exception>

VEPBackend::VEPBackend(zg::SimulationContext* context, zg::Component& owner, VirtualEthernet& eth,
                       std::uint32_t offload)
    : owner_(owner), eth_(eth), offload_(offload),
      async_(owner.makeChildName(ethernet_backend::msg::kAsyncSignalName), context)
{
    async_.async_callback.signal.bindMember<&VEPBackend::deliverQueued>(this);
}

VEPBackend::~VEPBackend()
{
    stopWorker();
}

void VEPBackend::prepareStart() {}

void VEPBackend::interruptPoll() {}

bool VEPBackend::configure()
{
    return true;
}

bool VEPBackend::setOffload(std::uint32_t value)
{
    offload_ = value;
    return true;
}

std::uint64_t VEPBackend::hostHeaderLength()
{
    return 0;
}

std::uint64_t VEPBackend::hostMacAddress()
{
    return 0;
}

void VEPBackend::startWorker()
{
    stopWorker();
    prepareStart();
    worker_ = std::thread(&VEPBackend::workerMain, this);
}

void VEPBackend::stopWorker()
{
    if (!worker_.joinable())
        return;
    stop_.store(true, std::memory_order_release);
    interruptPoll();
    worker_.join();
    stop_.store(false, std::memory_order_relaxed);
    toGuest_.clear();
    // A request still queued delivers nothing; the next frame asks anew.
    deliveryRequested_.store(false, std::memory_order_relaxed);
}

void VEPBackend::workerMain()
{
    os_set_thread_name(nullptr, ethernet_backend::msg::kWorkerThreadName);
    // A thread body ends at its own edge: nothing may escape into std::terminate.
    try {
        while (!stop_.load(std::memory_order_acquire))
            poll();
    } catch (std::exception const& e) {
        std::fprintf(stderr, ethernet_backend::msg::kWorkerEndedByException, ethernet_backend::msg::kWorkerThreadName,
                     e.what());
    }
}

bool VEPBackend::enqueueToGuest(std::uint8_t const* data, std::uint32_t length)
{
    if (!toGuest_.push(data, length))
        return false;
    requestDelivery();
    return true;
}

void VEPBackend::requestDelivery()
{
    // acq_rel pairs with the delivery's exchange: a delivery that clears the
    // flag after this request sees every frame committed before it.
    if (!deliveryRequested_.exchange(true, std::memory_order_acq_rel))
        async_.addSchedulerCallback();
}

void VEPBackend::deliverQueued()
{
    deliveryRequested_.exchange(false, std::memory_order_acq_rel);
    std::uint8_t* data = nullptr;
    std::uint32_t length = 0;
    while (toGuest_.front(&data, &length)) {
        if (eth_.sendToMaster.reachesImplementation()) {
            EthernetFrame frame(data, length);
            eth_.sendToMaster(&frame);
        }
        toGuest_.pop();
    }
}

std::ostream& VEPBackend::messagePrefix(std::ostream& stream) const
{
    return stream << zg::instancePathBelowRoot(owner_) << ": ";
}

void VEPBackend::report(int severity, std::string const& text) const
{
    std::ostream* stream = &owner_.debugStream();
    switch (severity) {
    case zg::Component::kSeverityFatal:
        stream = &owner_.fatalStream();
        break;
    case zg::Component::kSeverityError:
        stream = &owner_.errorStream();
        break;
    case zg::Component::kSeverityWarning:
        stream = &owner_.warningStream();
        break;
    case zg::Component::kSeverityInfo:
        stream = &owner_.infoStream();
        break;
    default:
        break;
    }
    messagePrefix(*stream) << text << std::flush;
}
