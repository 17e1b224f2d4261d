#include "models/hostbridge/VEPTun.h"

#include "Framework/zg/objects/Component.h"
#include "Framework/zg/support/OSNetAdapter.h"
#include "models/hostbridge/Messages.h"

#include <cerrno>
#include <string>
#include <unistd.h>
#include <utility>

namespace {

constexpr int kErrorBackoffMs = 100;

}  // namespace

VEPTun::VEPTun(zg::SimulationContext* context, zg::Component& bridge, std::string interfaceName, VirtualEthernet& eth,
               std::uint32_t offload)
    : VEPBackend(context, bridge, eth, offload), interfaceName_(std::move(interfaceName)),
      buffer_(new std::uint8_t[kLargestFrame])
{
}

VEPTun::~VEPTun()
{
    stopWorker();
    if (descriptor_ >= 0)
        ::close(descriptor_);
    if (poller_ != nullptr)
        os_socket_poller_destroy(poller_);
}

bool VEPTun::configure()
{
    if (descriptor_ >= 0)
        return true;
    int error = 0;
    switch (os_tap_attach(interfaceName_.c_str(), &descriptor_, &error)) {
    case os_tap_ok:
        break;
    case os_tap_no_interface:
        return false;
    case os_tap_failed:
        report(zg::Component::kSeverityError, std::string(hostbridge::msg::kFailedToOpenTap) +
                                                  hostbridge::msg::kTunDevicePath + hostbridge::msg::kOpenTapError +
                                                  std::to_string(error));
        return false;
    }
    if (poller_ == nullptr && os_socket_poller_create(&poller_) != os_socket_ok) {
        ::close(descriptor_);
        descriptor_ = -1;
        return false;
    }
    VEPBackend::setOffload(0);
    return true;
}

bool VEPTun::sendFrame(std::uint8_t const* data, std::uint32_t length, std::uint32_t* outLength)
{
    std::uint32_t written = 0;
    if (descriptor_ >= 0) {
        ssize_t const result = ::write(descriptor_, data, length);
        if (result > 0)
            written = static_cast<std::uint32_t>(result);
    }
    if (outLength != nullptr)
        *outLength = written;
    return true;
}

void VEPTun::poll()
{
    if (descriptor_ < 0 || poller_ == nullptr)
        return;
    ssize_t const result = ::read(descriptor_, buffer_.get(), kLargestFrame);
    if (result > 0) {
        enqueueToGuest(buffer_.get(), static_cast<std::uint32_t>(result));
        return;
    }
    if (result < 0 && errno == EINTR)
        return;
    if (result < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
        waitAfterError();
        return;
    }
    os_socket_poller_clear(poller_);
    os_socket_poller_add(poller_, descriptor_, false);
    bool woken = false;
    os_socket_poller_wait(poller_, -1, &woken);
}

void VEPTun::waitAfterError()
{
    os_socket_poller_clear(poller_);
    bool woken = false;
    os_socket_poller_wait(poller_, kErrorBackoffMs, &woken);
}

void VEPTun::interruptPoll()
{
    if (poller_ != nullptr)
        os_socket_poller_wake(poller_);
}

bool VEPTun::setOffload(std::uint32_t value)
{
    VEPBackend::setOffload(value);
    report(zg::Component::kSeverityInfo,
           std::string(hostbridge::msg::kReconfigureTap) + interfaceName_ + hostbridge::msg::kReconfigureTapEnd);
    VEPBackend::setOffload(0);
    return true;
}
