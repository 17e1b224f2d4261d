/*
 * Describes the flash loader to the framework and creates it. The constructor registers the one
 * shared TargetInfo entry, and instantiate() forwards to the static createComponent(), so both
 * ways of making a loader run the same code.
 */
#include "models/flash_loader/FlashLoaderComponentFactory.h"

#include "models/flash_loader/FlashLoaderImpl.h"
#include "models/flash_loader/Messages.h"

FlashLoaderComponentFactory::TargetInfo& FlashLoaderComponentFactory::TargetInfo::instance()
{
    // A local static is initialised once even when several threads arrive together, and it lives
    // until program exit, so the returned reference outlasts the factories that use it.
    static TargetInfo info;
    return info;
}

void FlashLoaderComponentFactory::TargetInfo::describe()
{
    namespace msg = flash_loader::msg;
    setTargetInfo(msg::kTargetName, msg::kTargetDescription, nullptr);
    setVersion(msg::kTargetVersion);
    setClassification(msg::kClassification);
    // Both defaults are the text that FlashLoaderImpl compares against to skip loading or saving.
    addStringParameter(msg::kParamFname, msg::kNone, false, msg::kParamFnameDescription);
    addStringParameter(msg::kParamFnameWrite, msg::kNone, false, msg::kParamFnameWriteDescription);
}

FlashLoaderComponentFactory::FlashLoaderComponentFactory()
{
    addTargetInfo(TargetInfo::instance().getTargetInfoEntry(), "");
}

FlashLoaderComponentFactory::~FlashLoaderComponentFactory() = default;

zg::Component* FlashLoaderComponentFactory::createComponent(std::string const& instanceName,
                                                            zg::SimulationContext* context, zg::Params const& params)
{
    return new FlashLoaderImpl(instanceName, context, params);
}

zg::ComponentBase* FlashLoaderComponentFactory::instantiate(std::string const& instanceName,
                                                            zg::SimulationContext* context, zg::Params const& params)
{
    return createComponent(instanceName, context, params);
}
