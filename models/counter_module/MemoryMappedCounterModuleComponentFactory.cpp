#include "models/counter_module/MemoryMappedCounterModuleComponentFactory.h"

#include "models/counter_module/MemoryMappedCounterModule.h"
#include "models/counter_module/Messages.h"

#include <cstdint>

namespace counter_factory_detail {

namespace msg = MemoryMappedCounterModule_msg;

/// An integer parameter of the full unsigned 32-bit range, default 0.
struct WordRow
{
    char const* name;
    char const* description;
};

}  // namespace counter_factory_detail

using namespace counter_factory_detail;

MemoryMappedCounterModuleComponentFactory::TargetInfo& MemoryMappedCounterModuleComponentFactory::TargetInfo::instance()
{
    static TargetInfo info;
    return info;
}

void MemoryMappedCounterModuleComponentFactory::TargetInfo::describe()
{
    setTargetInfo(msg::kTargetName, msg::kTargetDescription, nullptr);
    setVersion(msg::kTargetVersion);
    setClassification(msg::kClassification);
    // Ids 0 to 12, in this order.
    constexpr std::int64_t kWord = 0xFFFFFFFF;
    addBoolParameter(msg::kParamStartAtDefault, false, false, msg::kStartAtDefaultDescription);
    addIntParameter(msg::kParamBaseFrequency, 0, kWord, 100000000, false, msg::kBaseFrequencyDescription);
    addBoolParameter(msg::kParamUseRealTime, false, false, msg::kUseRealTimeDescription);
    constexpr WordRow kWordRows[] = {
        {msg::kParamFixedFrequency, msg::kFixedFrequencyDescription},
        {msg::kParamCidrControl, msg::kCidrControlDescription},
        {msg::kParamPidr0123Control, msg::kPidr0123ControlDescription},
        {msg::kParamPidr4567Control, msg::kPidr4567ControlDescription},
        {msg::kParamCidrRead, msg::kCidrReadDescription},
        {msg::kParamPidr0123Read, msg::kPidr0123ReadDescription},
        {msg::kParamPidr4567Read, msg::kPidr4567ReadDescription},
    };
    for (WordRow const& row : kWordRows)
        addIntParameter(row.name, 0, kWord, 0, false, row.description);
    addBoolParameter(msg::kParamReadonlyIsWI, false, false, msg::kReadonlyIsWIDescription);
    addIntParameter(msg::kParamDiagnostics, 0, 4, 0, false, msg::kDiagnosticsDescription);
    addBoolParameter(msg::kParamCounterScaling, false, false, msg::kCounterScalingDescription);
}

MemoryMappedCounterModuleComponentFactory* MemoryMappedCounterModuleComponentFactory::create()
{
    return new MemoryMappedCounterModuleComponentFactory();
}

MemoryMappedCounterModuleComponentFactory::MemoryMappedCounterModuleComponentFactory()
{
    addTargetInfo(TargetInfo::instance().getTargetInfoEntry(), "");
}

MemoryMappedCounterModuleComponentFactory::~MemoryMappedCounterModuleComponentFactory() = default;

zg::ComponentBase* MemoryMappedCounterModuleComponentFactory::instantiate(std::string const& instanceName,
                                                                          zg::SimulationContext* context,
                                                                          zg::Params const& params)
{
    // A throwing constructor frees the storage itself (new-expression).
    return new MemoryMappedCounterModule(instanceName, context, params);
}
