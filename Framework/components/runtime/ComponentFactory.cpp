#include "Framework/components/runtime/ComponentFactory.h"

#include "Framework/zg/parameters/ParamsLogger.h"
#include "Framework/zg/support/GlobalData.h"

namespace zg {

ComponentFactory::~ComponentFactory() = default;

std::uint32_t BasicComponentFactory::getNumberOfTargetInfos()
{
    return static_cast<std::uint32_t>(targetInfos_.size());
}

TargetInfoEntry const* BasicComponentFactory::findTargetInfo(std::string const& instancePath)
{
    for (TargetInfoEntry const& entry : targetInfos_)
        if (entry.instancePath == instancePath)
            return &entry;
    return nullptr;
}

TargetInfoEntry const* BasicComponentFactory::getTargetInfo(std::uint32_t index)
{
    return index < targetInfos_.size() ? &targetInfos_[index] : nullptr;
}

void BasicComponentFactory::addTargetInfo(TargetInfoEntry const& entry, std::string const& instancePath)
{
    // Copy the path first: entry may live in this very list, which grows.
    std::string path = instancePath;
    TargetInfoEntry copy = entry;
    copy.instancePath = std::move(path);
    targetInfos_.push_back(std::move(copy));
}

void BasicComponentFactory::addSubcomponentTargetInfos(ComponentFactory* child, std::string const& instanceName,
                                                       bool includeOwnEntry)
{
    // The count is read on every round: a factory may list itself.
    for (std::uint32_t i = 0; i < child->getNumberOfTargetInfos(); ++i) {
        TargetInfoEntry const* entry = child->getTargetInfo(i);
        if (entry == nullptr)
            break;
        if (!entry->instancePath.empty())
            addTargetInfo(*entry, instanceName + "." + entry->instancePath);
        else if (includeOwnEntry)
            addTargetInfo(*entry, instanceName);
    }
}

ComponentBase* instantiateComponent(ComponentFactory* factory, std::string const& instanceName,
                                    SimulationContext* context, Params const& params)
{
    ParamsLogger::recordAll(GlobalData::parameterLog(), instanceName, params);
    return factory->instantiate(instanceName, context, params);
}

}  // namespace zg
