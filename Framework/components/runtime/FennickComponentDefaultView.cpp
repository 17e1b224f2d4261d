#include "Framework/components/runtime/FennickComponent.h"

zg::AccessFuncResult FennickComponent::readExtendedTargetFeatures(void* component, std::uint32_t /*registerId*/,
                                                                  std::string& text, bool /*doSideEffects*/)
{
    std::string const& features = static_cast<FennickComponent*>(component)->extendedTargetFeatures_;
    if (&text != &features)
        text = features;
    return 0;
}

zg::VOKARegisterTableEntry FennickComponent::extendedTargetFeaturesRegister(std::uint32_t registerId)
{
    zg::VOKARegisterTableEntry entry;
    entry.name = "ETFR";
    entry.groups = "ExtendedTargetFeatureRegisterGroup";
    entry.registerId = registerId;
    entry.bitWidth = 0;
    entry.display = vexal::VOKA_REGTYPE_STRING;
    entry.description = "Extended Target Features";
    entry.attribute = vexal::VOKA_REG_READ_ONLY;
    entry.hasSideEffects = 1;
    entry.isPseudo = 1;
    entry.hasAccessFunctions = 1;
    entry.compoundId = 0xFFFFFFFFu;
    entry.dwarfIndex = 0xFFFFFFFFu;
    return entry;
}

zg::VOKARegisterAccessFunctions FennickComponent::extendedTargetFeaturesFunctions(FennickComponent* component)
{
    zg::VOKARegisterAccessFunctions functions;
    functions.stringRead.object = component;
    functions.stringRead.function = &FennickComponent::readExtendedTargetFeatures;
    return functions;
}

void FennickComponent::setupDefaultVOKA(FennickComponent* component)
{
    zg::VOKARegisterTableEntry const registers[] = {extendedTargetFeaturesRegister(0)};
    // Two sets, as the generated tables pass them; only the first is taken,
    // by the one entry with access functions.
    zg::VOKARegisterAccessFunctions const functions[] = {extendedTargetFeaturesFunctions(component),
                                                         zg::VOKARegisterAccessFunctions()};
    zg::VOKAParameterAccessor accessors[1];
    accessors[0].id = 0;
    component->setupVOKA(registers, 1, functions, 2, accessors, 1);
}
