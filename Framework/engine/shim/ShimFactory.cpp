#include "Framework/engine/shim/ShimFactory.h"

#include "Framework/components/runtime/TargetInfoEntry.h"
#include "Framework/engine/shim/Messages.h"
#include "Framework/engine/shim/ZentraInterface.h"
#include "Framework/zg/support/OSLibrary.h"
#include "Framework/zg/support/VLMEnvironmentVariables.h"
#include "Framework/zg/support/ValueParsers.h"

#include <cstdint>
#include <sstream>
#include <stdexcept>

namespace {

// Null until the first successful load; never unloaded.
os_library_t zentraLibrary = nullptr;

os_library_t loadZentra()
{
    if (zentraLibrary != nullptr)
        return zentraLibrary;
    // An address inside this library: its own folder is searched first.
    static char const anchor = 0;
    std::ostringstream tried;
    os_library_t const library = os_load_library(&anchor, zentra::kLibraryName, tried, false);
    if (library == nullptr)
        throw std::runtime_error(tried.str());
    zentraLibrary = library;
    return library;
}

bool versionCheckDisabled()
{
    std::string value;
    if (!VLMEnvironmentVariables::get_env_if_present(shim_msg::kDisableVersionCheck, value, true))
        return false;
    bool error = false;
    bool const disabled = zg::parseBool(value, &error);
    return !error && disabled;
}

std::string versionText(std::uint32_t major, std::uint32_t minor, std::uint32_t patch)
{
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
}

}  // namespace

ShimFactory* ShimFactory::createForModel(char const* modelName)
{
    os_library_t const library = loadZentra();
    if (library == nullptr)
        throw std::runtime_error(shim_msg::kLoadFailed);

    auto const getVersion =
        reinterpret_cast<ZentraVersionFunction>(os_get_proc_address(library, zentra::kVersionFunction));
    if (getVersion == nullptr)
        throw std::runtime_error(shim_msg::kNoVersionFunction);
    std::uint32_t major = 0;
    std::uint32_t minor = 0;
    std::uint32_t patch = 0;
    getVersion(&major, &minor, &patch);
    bool const expected =
        major == zentra::kExpectedMajor && minor == zentra::kExpectedMinor && patch == zentra::kExpectedPatch;
    if (!expected && !versionCheckDisabled())
        throw std::runtime_error(shim_msg::kVersionMismatch +
                                 versionText(zentra::kExpectedMajor, zentra::kExpectedMinor, zentra::kExpectedPatch) +
                                 shim_msg::kFoundVersion + versionText(major, minor, patch) + "\n");

    auto const makeFactory =
        reinterpret_cast<ZentraFactoryFunction>(os_get_proc_address(library, zentra::kFactoryFunction));
    if (makeFactory == nullptr)
        throw std::runtime_error(shim_msg::kNoFactoryFunction);
    zentra::CpuFactory* zentraFactory = nullptr;
    std::string error;
    if (makeFactory(modelName, &zentraFactory, &error) != 0)
        throw std::runtime_error(error);
    if (zentraFactory == nullptr)
        throw std::runtime_error(shim_msg::kNoFactory);

    auto* const shim = new ShimFactory(zentraFactory);
    std::uint32_t const count = zentraFactory->getNumberOfTargetInfos();
    for (std::uint32_t index = 0; index < count; ++index) {
        zg::TargetInfoEntry const* const entry = zentraFactory->getTargetInfo(index);
        shim->addTargetInfo(*entry, entry->targetInfo->instanceName);
    }
    return shim;
}

ShimFactory::ShimFactory(zentra::CpuFactory* zentraFactory) : zentraFactory_(zentraFactory) {}

ShimFactory::~ShimFactory()
{
    delete zentraFactory_;
}

zg::ComponentBase* ShimFactory::instantiate(std::string const& instanceName, zg::SimulationContext* context,
                                            zg::Params const& params)
{
    zg::ComponentBase* component = nullptr;
    std::string error;
    if (zentraFactory_->instantiate(&component, instanceName, context, params, &error) != 0)
        throw std::runtime_error(error);
    if (component == nullptr)
        throw std::runtime_error(shim_msg::kNoComponent);
    return component;
}

zg::ComponentFactory* createHostClusterFactory()
{
    return ShimFactory::createForModel(zentra::kHostClusterModel);
}

zg::ComponentFactory* createEnclaveCoreFactory()
{
    return ShimFactory::createForModel(zentra::kEnclaveCoreModel);
}

zg::ComponentFactory* createExternalSystemCoreFactory()
{
    return ShimFactory::createForModel(zentra::kExternalSystemCoreModel);
}

zg::ComponentFactory* createInterruptControllerFactory()
{
    return ShimFactory::createForModel(zentra::kInterruptControllerModel);
}
