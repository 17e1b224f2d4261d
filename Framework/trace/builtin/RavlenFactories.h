#ifndef FRAMEWORK_TRACE_BUILTIN_RAVLENFACTORIES_H
#define FRAMEWORK_TRACE_BUILTIN_RAVLENFACTORIES_H

#include "Framework/trace/plugins/PluginInterfaces.h"
#include "Framework/zg/interfaces/PlexonRegistry.h"
#include "Framework/zg/interfaces/VOKATypes.h"
#include "Framework/zg/support/Export.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

/// One parameter description as the factories' tables list it.
struct RavlenParameterRow
{
    uint32_t id;
    char const* name;
    vexal::VOKAParamType_t dataType;
    int64_t minValue;
    int64_t maxValue;
    int64_t defaultValue;
    char const* defaultString;
    char const* description;
};

/// What the two factories of the Ravlen message trace share: a fixed table of
/// N parameter descriptions and an interface registry, both made by the
/// library's load step (build) and released by its unload step (reset). Until
/// built and after reset the factory answers no interface and reports no
/// parameter. Each factory is one object that the runtime never destroys, so
/// that the unload step still finds it; the plug-in manager uses it on the
/// engine's set-up thread only.
template <std::size_t N>
class RavlenPluginFactory : public RUVO::v1::PluginFactory
{
public:
    RavlenPluginFactory(RavlenPluginFactory const&) = delete;
    RavlenPluginFactory& operator=(RavlenPluginFactory const&) = delete;

    /// Fills the table from the factory's rows (each text cut to the field),
    /// then registers the registry as "vexal.Plexon" and
    /// "vexal.PlexonRegistry" revision 0 and this factory as "PluginFactory0"
    /// revision 1. Load time only.
    void build();
    /// Destroys the registry and blanks the table. Unload only.
    void reset();

    /// Answered by the registry; null when it is not built.
    vexal::Plexon* ObtainInterface(char const* name, uint32_t minRevision, uint32_t* actualRevision) override;
    uint32_t GetNumberOfParameters() override;
    /// Copies GetNumberOfParameters() records into infos; 3 for a null array.
    vexal::VOKAReturn_t GetParameterInfos(vexal::VOKAParameterInfo_t* infos) override;
    /// The factory is static: nothing to do.
    void Release() override;
    char const* GetType() override;

protected:
    using Rows = std::array<RavlenParameterRow, N>;

    /// rows must outlive the factory.
    RavlenPluginFactory(char const* registryName, Rows const& rows) : registryName_(registryName), rows_(rows) {}
    ~RavlenPluginFactory() override = default;

private:
    char const* registryName_;
    Rows const& rows_;
    std::array<vexal::VOKAParameterInfo_t, N> infos_;
    std::optional<vexal::PlexonRegistry> registry_;
};

/// The factory of the Ravlen message trace as a trace plug-in of its own,
/// reached through RavlenTrace_GetPlexon; its six parameters are those of
/// zg::RavlenTrace, listed in the order of ids 0, 1, 2, 3, 5, 4.
class RavlenTracePluginFactory final : public RavlenPluginFactory<6>
{
public:
    static RavlenTracePluginFactory& instance();

    /// A new active zg::RavlenTrace with the given values, or null when it
    /// cannot be made.
    vexal::Plexon* Instantiate(char const* instanceName, uint32_t count,
                               vexal::VOKAParameterValue_t const* values) override;

private:
    RavlenTracePluginFactory();
};

/// The built-in "UnpredRavlen" plug-in: one switch, "enable"; it makes a
/// Ravlen trace that prints to the standard output only the sources tagged
/// "UNPREDICTABLE", and registers with no source while the switch is off.
class UnpredRavlenPluginFactory final : public RavlenPluginFactory<1>
{
public:
    enum ParameterId : uint32_t
    {
        kEnable = 0,
    };

    static UnpredRavlenPluginFactory& instance();

    /// Takes the Ravlen trace's defaults as RavlenTracePluginFactory reports
    /// them, with "UNPREDICTABLE" as the filter tags, and the first given
    /// "enable" value as the switch (off when none is given). Every other
    /// given value, a trace file among them, is ignored.
    vexal::Plexon* Instantiate(char const* instanceName, uint32_t count,
                               vexal::VOKAParameterValue_t const* values) override;

private:
    UnpredRavlenPluginFactory();
};

/// The entry of the built-in "UnpredRavlen" plug-in.
vexal::Plexon* UnpredRavlen_GetPlexon();

/// The exported entry of the Ravlen message trace plug-in.
extern "C" KELVANE_EXPORT vexal::Plexon* RavlenTrace_GetPlexon();

#endif
