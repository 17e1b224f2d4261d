#include "models/usernet/UserNet.h"

#include "Framework/zg/objects/Component.h"
#include "Framework/zg/support/VLMEnvironmentVariables.h"
#include "models/usernet/Messages.h"
#include "models/usernet/Stack.h"
#include "models/usernet/UserNetConfiguration.h"
#include "models/usernet/UserNetHostWait.h"
#include "models/usernet/UserNetWorld.h"

#include <utility>

namespace UserNet_cpp {

constexpr UserNetProxy::ipv4_address kDefaultNetwork = 0xAC143300u;  // 172.20.51.0
constexpr int kDefaultPrefix = 24;
constexpr UserNetProxy::mac_address kOwnMac = {0x00, 0x02, 0xF7, 0xEF, 0xFF, 0xFF};

}  // namespace UserNet_cpp

UserNet::UserNet(zg::SimulationContext* context, zg::Component& bridge, std::string subnet, std::string ports,
                 std::string options, VirtualEthernet& eth, std::uint32_t offload, Host host)
    : VEPBackend(context, bridge, eth, offload & ~0x10u), subnet_(std::move(subnet)), ports_(std::move(ports)),
      optionText_(std::move(options)), host_(std::move(host))
{
}

UserNet::~UserNet()
{
    stopWorker();
    stack_.reset();
    world_.reset();
    os_socket_poller_destroy(poller_);
}

bool UserNet::configure()
{
    options_ = UserNetConfiguration::parseOptions(optionText_);
    if (poller_ == nullptr && os_socket_poller_create(&poller_) != os_socket_ok) {
        report(zg::Component::kSeverityError, usernet::msg::kNoInterThreadEvent);
        return false;
    }
    return true;
}

void UserNet::prepareStart()
{
    stack_.reset();
    world_.reset();
    actualPorts_.clear();
    if (poller_ == nullptr && !configure())
        return;
    applyConfiguration();
    toHost_.clear();
}

void UserNet::applyConfiguration()
{
    using namespace UserNet_cpp;
    std::string dumpTags;
    VLMEnvironmentVariables::get_env_if_present(usernet::msg::kDumpVariable, dumpTags, true);
    UserNetHostWait& wait = host_.wait != nullptr ? *host_.wait : UserNetHostWait::system();
    world_ = std::make_unique<UserNetWorld>(*this, poller_, wait, dumpTags);
    stack_ = std::make_unique<UserNetProxy::Stack>(*world_, options_, getOffload());
    world_->attachStack(stack_.get());

    UserNetProxy::ipv4_address network = kDefaultNetwork;
    int prefix = kDefaultPrefix;
    if (!UserNetConfiguration::parseSubnet(subnet_, &network, &prefix)) {
        report(zg::Component::kSeverityWarning, usernet::msg::kSubnetBegin + subnet_ + usernet::msg::kSubnetEnd);
        network = kDefaultNetwork;
        prefix = kDefaultPrefix;
    }
    stack_->ipv4.set_subnet(network, prefix);
    stack_->ethernet.setMac(kOwnMac);

    UserNetConfiguration::Resolver const resolver = UserNetConfiguration::readResolvConf(host_.resolvConf);
    for (UserNetProxy::ipv4_address server : resolver.nameServers)
        stack_->ipv4.add_name_server(server);
    for (std::string const& name : resolver.searchList)
        stack_->addSearchName(name);

    actualPorts_ = UserNetConfiguration::applyPortForwards(
        ports_, stack_->ipv4.defaultGuest(), *world_,
        [this](int severity, std::string const& text) { report(severity, text); });
}

bool UserNet::sendFrame(std::uint8_t const* data, std::uint32_t length, std::uint32_t* outLength)
{
    if (length > kLargestFrame || !toHost_.push(data, length))
        return false;
    interruptPoll();
    if (outLength != nullptr)
        *outLength = length;
    return true;
}

void UserNet::interruptPoll()
{
    if (poller_ != nullptr)
        os_socket_poller_wake(poller_);
}

void UserNet::poll()
{
    if (!world_)
        return;
    world_->waitAndDispatch();
    std::uint8_t* data = nullptr;
    std::uint32_t length = 0;
    while (toHost_.front(&data, &length)) {
        stack_->ethernet.receive(UserNetProxy::packet_view(data, static_cast<std::int32_t>(length)));
        toHost_.pop();
    }
}
