/*
 * Registers two start-up steps when the program or library is loaded: one fills in the parameter
 * descriptions of the plug-in's factory, the other enters the plug-in in the process's table of
 * built-in plug-ins. Each step is paired with a function that undoes it.
 */
#include "Framework/trace/cpi/CpiStartup.h"

#include "Framework/trace/cpi/CPIPerClassPlugin.h"
#include "Framework/trace/cpi/Messages.h"
#include "Framework/trace/plugins/BuiltinPluginTable.h"
#include "Framework/trace/plugins/GenericPluginFactory.h"

namespace CpiStartup_cpp {

constexpr std::uint32_t kCpiBand = zg::startupBand(5, 3);
// The factory's rank is lower than the table entry's, 10 against 20 within the band, matching the
// order in which the steps are listed below.
constexpr std::uint32_t kRankFactory = kCpiBand + 10;
constexpr std::uint32_t kRankBuiltinEntry = kCpiBand + 20;

void fillFactory()
{
    initCpiPluginParameterInfos(zg::GenericPluginFactory<CPIPerClassPlugin>::instance().parameterInfos());
}

void resetFactory()
{
    zg::GenericPluginFactory<CPIPerClassPlugin>::instance().releaseParameterInfos();
}

void addBuiltinEntry()
{
    zg::BuiltinPluginTable::process().set(zg::msg::cpi::kBuiltinPluginName, &CPIPerClass_GetPlexon);
}

void removeBuiltinEntry()
{
    zg::BuiltinPluginTable::process().set(zg::msg::cpi::kBuiltinPluginName, nullptr);
}

zg::StartupStep const steps[] = {
    {kRankFactory, "cycles-per-instruction plug-in factory", &fillFactory, &resetFactory},
    {kRankBuiltinEntry, "built-in plug-in CPIPerClass", &addBuiltinEntry, &removeBuiltinEntry},
};

__attribute__((constructor(ZG_STARTUP_REGISTER_PRIORITY))) void addCpiSteps()
{
    zg::StartupSequence::add(CPIPerClass::cpiStartupSteps);
}

}  // namespace CpiStartup_cpp

namespace CPIPerClass {

zg::StartupSteps cpiStartupSteps{CpiStartup_cpp::steps};

}  // namespace CPIPerClass
