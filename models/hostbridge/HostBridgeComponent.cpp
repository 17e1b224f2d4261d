/*
 * Connects a simulated Ethernet port to a host network backend, either UserNet or VEPTun, chosen
 * once in the constructor. Frames from the port go through sendToSlave() to backend_, while the
 * state port controls and queries the backend in two steps, with pendingItem_ remembering the
 * selected item between calls. backend_ may be null, from the start, after a failed configure() or
 * after terminate(), so the port handlers ask backendAvailable() before they use it.
 */
#include "models/hostbridge/HostBridgeComponent.h"

#include "Framework/zg/interfaces/SimulationContext.h"
#include "Framework/zg/interfaces/VOKA.h"
#include "Framework/zg/parameters/Params.h"
#include "models/ethernet_backend/EthernetFrame.h"
#include "models/hostbridge/HostBridgeComponentFactory.h"
#include "models/hostbridge/Messages.h"
#include "models/hostbridge/VEPTun.h"
#include "models/usernet/UserNet.h"

#include <algorithm>
#include <cstring>
#include <ostream>

namespace msg = hostbridge::msg;

HostBridgeComponent::HostBridgeComponent(std::string const& instanceName, zg::SimulationContext* context,
                                         zg::Params const& params, zg::Component* owner)
    : zg::Component(instanceName, context), owner_(owner)
{
    view_ = std::make_unique<HostBridgeComponentVOKA>(getName(),
                                                      context != nullptr ? context->getExecutionComponent() : nullptr);

    std::uint32_t offload = 0;
    zg::Params::ConstEntry(params, msg::kParamOffload).getUint32(offload);
    zg::Params::readBool(params, msg::kParamUserNetworking, userNetworking_);
    zg::Params::getString(params, msg::kParamInterfaceName, interfaceName_);

    // User networking wins when an interface name is given as well. With neither, backend_ stays
    // null and the first use warns.
    if (userNetworking_) {
        auto net = std::make_unique<UserNet>(
            context, *this, zg::Params::getStringOr(params, msg::kParamUserNetSubnet, msg::kDefaultSubnet),
            zg::Params::getStringOrEmpty(params, msg::kParamUserNetPorts),
            zg::Params::getStringOrEmpty(params, msg::kParamUserNetOptions), eth_, offload);
        // userNet_ is a second, non-owning pointer to the object backend_ owns, kept for
        // actualPorts(). Code that drops the backend while the component lives on must clear it
        // too.
        userNet_ = net.get();
        backend_ = std::move(net);
    } else if (!interfaceName_.empty()) {
        backend_ = std::make_unique<VEPTun>(context, *this, interfaceName_, eth_, offload);
    }

    publishPeerPort(msg::kPortEth, &eth_);
    publishPeerPort(msg::kPortState, &state_);
    eth_.sendToSlave.bindMember<&HostBridgeComponent::sendToSlave>(this);
    state_.setValue.bindMember<&HostBridgeComponent::setState>(this);
    state_.getValue.bindMember<&HostBridgeComponent::getState>(this);
    getControlPort().configure.bindMember<&HostBridgeComponent::configure>(this);
    getControlPort().init.bindMember<&HostBridgeComponent::init>(this);
    getControlPort().terminate.bindMember<&HostBridgeComponent::terminate>(this);

    std::uint32_t revision = 0;
    vexal::Plexon* const interface = view_->ObtainInterface(vexal::VOKA::IFNAME(), 0, &revision);
    // With an owner, the view is registered on the owner under a sub-name instead of on this
    // component. The destructor must take the same branch to unregister it.
    if (owner_ != nullptr)
        owner_->registerVOKAInterface(msg::kOwnerSubName, interface);
    else
        registerVOKAInterface("", interface);
    zg::TargetInfoEntry const& entry = HostBridgeComponentFactory::TargetInfo::instance().getTargetInfoEntry();
    view_->setupParameters(entry.parameterInfos, entry.parameterCount, params);
}

HostBridgeComponent::~HostBridgeComponent()
{
    // The backend was given references to this component and to eth_, so it goes first, while both
    // still exist.
    backend_.reset();
    if (owner_ != nullptr)
        owner_->unregisterVOKAInterface(msg::kOwnerSubName);
    else
        unregisterVOKAInterface("");
    view_.reset();
}

// Warns only when no backend was ever asked for. If one was requested but is gone, for example
// after a failed configure(), the answer is false without a message, so frames are then dropped
// silently.
bool HostBridgeComponent::backendAvailable()
{
    if (backend_ != nullptr)
        return true;
    if (userNetworking_ || !interfaceName_.empty())
        return false;
    warn(msg::kNoTapDevice);
    // A single blank: wanted-but-missing from now on, so the warning is once.
    interfaceName_ = " ";
    return false;
}

void HostBridgeComponent::sendToSlave(EthernetFrame* frame)
{
    if (!backendAvailable())
        return;
    if (!backend_->sendFrame(frame->data, frame->length, nullptr))
        warn(msg::kFailedToSend + std::to_string(frame->length));
}

// Takes two calls to change a setting: the first selects an item, the second supplies its value.
// Writing kStateOffload and then 3 sets the offload to 3, unless the backend already reports 3. An
// invalid selection warns and leaves nothing selected.
void HostBridgeComponent::setState(unsigned long long value)
{
    if (pendingItem_ == kStateNone) {
        if (value >= kStateWorker && value <= kStateMacAddress)
            pendingItem_ = static_cast<std::uint32_t>(value);
        else
            warn(msg::kSpecifyInvalidState + std::to_string(value));
        return;
    }
    std::uint32_t const item = pendingItem_;
    // Cleared before the backend check, so the next write is a selection again even when this
    // value cannot be applied.
    pendingItem_ = kStateNone;
    if (!backendAvailable())
        return;
    // A worker value other than kWorkerStopped or kWorkerRunning falls through to the final
    // warning, as does a selected item that can only be read, such as kStateMacAddress.
    if (item == kStateWorker && value == kWorkerStopped)
        backend_->stopWorker();
    else if (item == kStateWorker && value == kWorkerRunning)
        backend_->startWorker();
    else if (item == kStateOffload) {
        if (value != backend_->getOffload())
            backend_->setOffload(static_cast<std::uint32_t>(value));
    } else
        warn(msg::kIgnoreSetting + std::to_string(item));
}

// Returns the item selected by the preceding setState() and clears the selection, so each query
// needs its own selection first. The selection is used up even when there is no backend and the
// result is 0.
unsigned long long HostBridgeComponent::getState()
{
    bool const available = backendAvailable();
    std::uint32_t const item = pendingItem_;
    pendingItem_ = kStateNone;
    if (item < kStateWorker || item > kStateMacAddress) {
        warn(msg::kRetrieveInvalidState + std::to_string(item));
        return 0;
    }
    if (!available)
        return 0;
    switch (item) {
    case kStateWorker:
        return backend_->workerRunning() ? kWorkerRunning : kWorkerStopped;
    case kStateOffload:
        return backend_->getOffload();
    case kStateHostHeaderLength:
        return backend_->hostHeaderLength();
    default:
        return backend_->hostMacAddress();
    }
}

std::string HostBridgeComponent::actualUserNetPorts() const
{
    if (!userNetworking_)
        return msg::kOnlyUserNetworking;
    return userNet_ != nullptr ? userNet_->actualPorts() : std::string();
}

void HostBridgeComponent::configure(zg::Params const& /*params*/)
{
    // The backend is destroyed here, so userNet_ has to be cleared with it; actualUserNetPorts()
    // then returns an empty text instead of following a dangling pointer.
    if (backend_ != nullptr && !backend_->configure()) {
        backend_.reset();
        userNet_ = nullptr;
    }
}

void HostBridgeComponent::init()
{
    // The this pointer registered here comes back as the self argument of the static
    // readActualPorts().
    view_->setRegisterDefaults(msg::kRegisterGroup, {this, &HostBridgeComponent::readActualPorts}, {nullptr, nullptr},
                               false);
    view_->addStringRegister(msg::kRegisterActualPorts, 0, 0, msg::kRegisterActualPortsDescription,
                             vexal::VOKA_REG_READ_WRITE, false);
}

void HostBridgeComponent::terminate()
{
    backend_.reset();
    userNet_ = nullptr;
}

void HostBridgeComponent::warn(std::string const& text)
{
    warningStream() << zg::instancePathBelowRoot(*this) << ": " << text << std::flush;
}

std::uint32_t HostBridgeComponent::readActualPorts(void* self, std::uint32_t /*value*/, void* data,
                                                   std::uint32_t capacity, bool /*sideEffects*/)
{
    // Without this check capacity - 1 would wrap to 4294967295, and the copy would write into a
    // buffer that has no room. With capacity 16 and a text of 40 characters, 15 are copied and the
    // zero goes to index 15.
    if (capacity == 0)
        return 0;
    std::string const text = static_cast<HostBridgeComponent*>(self)->actualUserNetPorts();
    // At most 255 characters, and always room for the terminating zero.
    std::size_t const length = std::min<std::size_t>({text.size(), 255, capacity - 1});
    std::memcpy(data, text.data(), length);
    static_cast<char*>(data)[length] = '\0';
    return 0;
}
