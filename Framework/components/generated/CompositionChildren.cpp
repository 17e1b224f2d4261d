#include "Framework/components/generated/CompositionChildren.h"

#include "Framework/components/VOKABase.h"
#include "Framework/components/generated/ComponentFactoryBase.h"
#include "Framework/components/runtime/ComponentFactory.h"
#include "Framework/components/runtime/DefaultBehaviours.h"

#include <utility>

namespace composition_children_detail {

template <auto Member, class Connector>
void bindUnlessBound(Connector& connector, Meridan_NMS::CompositionChildren* children)
{
    if (!zg::hasOwnBinding(connector))
        connector.template bindMember<Member>(children);
}

}  // namespace composition_children_detail

namespace Meridan_NMS {

CompositionChildren::CompositionChildren(FennickComponent& composition, CompositionChildRow const* rows,
                                         std::size_t count)
    : composition_(composition)
{
    children_.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        CompositionChildRow const& row = rows[i];
        Child child;
        child.name = row.name;
        child.port = std::make_unique<Builtin__ControlProtocol_63>();
        if (row.makeFilter != nullptr)
            child.filter.reset(row.makeFilter());

        zg::Params params = zg::Params::childParams(composition.params(), child.name);
        for (char const* const* name = row.overridden; child.filter != nullptr && name != nullptr && *name != nullptr;
             ++name) {
            if (params.find(*name) == params.end())
                child.filter->applyDefault(zg::Params::Entry(params, *name), *name);
            child.filter->clampParameter(zg::Params::Entry(params, *name), *name);
        }
        for (ForcedParameter const* forced = row.forced; forced != nullptr && forced->name != nullptr; ++forced)
            zg::Params::Entry(params, forced->name).setCString(forced->value);
        if (row.computed != nullptr)
            row.computed(composition, params);
        zg::ComponentFactory* factory = row.makeFactory();
        child.component =
            zg::instantiateComponent(factory, FennickComponent::prefixWithInstanceName(&composition, child.name),
                                     composition.getSimulationContext(), params);
        factory->dereference();
        if (child.component != nullptr) {
            composition.addSubcomponent(child.component);
            zg::Port::connectToWithResult(child.port.get(), child.component->getPort("$control"));
        }
        children_.push_back(std::move(child));
    }
}

CompositionChildren::~CompositionChildren() = default;

zg::ComponentBase* CompositionChildren::child(std::string const& name) const
{
    for (Child const& child : children_)
        if (child.name == name)
            return child.component;
    return nullptr;
}

void CompositionChildren::publishChildren(ComponentFactoryBase& factory, CompositionChildRow const* rows,
                                          std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        CompositionChildRow const& row = rows[i];
        zg::ComponentFactory* child = row.makeFactory();
        if (row.makeFilter != nullptr) {
            std::unique_ptr<ParameterFilter> const filter(row.makeFilter());
            factory.publishParametersFiltered(child, row.name, true, *filter);
        } else {
            factory.addSubcomponentTargetInfos(child, row.name, true);
        }
        child->dereference();
    }
}

void CompositionChildren::bindLifecycle()
{
    using composition_children_detail::bindUnlessBound;
    zg::ZGControlProtocol& port = composition_.controlPort();
    bindUnlessBound<&CompositionChildren::init>(port.init, this);
    bindUnlessBound<&CompositionChildren::interconnect>(port.interconnect, this);
    bindUnlessBound<&CompositionChildren::reset>(port.reset, this);
    bindUnlessBound<&CompositionChildren::loadApplicationFile>(port.loadApplicationFile, this);
    bindUnlessBound<&CompositionChildren::disconnect>(port.disconnect, this);
    bindUnlessBound<&CompositionChildren::terminate>(port.terminate, this);
    bindUnlessBound<&CompositionChildren::populateVOKAMap>(port.populateVOKAMap, this);
    bindUnlessBound<&CompositionChildren::step>(port.step, this);
    bindUnlessBound<&CompositionChildren::debugLoadApplicationFile>(composition_.debugPort().LoadApplicationFile, this);
}

void CompositionChildren::configure(zg::Params const& params)
{
    for (Child& child : children_)
        if (!child.port->configure.isUnbound())
            child.port->configure(zg::Params::childParams(params, child.name));
}

void CompositionChildren::init()
{
    composition_.deliverPendingMessages();
    for (Child& child : children_)
        if (!child.port->init.isUnbound())
            child.port->init();
}

void CompositionChildren::interconnect()
{
    for (Child& child : children_)
        if (!child.port->interconnect.isUnbound())
            child.port->interconnect();
}

void CompositionChildren::loadApplicationFile(std::string const& fileName)
{
    for (Child& child : children_)
        if (!child.port->loadApplicationFile.isUnbound())
            child.port->loadApplicationFile(fileName);
}

void CompositionChildren::debugLoadApplicationFile(std::string const& fileName)
{
    loadApplicationFile(fileName);
    FennickComponent::defaultLoadApplicationFile(&composition_, fileName);
}

void CompositionChildren::disconnect()
{
    for (Child& child : children_)
        if (!child.port->disconnect.isUnbound())
            child.port->disconnect();
}

void CompositionChildren::step()
{
    for (Child& child : children_)
        if (!child.port->step.isUnbound())
            child.port->step();
}

void CompositionChildren::reset(int level)
{
    FennickComponent::defaultReset(&composition_, level);
    for (Child& child : children_)
        if (!child.port->reset.isUnbound())
            child.port->reset(level);
}

void CompositionChildren::terminate()
{
    terminateChildren();
    releaseViews();
}

void CompositionChildren::terminateChildren()
{
    for (Child& child : children_)
        if (!child.port->terminate.isUnbound())
            child.port->terminate();
}

void CompositionChildren::releaseViews()
{
    proxies_.clear();
    FennickComponent::defaultTerminate(&composition_);
}

void CompositionChildren::fillOwnMap()
{
    zg::ComponentBase::VOKAMap& own = composition_.vokaMap();
    own[composition_.getName()] = composition_.getDebugView();
    std::string const pathPrefix = composition_.getName() + ".";
    for (Child& child : children_) {
        if (child.port->populateVOKAMap.isUnbound())
            continue;
        zg::ComponentBase::VOKAMap scratch;
        child.port->populateVOKAMap(scratch, std::string());
        FennickComponent::addPrefixedVOKAEntries(&composition_, pathPrefix, scratch);
        if (child.filter == nullptr || child.filter->overrideCount() == 0)
            continue;
        vexal::VOKA* target = FennickComponent::findChildVOKA(&composition_, child.name, scratch);
        if (target == nullptr)
            continue;
        proxies_.push_back(std::make_unique<VOKAParameterProxy>(target, child.filter.get()));
        own[pathPrefix + child.name] = proxies_.back().get();
    }
}

void CompositionChildren::populateVOKAMap(zg::ComponentBase::VOKAMap& map, std::string const& prefix)
{
    if (composition_.vokaMap().empty())
        fillOwnMap();
    for (auto const& entry : composition_.vokaMap())
        map.emplace(prefix + entry.first, entry.second);
}

}  // namespace Meridan_NMS
