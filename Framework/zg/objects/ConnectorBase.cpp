#include "Framework/zg/objects/ConnectorBase.h"

#include "Framework/zg/objects/Messages.h"

#include <algorithm>
#include <cstdio>

namespace zg {

ConnectorBase::ConnectorBase() : Connectable(msg::kUnusedConnectorName)
{
    currentCallId_ = CallId{this, 1};
    nextCallId_ = CallId{this, 2};
}

ConnectorBase::~ConnectorBase() = default;

std::mutex& ConnectorBase::resolutionLock()
{
    static std::mutex lock;
    return lock;
}

void ConnectorBase::bindImplementation(Binding const& binding)
{
    localBindings_.normal.push_back(binding);
    addBinding(binding);
}

void ConnectorBase::unbindImplementation(Binding const& binding)
{
    removeFirstBinding(localBindings_.normal, binding);
    removeBinding(binding);
}

void ConnectorBase::bindForwarder(Binding const& binding)
{
    localBindings_.callId.push_back(binding);
    addSecondaryBinding(binding);
}

void ConnectorBase::unbindForwarder(Binding const& binding)
{
    removeFirstBinding(localBindings_.callId, binding);
    removeSecondaryBinding(binding);
}

void ConnectorBase::bindBehaviourObject(std::unique_ptr<BehaviourObject> object)
{
    Binding const binding = object->binding();
    ownedObjects_.push_back(std::move(object));
    bindImplementation(binding);
}

void ConnectorBase::unbindBehaviourObject(BehaviourObject const& key)
{
    auto it = std::find_if(ownedObjects_.begin(), ownedObjects_.end(), [&key](auto const& object) {
        return std::equal(std::begin(key.identity), std::end(key.identity), std::begin(object->identity));
    });
    if (it == ownedObjects_.end())
        return;
    unbindImplementation((*it)->binding());
    ownedObjects_.erase(it);
}

void ConnectorBase::addDefaultBinding(Binding const& binding)
{
    defaultBindings_.normal.push_back(binding);
    BindingSet const* set = getBindingSet();
    if (set == nullptr || set->empty())
        resetInvokeThunk();
}

std::string ConnectorBase::addressText(void const* address)
{
    if (address == nullptr)
        return "0x0";
    char text[32];
    std::snprintf(text, sizeof text, "%p", address);
    return text;
}

void ConnectorBase::dumpLinksStart(bool empty)
{
    std::fputs(empty ? "\n" : msg::kDumpListStart, stdout);
}

void ConnectorBase::dumpLinkItem(Node const& link)
{
    std::printf(msg::kDumpListItem, link.getHierarchicalName().c_str());
}

}  // namespace zg
