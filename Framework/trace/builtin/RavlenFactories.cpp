/*
 * Implements the two factories that create Ravlen message traces, one with the full parameter set
 * and one reduced to a single switch. Constant rows feed build, which copies them into the records
 * handed out by GetParameterInfos and then creates the registry. The presence of that registry is
 * the built state that the interface and parameter queries test. The reduced factory reads its
 * defaults from the full one at each Instantiate, so the full one has to be built by then.
 */
#include "Framework/trace/builtin/RavlenFactories.h"

#include "Framework/trace/builtin/Messages.h"
#include "Framework/trace/builtin/RavlenTrace.h"

#include <vector>

namespace RavlenFactories_cpp {

namespace text = zg::msg::ravlen;
using zg::RavlenTrace;

constexpr char const kFilterTagsDescription[] =
    "Space-separated list of tags that are matched against the tag(s) of the trace events. The trace event message "
    "is printed if any of the tags matches. If the value is empty or ALL, all the messages are printed.\n"
    "Available tags:\n"
    "    - ALL\n"
    "    - UNPREDICTABLE\n"
    "    - IMP_DEF";

// Text parameters carry the range 0 to 1 and the integer default 1. The
// filter tags stand before the exit switch, as plug-in lists have always
// shown them.
constexpr std::array<RavlenParameterRow, 6> kTraceRows{{
    {RavlenTrace::kTraceFile, "trace-file", vexal::VOKA_PARAM_STRING, 0, 1, 1, "", "RavlenTrace output file"},
    {RavlenTrace::kSuppressRepeated, "suppress_repeated", vexal::VOKA_PARAM_BOOL, 0, 1, 1, "",
     "Suppress repeated messages from similar call sites"},
    {RavlenTrace::kSuppressSources, "suppress_sources", vexal::VOKA_PARAM_STRING, 0, 1, 1, "",
     "Space-separated list of components or events that should not be printed"},
    {RavlenTrace::kSuppressCategories, "suppress_categories", vexal::VOKA_PARAM_STRING, 0, 1, 1,
     text::kDefaultSuppressedCategories, "Space-separated list of categories which should not be printed"},
    {RavlenTrace::kFilterTags, "filter_tags", vexal::VOKA_PARAM_STRING, 0, 1, 1, text::kAllTags,
     kFilterTagsDescription},
    {RavlenTrace::kExitOnFirstOutput, "exit_on_first_output", vexal::VOKA_PARAM_BOOL, 0, 1, 0, "",
     "Exit the simulation process after the first message has been written"},
}};

// The default of 0 leaves the warnings off unless an instance asks for them.
constexpr std::array<RavlenParameterRow, 1> kUnpredRows{{
    {UnpredRavlenPluginFactory::kEnable, "enable", vexal::VOKA_PARAM_BOOL, 0, 1, 0, "",
     "Enable automatic printing of unpredictable behaviour warnings"},
}};

}  // namespace RavlenFactories_cpp

namespace rf = RavlenFactories_cpp;

template <std::size_t N>
void RavlenPluginFactory<N>::build()
{
    // Records keep the row order, so the table order is what a caller of GetParameterInfos sees.
    for (std::size_t i = 0; i < N; ++i) {
        RavlenParameterRow const& row = rows_[i];
        infos_[i] = vexal::VOKAParameterInfo_t(row.id, row.name, row.dataType, row.description, 0, row.minValue,
                                               row.maxValue, row.defaultValue, row.defaultString);
    }
    // Created after the records are filled, because from here on the factory reports N parameters.
    // A repeated build replaces the earlier registry.
    registry_.emplace(registryName_, true);
    registry_->RegisterInterface(rf::text::kPluginFactoryInterface, 1, this);
}

template <std::size_t N>
void RavlenPluginFactory<N>::reset()
{
    // Dropping the registry makes the parameter count 0, so the blank records are not handed out.
    registry_.reset();
    infos_.fill(vexal::VOKAParameterInfo_t());
}

template <std::size_t N>
vexal::Plexon* RavlenPluginFactory<N>::ObtainInterface(char const* name, uint32_t minRevision, uint32_t* actualRevision)
{
    return registry_ ? registry_->ObtainInterface(name, minRevision, actualRevision) : nullptr;
}

template <std::size_t N>
uint32_t RavlenPluginFactory<N>::GetNumberOfParameters()
{
    return registry_ ? static_cast<uint32_t>(N) : 0;
}

// The null test comes before the count, so a null array is refused even when there is nothing to
// copy. Before build, a valid array is left untouched and the status is still OK.
template <std::size_t N>
vexal::VOKAReturn_t RavlenPluginFactory<N>::GetParameterInfos(vexal::VOKAParameterInfo_t* infos)
{
    if (infos == nullptr)
        return vexal::VOKA_STATUS_IllegalArgument;
    uint32_t const count = GetNumberOfParameters();
    for (uint32_t i = 0; i < count; ++i)
        infos[i] = infos_[i];
    return vexal::VOKA_STATUS_OK;
}

template <std::size_t N>
void RavlenPluginFactory<N>::Release()
{
}

// Both factories report the same type; they differ in registry name and rows.
template <std::size_t N>
char const* RavlenPluginFactory<N>::GetType()
{
    return rf::text::kTracePluginType;
}

// The member templates are defined only in this source file, so each N in use must be instantiated
// here, after the definitions. A factory with another number of rows needs its own line.
template class RavlenPluginFactory<1>;
template class RavlenPluginFactory<6>;

// The rows are kept by reference, which is valid because the constant table has static storage.
RavlenTracePluginFactory::RavlenTracePluginFactory()
    : RavlenPluginFactory<6>(rf::text::kTracePluginFactoryName, rf::kTraceRows)
{
}

RavlenTracePluginFactory& RavlenTracePluginFactory::instance()
{
    // Never destroyed: the runtime's static destructors run before the unload
    // step that resets the factory.
    static RavlenTracePluginFactory* const factory = new RavlenTracePluginFactory;
    return *factory;
}

vexal::Plexon* RavlenTracePluginFactory::Instantiate(char const* instanceName, uint32_t count,
                                                     vexal::VOKAParameterValue_t const* values)
{
    // Turns an exception from the allocation or the constructor into null, so none reaches the
    // plug-in manager.
    try {
        return new zg::RavlenTrace(instanceName, count, values, true);
    } catch (...) {
        return nullptr;
    }
}

UnpredRavlenPluginFactory::UnpredRavlenPluginFactory()
    : RavlenPluginFactory<1>(rf::text::kUnpredPluginFactoryName, rf::kUnpredRows)
{
}

UnpredRavlenPluginFactory& UnpredRavlenPluginFactory::instance()
{
    // Never destroyed, as the Ravlen trace's factory.
    static UnpredRavlenPluginFactory* const factory = new UnpredRavlenPluginFactory;
    return *factory;
}

// Builds a complete value list for the trace instead of forwarding the caller's. While the full
// factory is not built, its count is 0, the list stays empty and no "UNPREDICTABLE" tag is passed
// on.
vexal::Plexon* UnpredRavlenPluginFactory::Instantiate(char const* instanceName, uint32_t count,
                                                      vexal::VOKAParameterValue_t const* values)
{
    try {
        RavlenTracePluginFactory& trace = RavlenTracePluginFactory::instance();
        std::vector<vexal::VOKAParameterInfo_t> infos(trace.GetNumberOfParameters());
        // An empty vector may return a null data pointer, which GetParameterInfos rejects.
        if (!infos.empty())
            trace.GetParameterInfos(infos.data());
        std::vector<vexal::VOKAParameterValue_t> preset;
        preset.reserve(infos.size());
        // Turns each description into a value with the same id and type, replacing only the text
        // of the filter tags.
        for (vexal::VOKAParameterInfo_t const& info : infos)
            preset.emplace_back(info.id, info.dataType, info.defaultValue,
                                info.id == zg::RavlenTrace::kFilterTags ? rf::text::kUnpredictableTag
                                                                        : info.defaultString);
        bool enabled = false;
        // The first match decides: "enable" given as 1 and then as 0 leaves the trace enabled.
        // This is the reverse of checkParameterValues, where the last value counts.
        for (uint32_t i = 0; values != nullptr && i < count; ++i)
            if (values[i].parameterID == kEnable) {
                enabled = values[i].intValue != 0;
                break;
            }
        // A trace is made even when the switch is off; enabled is passed where the full factory
        // passes true.
        return new zg::RavlenTrace(instanceName, static_cast<uint32_t>(preset.size()), preset.data(), enabled);
    } catch (...) {
        return nullptr;
    }
}

// Returns the shared factory, not a new object; it can be called before build, but ObtainInterface
// then yields null.
vexal::Plexon* UnpredRavlen_GetPlexon()
{
    return &UnpredRavlenPluginFactory::instance();
}

// C linkage keeps the exported name unmangled, so a loader can find it by that name.
extern "C" KELVANE_EXPORT vexal::Plexon* RavlenTrace_GetPlexon()
{
    return &RavlenTracePluginFactory::instance();
}
