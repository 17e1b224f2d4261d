#ifndef FRAMEWORK_TRACE_BUILTIN_PREFETCHPLUGINS_H
#define FRAMEWORK_TRACE_BUILTIN_PREFETCHPLUGINS_H

#include "Framework/trace/builtin/PrefetchInterfaces.h"
#include "Framework/trace/builtin/PrefetchMessages.h"
#include "Framework/trace/builtin/PrefetchParameters.h"
#include "Framework/trace/plugins/FactoryPlugin.h"

#include <cstdint>
#include <string>

/// What the "InstPrefetch" factory makes: hands out next-line handlers.
class InstPrefetchPlugin : public virtual InstPrefetchPluginInterface
{
public:
    InstPrefetchHandlerInterface* createHandler(InstPrefetchHostInterface* host, uint32_t lineCount, uint32_t tag,
                                                uint32_t lineSize) override;
};

/// What the "DataPrefetch" factory makes: tells the model which cores it
/// applies to and hands out stride-stream handlers tuned by the instance's
/// values.
class DataPrefetchPlugin : public DataPrefetchPluginInterface
{
public:
    DataPrefetchPlugin(std::string instanceName, zg::prefetch::ParameterValues values);

    /// True when cluster and subcluster match and bit (coreIndex mod 64) of
    /// "cores" is set. A value the instance was not given reads as 0.
    bool isBoundTo(uint32_t cluster, uint32_t subcluster, uint32_t coreIndex) override;
    DataPrefetchHandlerInterface* createHandler(DataPrefetchHostInterface* host) override;

private:
    std::string instanceName_;
    zg::prefetch::ParameterValues values_;
};

/// The "InstPrefetch" plug-in; it takes no parameters.
class InstPrefetchFactoryPlugin : public zg::FactoryPlugin<InstPrefetchPluginInterface>
{
public:
    static constexpr char const kPluginType[] = "InstPrefetch";

    InstPrefetchFactoryPlugin(char const* instanceName, uint32_t count, vexal::VOKAParameterValue_t const* values);

    InstPrefetchPluginInterface* create() override;
};

/// The "DataPrefetch" plug-in. Its values are checked once, here; each plug-in
/// object it makes holds a copy of them.
class DataPrefetchFactoryPlugin : public zg::FactoryPlugin<DataPrefetchPluginInterface>
{
public:
    static constexpr char const kPluginType[] = "DataPrefetch";

    DataPrefetchFactoryPlugin(char const* instanceName, uint32_t count, vexal::VOKAParameterValue_t const* values);

    DataPrefetchPluginInterface* create() override;

private:
    zg::prefetch::ParameterValues values_;
    std::string instanceName_;
};

#endif
