#ifndef FRAMEWORK_TRACE_PLUGINS_GENERICPLUGINFACTORY_H
#define FRAMEWORK_TRACE_PLUGINS_GENERICPLUGINFACTORY_H

#include "Framework/trace/plugins/Messages.h"
#include "Framework/trace/plugins/PluginInterfaces.h"
#include "Framework/zg/interfaces/VOKATypes.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

namespace zg {

/// The static factory of built-in plug-in class P. P provides
/// `static constexpr char const kPluginType[]` (the type text) and a
/// constructor P(char const* instanceName, uint32_t count,
/// vexal::VOKAParameterValue_t const* values), and derives from
/// RUVO::v1::PluginInstance.
///
/// One object per P, instance(), lives from library load to unload; the entry
/// function of the plug-in returns it. Its parameter descriptions are filled
/// by a load-time step before any entry function can be called and never
/// change afterwards, so the plug-in manager reads them without a lock.
template <class P>
class GenericPluginFactory : public RUVO::v1::PluginFactory
{
public:
    /// Never destroyed: the library's unload steps, which run after the C++
    /// runtime's static destructors, still release its parameter list.
    static GenericPluginFactory& instance()
    {
        static GenericPluginFactory* const factory = new GenericPluginFactory;
        return *factory;
    }

    GenericPluginFactory() = default;
    GenericPluginFactory(GenericPluginFactory const&) = delete;
    GenericPluginFactory& operator=(GenericPluginFactory const&) = delete;

    /// Load time only.
    std::vector<vexal::VOKAParameterInfo_t>& parameterInfos() { return parameterInfos_; }
    /// Unload time only: frees the list, leaving the factory without parameters.
    void releaseParameterInfos() { std::vector<vexal::VOKAParameterInfo_t>().swap(parameterInfos_); }

    /// Itself for "PluginFactory0" (revisions 0 and 1, reported as 1) and for
    /// "vexal.Plexon" revision 0 (reported as 0); null for anything else.
    vexal::Plexon* ObtainInterface(char const* name, uint32_t minRevision, uint32_t* actualRevision) override
    {
        if (!name)
            return nullptr;
        uint32_t revision = 0;
        if (std::strcmp(name, msg::plugins::kPluginFactoryInterface) == 0 && minRevision <= 1)
            revision = 1;
        else if (std::strcmp(name, vexal::Plexon::IFNAME()) != 0 || minRevision != 0)
            return nullptr;
        if (actualRevision)
            *actualRevision = revision;
        return this;
    }

    uint32_t GetNumberOfParameters() override { return static_cast<uint32_t>(parameterInfos_.size()); }

    /// Copies GetNumberOfParameters() records into infos.
    vexal::VOKAReturn_t GetParameterInfos(vexal::VOKAParameterInfo_t* infos) override
    {
        if (!infos)
            return vexal::VOKA_STATUS_IllegalArgument;
        for (vexal::VOKAParameterInfo_t const& info : parameterInfos_)
            *infos++ = info;
        return vexal::VOKA_STATUS_OK;
    }

    /// A new P as its "PluginInstance0", or null when it cannot be made.
    vexal::Plexon* Instantiate(char const* instanceName, uint32_t count,
                               vexal::VOKAParameterValue_t const* values) override
    {
        RUVO::v1::PluginInstance* made = new (std::nothrow) P(instanceName, count, values);
        return made;
    }

    /// The factory is static: nothing to do.
    void Release() override {}

    char const* GetType() override { return P::kPluginType; }

private:
    std::vector<vexal::VOKAParameterInfo_t> parameterInfos_;
};

}  // namespace zg

#endif
