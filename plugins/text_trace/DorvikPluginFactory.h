#ifndef PLUGINS_TEXT_TRACE_DORVIKPLUGINFACTORY_H
#define PLUGINS_TEXT_TRACE_DORVIKPLUGINFACTORY_H

#include "Framework/trace/plugins/PluginInterfaces.h"
#include "Framework/zg/interfaces/PlexonRegistry.h"

#include <cstdint>

/// The factory of the base level: its 25 parameters. Every level's factory
/// makes instances of the deepest level, `DorvikV8`.
/// It answers "PluginFactory0" revision 1 through its registry, named
/// "DorvikPluginFactory" at every level. The plug-in manager calls it on the
/// simulation thread.
class DorvikPluginFactory : public RUVO::v1::PluginFactory
{
public:
    DorvikPluginFactory();
    ~DorvikPluginFactory() override;
    DorvikPluginFactory(DorvikPluginFactory const&) = delete;
    DorvikPluginFactory& operator=(DorvikPluginFactory const&) = delete;

    vexal::Plexon* ObtainInterface(char const* name, uint32_t minRevision, uint32_t* actualRevision) override;
    uint32_t GetNumberOfParameters() override;
    /// Fills GetNumberOfParameters() records in level order; 3 for null.
    vexal::VOKAReturn_t GetParameterInfos(vexal::VOKAParameterInfo_t* infos) override;
    vexal::Plexon* Instantiate(char const* instanceName, uint32_t count,
                               vexal::VOKAParameterValue_t const* values) override;
    /// Nothing: the factory lives as long as the library.
    void Release() override;
    char const* GetType() override;

private:
    vexal::PlexonRegistry registry_;
};

/// Adds the memory-system level's 11 parameters.
class DorvikPirnPluginFactory : public DorvikPluginFactory
{
public:
    uint32_t GetNumberOfParameters() override;
    vexal::VOKAReturn_t GetParameterInfos(vexal::VOKAParameterInfo_t* infos) override;
};

/// Adds the 64-bit level's 5 parameters and reports loadstore-display-width
/// with the default 8. The library's one factory is of this class.
class DorvikV8PluginFactory : public DorvikPirnPluginFactory
{
public:
    uint32_t GetNumberOfParameters() override;
    vexal::VOKAReturn_t GetParameterInfos(vexal::VOKAParameterInfo_t* infos) override;
};

/// The library's factory, made when the library is loaded and destroyed when
/// it is unloaded.
DorvikV8PluginFactory& dorvikPluginFactory();

#endif
