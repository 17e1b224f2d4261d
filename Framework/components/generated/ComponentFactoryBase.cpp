#include "Framework/components/generated/ComponentFactoryBase.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace component_factory_base_detail {

/// The records that filtered publication copies: factories' entries point at
/// them for as long as the program runs, so they are freed only at exit.
struct CopiedRecords
{
    std::vector<std::unique_ptr<vexal::VOKATargetInfo_t>> targetInfos;
    std::vector<std::unique_ptr<vexal::VOKAParameterInfo_t[]>> parameterArrays;
};

CopiedRecords& copiedRecords()
{
    static CopiedRecords records;
    return records;
}

}  // namespace component_factory_base_detail

std::uint32_t ComponentFactoryBase::getNumberOfTargetInfos()
{
    ensureDescribed();
    return BasicComponentFactory::getNumberOfTargetInfos();
}

zg::TargetInfoEntry const* ComponentFactoryBase::findTargetInfo(std::string const& instancePath)
{
    ensureDescribed();
    return BasicComponentFactory::findTargetInfo(instancePath);
}

zg::TargetInfoEntry const* ComponentFactoryBase::getTargetInfo(std::uint32_t index)
{
    ensureDescribed();
    return BasicComponentFactory::getTargetInfo(index);
}

void ComponentFactoryBase::ensureDescribed()
{
    if (described_)
        return;
    // Set first: describe() may look at the entries it has appended so far.
    described_ = true;
    describe();
}

void ComponentFactoryBase::publishParametersFiltered(zg::ComponentFactory* source, std::string const& prefix,
                                                     bool includeOwnEntry, ParameterFilter const& filter)
{
    if (filter.overrideCount() == 0) {
        addSubcomponentTargetInfos(source, prefix, includeOwnEntry);
        return;
    }
    component_factory_base_detail::CopiedRecords& copies = component_factory_base_detail::copiedRecords();
    std::vector<vexal::VOKAParameterInfo_t> filtered;
    // The count is read on every round: a factory may list itself.
    for (std::uint32_t i = 0; i < source->getNumberOfTargetInfos(); ++i) {
        zg::TargetInfoEntry const* entry = source->getTargetInfo(i);
        if (entry == nullptr)
            break;
        filtered.clear();
        filter.filterParameterInfos(entry->parameterInfos, entry->parameterCount, entry->instancePath, filtered);

        auto record = entry->targetInfo != nullptr ? std::make_unique<vexal::VOKATargetInfo_t>(*entry->targetInfo)
                                                   : std::make_unique<vexal::VOKATargetInfo_t>();
        auto const count = static_cast<std::uint32_t>(filtered.size());
        record->numberOfParameters = count;
        zg::TargetInfoEntry copy;
        copy.targetInfo = record.get();
        copy.parameterCount = count;
        copy.extra = entry->extra;
        copy.dependentParameterGenerator = entry->dependentParameterGenerator;
        copies.targetInfos.push_back(std::move(record));
        if (count != 0) {
            std::unique_ptr<vexal::VOKAParameterInfo_t[]> array(new vexal::VOKAParameterInfo_t[count]);
            std::copy(filtered.begin(), filtered.end(), array.get());
            copy.parameterInfos = array.get();
            copies.parameterArrays.push_back(std::move(array));
        }

        if (!entry->instancePath.empty())
            addTargetInfo(copy, prefix + "." + entry->instancePath);
        else if (includeOwnEntry)
            addTargetInfo(copy, prefix);
    }
}

void ComponentFactoryBase::addParametersFiltered(zg::ComponentFactory* source, std::string const& prefix,
                                                 bool includeOwnEntry, ParameterFilter const& filter)
{
    ensureDescribed();
    publishParametersFiltered(source, prefix, includeOwnEntry, filter);
}

std::size_t ComponentFactoryBase::copiedTargetInfoCount()
{
    return component_factory_base_detail::copiedRecords().targetInfos.size();
}

std::size_t ComponentFactoryBase::copiedParameterArrayCount()
{
    return component_factory_base_detail::copiedRecords().parameterArrays.size();
}
