#include "Framework/trace/builtin/BuiltinStartup.h"

#include "Framework/trace/builtin/Messages.h"
#include "Framework/trace/builtin/PrefetchParameters.h"
#include "Framework/trace/builtin/PrefetchPlugins.h"
#include "Framework/trace/builtin/RavlenFactories.h"
#include "Framework/trace/plugins/BuiltinPluginTable.h"
#include "Framework/trace/plugins/GenericPluginFactory.h"

namespace BuiltinStartup_cpp {

namespace text = zg::msg::ravlen;
using InstPrefetchFactory = zg::GenericPluginFactory<InstPrefetchFactoryPlugin>;
using DataPrefetchFactory = zg::GenericPluginFactory<DataPrefetchFactoryPlugin>;

constexpr std::uint32_t kBuiltinBand = zg::startupBand(5, 4);
constexpr std::uint32_t kRankInstPrefetch = kBuiltinBand + 10;
constexpr std::uint32_t kRankDataPrefetch = kBuiltinBand + 20;
constexpr std::uint32_t kRankUnpredRavlen = kBuiltinBand + 30;
constexpr std::uint32_t kRankRavlenTrace = kBuiltinBand + 40;

void makeInstPrefetch()
{
    InstPrefetchFactory::instance();
    zg::BuiltinPluginTable::process().set(text::kInstPrefetchBuiltinName, &InstPrefetch_GetPlexon);
}

void releaseInstPrefetch()
{
    zg::BuiltinPluginTable::process().set(text::kInstPrefetchBuiltinName, nullptr);
    InstPrefetchFactory::instance().releaseParameterInfos();
}

void makeDataPrefetch()
{
    zg::prefetch::initPrefetchPluginParameterInfos(DataPrefetchFactory::instance().parameterInfos());
    zg::BuiltinPluginTable::process().set(text::kDataPrefetchBuiltinName, &DataPrefetch_GetPlexon);
}

void releaseDataPrefetch()
{
    zg::BuiltinPluginTable::process().set(text::kDataPrefetchBuiltinName, nullptr);
    DataPrefetchFactory::instance().releaseParameterInfos();
}

void makeUnpredRavlen()
{
    UnpredRavlenPluginFactory::instance().build();
    zg::BuiltinPluginTable::process().set(text::kUnpredBuiltinName, &UnpredRavlen_GetPlexon);
}

void releaseUnpredRavlen()
{
    zg::BuiltinPluginTable::process().set(text::kUnpredBuiltinName, nullptr);
    UnpredRavlenPluginFactory::instance().reset();
}

void makeRavlenTrace()
{
    RavlenTracePluginFactory::instance().build();
}

void releaseRavlenTrace()
{
    RavlenTracePluginFactory::instance().reset();
}

zg::StartupStep const steps[] = {
    {kRankInstPrefetch, "instruction-prefetch plug-in factory", &makeInstPrefetch, &releaseInstPrefetch},
    {kRankDataPrefetch, "data-prefetch plug-in factory", &makeDataPrefetch, &releaseDataPrefetch},
    {kRankUnpredRavlen, "UnpredRavlenPluginFactory", &makeUnpredRavlen, &releaseUnpredRavlen},
    {kRankRavlenTrace, "RavlenTracePluginFactory", &makeRavlenTrace, &releaseRavlenTrace},
};

__attribute__((constructor(ZG_STARTUP_REGISTER_PRIORITY))) void addBuiltinSteps()
{
    zg::StartupSequence::add(zg::traceBuiltinStartupSteps);
}

}  // namespace BuiltinStartup_cpp

vexal::Plexon* InstPrefetch_GetPlexon()
{
    return &BuiltinStartup_cpp::InstPrefetchFactory::instance();
}

vexal::Plexon* DataPrefetch_GetPlexon()
{
    return &BuiltinStartup_cpp::DataPrefetchFactory::instance();
}

namespace zg {

StartupSteps traceBuiltinStartupSteps{BuiltinStartup_cpp::steps};

}  // namespace zg
