#include "Framework/zg/objects/Component.h"

#include "Framework/zg/objects/Messages.h"
#include "Framework/zg/support/TqPrintfHelper.h"
#include "Framework/zg/support/VLMEnvironmentVariables.h"

#include <cassert>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace zg {

namespace {

constexpr char kEnablePortDiscovery[] = "VLM_ENABLE_PORT_DISCOVERY";

char const* prefixOf(int severity)
{
    switch (severity) {
    case Component::kSeverityError:
        return msg::kPrefixError;
    case Component::kSeverityWarning:
        return msg::kPrefixWarning;
    case Component::kSeverityInfo:
        return msg::kPrefixInfo;
    case Component::kSeverityDebug:
        return msg::kPrefixDebug;
    default:
        return "";
    }
}

}  // namespace

void Component::stream_t::emit(char const* text)
{
    if (text[0] != '\0')
        component_.message(text, severity_);
}

Component::internal_t::slave_port_t::slave_port_t()
{
    addBehaviour(kDiscoverPortsBehaviour, &discoverPorts);
    discoverPorts.setLocal(true);
}

Component::internal_t::slave_port_t::~slave_port_t() = default;

Component::internal_t::internal_t(Component* owner) : component(owner)
{
    port.discoverPorts.bind(this, &Component::discoverPorts);
}

Component::Component(std::string const& instancePath, SimulationContext* context, Params const* params)
    : NodeImplWithBase(instanceNameFromPath(instancePath)), hierarchicalName_(hierarchicalNameFromPath(instancePath)),
      context_(context), params_(params)
{
    for (int i = 0; i < 5; ++i)
        streams_[i] = std::make_unique<stream_t>(*this, i - 2);
    // A collection arriving at "$control" must not run on through the link to
    // the internal port: collectVOKAInterfaces passes it on itself with this
    // component's name added to the prefix.
    controlPort_.populateVOKAMap.setLocal(true);
    controlPort_.populateVOKAMap.bindMember<&Component::collectVOKAInterfaces>(this);
    Port::connectToWithResult(&controlPort_, &internalControlPort_);
    publishPeerPort(msg::kControlPortName, &controlPort_);
    internal_ = std::make_unique<internal_t>(this);
    publishPeerPort(msg::kExtraControlPortName, &internal_->port);
}

Component::~Component()
{
    for (ComponentBase* slave : busSlaves_)
        delete slave;
    busSlaves_.clear();
    for (auto& stream : streams_)
        stream.reset();
    internal_.reset();
}

Port* Component::getPort(std::string const& name)
{
    return lookupPort(ports_, name);
}

Port* Component::findPort(std::string const& name)
{
    return findInMap(ports_, name);
}

bool Component::publishPeerPort(std::string const& name, Port* port)
{
    return publishInMap(ports_, name, port);
}

bool Component::publishIndexedPeerPort(std::string const& name, std::uint32_t index, Port* port)
{
    return publishPeerPort(indexedPortName(name, index), port);
}

Port* Component::unpublishPort(std::string const& name)
{
    auto it = ports_.find(name);
    if (it == ports_.end())
        return nullptr;
    Port* port = it->second;
    ports_.erase(it);
    return port;
}

void Component::addBusSlave(ComponentBase* busSlave)
{
    assert(busSlave != nullptr);
    busSlaves_.push_back(busSlave);
    busSlave->setParent(this);
    Port::connectToWithResult(&internalControlPort_, busSlave->getPort(msg::kControlPortName));
}

void Component::registerVOKAInterface(std::string const& subName, vexal::Plexon* interface)
{
    std::string key = subName.empty() ? getName() : getName() + "." + subName;
    vokaInterfaces_.emplace(std::move(key), interface);
}

vexal::Plexon* Component::unregisterVOKAInterface(std::string const& subName)
{
    std::string const key = subName.empty() ? getName() : getName() + "." + subName;
    auto it = vokaInterfaces_.find(key);
    if (it == vokaInterfaces_.end())
        return nullptr;
    vexal::Plexon* interface = it->second;
    vokaInterfaces_.erase(it);
    return interface;
}

void Component::collectVOKAInterfaces(VOKAMap& map, std::string const& prefix)
{
    for (auto const& entry : vokaInterfaces_)
        map.emplace(prefix + entry.first, entry.second);
    if (!internalControlPort_.populateVOKAMap.isUnbound())
        internalControlPort_.populateVOKAMap(map, getName().empty() ? prefix : prefix + getName() + ".");
}

void Component::message(std::string const& text, int severity)
{
    if (!controlPort_.message.isUnbound()) {
        controlPort_.message(text, severity);
        return;
    }
    if (severity == kSeverityFatal) {
        std::printf("%s%s\n", msg::kPrefixFatal, text.c_str());
        std::fflush(stdout);
        std::abort();
    }
    std::printf("%s%s\n", prefixOf(severity), text.c_str());
    std::fflush(stdout);
}

void Component::printMessage(int severity, char const* format, ...)
{
    tq::TqPrintfHelper helper;
    va_list args;
    va_start(args, format);
    std::string const text = helper.vformat(format, args);
    va_end(args);
    message(text, severity);
}

std::string Component::makeChildName(std::string const& suffix) const
{
    return hierarchicalName_ + ":" + suffix;
}

Component::PortMap* Component::discoverPorts(void* internal)
{
    if (!VLMEnvironmentVariables::is_env_present(kEnablePortDiscovery))
        return nullptr;
    return &static_cast<internal_t*>(internal)->component->ports_;
}

}  // namespace zg
