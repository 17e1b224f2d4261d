/*
 * Connects the plug-in factories to the prefetch handlers in two steps: a factory's create makes a
 * plug-in object, whose createHandler makes a handler for one host. On the data side the instance
 * name and checked values are copied down this chain, so a plug-in object does not depend on its
 * factory's copies. The instruction side carries no values and passes the model's arguments
 * straight through.
 */
#include "Framework/trace/builtin/PrefetchPlugins.h"

#include "Framework/trace/builtin/PrefetchDataHandler.h"
#include "Framework/trace/builtin/PrefetchInstHandler.h"

#include <new>
#include <utility>

InstPrefetchHandlerInterface* InstPrefetchPlugin::createHandler(InstPrefetchHostInterface* host, uint32_t lineCount,
                                                                uint32_t tag, uint32_t lineSize)
{
    // Null when there is no memory for the handler.
    return new (std::nothrow) InstPrefetchHandler(host, lineCount, tag, lineSize);
}

DataPrefetchPlugin::DataPrefetchPlugin(std::string instanceName, zg::prefetch::ParameterValues values)
    : instanceName_(std::move(instanceName)), values_(std::move(values))
{
}

bool DataPrefetchPlugin::isBoundTo(uint32_t cluster, uint32_t subcluster, uint32_t coreIndex)
{
    // Indexing the map inserts a zero entry for a missing id. The fallbacks of these three ids are
    // 0 as well, so a later parameterValue gives the same answer.
    uint64_t const cores = static_cast<uint64_t>(values_[zg::prefetch::kCores].intValue);
    // The modulo keeps the shift below 64. With cores at 65535, core 3 matches, core 16 does not,
    // and core 64 tests bit 0 again.
    return values_[zg::prefetch::kCluster].intValue == cluster &&
           values_[zg::prefetch::kSubcluster].intValue == subcluster && ((cores >> (coreIndex % 64)) & 1) != 0;
}

DataPrefetchHandlerInterface* DataPrefetchPlugin::createHandler(DataPrefetchHostInterface* host)
{
    return new (std::nothrow) ExampleDataPrefetcher(host, instanceName_, values_);
}

InstPrefetchFactoryPlugin::InstPrefetchFactoryPlugin(char const* instanceName, uint32_t,
                                                     vexal::VOKAParameterValue_t const*)
    : zg::FactoryPlugin<InstPrefetchPluginInterface>(instanceName)
{
}

InstPrefetchPluginInterface* InstPrefetchFactoryPlugin::create()
{
    return new (std::nothrow) InstPrefetchPlugin();
}

// The check receives the raw name and accepts null; the stored copy turns null into an empty
// string.
DataPrefetchFactoryPlugin::DataPrefetchFactoryPlugin(char const* instanceName, uint32_t count,
                                                     vexal::VOKAParameterValue_t const* values)
    : zg::FactoryPlugin<DataPrefetchPluginInterface>(instanceName),
      values_(zg::prefetch::checkParameterValues(instanceName, count, values)),
      instanceName_(instanceName ? instanceName : "")
{
}

DataPrefetchPluginInterface* DataPrefetchFactoryPlugin::create()
{
    return new (std::nothrow) DataPrefetchPlugin(instanceName_, values_);
}
