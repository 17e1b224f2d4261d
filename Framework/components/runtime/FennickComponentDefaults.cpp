#include "Framework/components/VOKABase.h"
#include "Framework/components/runtime/DefaultBehaviours.h"
#include "Framework/components/runtime/FennickComponent.h"
#include "Framework/zg/interfaces/VOKA.h"

namespace zg {

std::string returnEmptyString(void* /*context*/, std::string const& /*text*/)
{
    return {};
}

}  // namespace zg

namespace fennick_component_defaults_detail {

template <class Connector>
void bindEmptyUnlessBound(Connector& connector, FennickComponent* component)
{
    if (!zg::hasOwnBinding(connector))
        zg::bindEmptyBehaviour(connector, zg::bindingContext(component));
}

template <auto Function, class Connector>
void bindUnlessBound(Connector& connector, FennickComponent* component)
{
    if (!zg::hasOwnBinding(connector))
        zg::bindFunctionImplementation<Function>(connector, component);
}

}  // namespace fennick_component_defaults_detail

std::string FennickComponent::defaultGetProperty(FennickComponent* component, std::string const& name)
{
    auto const found = component->properties_.find(name);
    return found == component->properties_.end() ? std::string() : found->second;
}

void FennickComponent::defaultSerializeState(FennickComponent* component, char const* name,
                                             cp::SerializationInterface* serializer)
{
    component->serialize(name, serializer);
}

void FennickComponent::defaultTerminate(FennickComponent* component)
{
    zg::VOKABase* view = component->debugView_;
    component->debugView_ = nullptr;
    delete view;
}

vexal::VOKAReturn_t FennickComponent::defaultVOKAGetProperty(FennickComponent* component, std::string const& name,
                                                             std::string& value)
{
    auto const found = component->properties_.find(name);
    if (found == component->properties_.end()) {
        value.clear();
        return vexal::VOKA_STATUS_GeneralError;
    }
    value = found->second;
    return vexal::VOKA_STATUS_OK;
}

void FennickComponent::defaultLoadApplicationFile(FennickComponent* component, std::string const& fileName)
{
    component->applications_[fileName].clear();
}

void FennickComponent::defaultGetApplicationsAndCommandLineParams(FennickComponent* component, ApplicationMap& out)
{
    out = component->applications_;
}

void FennickComponent::defaultPopulateVOKAMap(FennickComponent* component, VOKAMap& map, std::string const& prefix)
{
    VOKAMap& own = component->vokaMap_;
    if (own.empty())
        own[component->getName()] = component->debugView_;
    for (auto const& entry : own)
        map.emplace(prefix + entry.first, entry.second);
}

void FennickComponent::addPrefixedVOKAEntries(FennickComponent* component, std::string prefix, VOKAMap const& source)
{
    std::size_t const prefixLength = prefix.size();
    for (auto const& entry : source) {
        prefix.resize(prefixLength);
        prefix += entry.first;
        component->vokaMap_[prefix] = entry.second;
    }
}

vexal::VOKA* FennickComponent::findChildVOKA(FennickComponent* /*component*/, std::string const& key,
                                             VOKAMap const& map)
{
    auto const found = map.find(key);
    if (found == map.end() || found->second == nullptr)
        return nullptr;
    return static_cast<vexal::VOKA*>(
        found->second->ObtainInterface(vexal::VOKA::IFNAME(), vexal::VOKA::IFREVISION(), nullptr));
}

std::string FennickComponent::prefixWithInstanceName(FennickComponent* composition, std::string const& text)
{
    return composition->getName() + ":" + text;
}

std::string& FennickComponent::getStringParameterWithDefault(std::string& out, zg::Params const& params,
                                                             std::string const& name, char const* def)
{
    getStringParameter(out, params, name, std::string(def));
    return out;
}

void FennickComponent::bindDefaultBehaviours()
{
    using namespace fennick_component_defaults_detail;
    zg::ZGControlProtocol& port = controlPort_;
    bindEmptyUnlessBound(port.interconnect, this);
    bindUnlessBound<&FennickComponent::defaultReset>(port.reset, this);
    bindEmptyUnlessBound(port.loadApplicationFile, this);
    bindUnlessBound<&FennickComponent::defaultSerializeState>(port.serializeState, this);
    bindEmptyUnlessBound(port.disconnect, this);
    bindUnlessBound<&FennickComponent::defaultTerminate>(port.terminate, this);
    bindUnlessBound<&FennickComponent::defaultPopulateVOKAMap>(port.populateVOKAMap, this);
    bindEmptyUnlessBound(port.step, this);
    bindUnlessBound<&FennickComponent::defaultGetProperty>(port.getProperty, this);
    if (!zg::hasOwnBinding(port.bypass))
        port.bypass.bind(zg::bindingContext(this), &zg::returnEmptyString);
    if (!zg::hasOwnBinding(port.callSimEngine))
        port.callSimEngine.bind(zg::bindingContext(this), &zg::returnEmptyString);
    bindEmptyUnlessBound(port.run, this);
    bindEmptyUnlessBound(port.stop, this);
    // Every member of the peer group runs its own idle; the empty one is
    // bound whatever else the component binds.
    zg::bindEmptyBehaviour(port.idle, zg::bindingContext(this));
    bindEmptyUnlessBound(port.quit, this);
    bindEmptyUnlessBound(port.setSimulationEngine, this);
    // A default only: a fatal message must still find out whether anything
    // up the tree receives it (FennickComponent::message).
    if (!zg::hasOwnBinding(port.message) && port.message.getDefaultBindings().empty())
        zg::bindEmptyDefaultBehaviour(port.message, zg::bindingContext(this));

    // Each of these reaches only this component's implementation; a
    // composition passes the call on to its children itself.
    zg::DirectedConnectorBase* const local[] = {
        &port.configure,           &port.init,           &port.interconnect, &port.reset,
        &port.loadApplicationFile, &port.serializeState, &port.disconnect,   &port.terminate,
        &port.populateVOKAMap,     &port.step,           &port.getProperty,
    };
    for (zg::DirectedConnectorBase* connector : local)
        connector->setLocal(true);

    bindUnlessBound<&FennickComponent::defaultVOKAGetProperty>(debugPort_.GetProperty, this);
    bindUnlessBound<&FennickComponent::defaultLoadApplicationFile>(debugPort_.LoadApplicationFile, this);
    bindUnlessBound<&FennickComponent::defaultGetApplicationsAndCommandLineParams>(
        debugPort_.GetApplicationsAndCommandLineParams, this);
}
