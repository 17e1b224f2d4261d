#ifndef FRAMEWORK_TRACE_BUILTIN_RAVLENTRACE_H
#define FRAMEWORK_TRACE_BUILTIN_RAVLENTRACE_H

#include "Framework/trace/format/SourceDescription.h"
#include "Framework/trace/format/TextBuffer.h"
#include "Framework/trace/plugins/PluginInterfaces.h"
#include "Framework/zg/interfaces/PlexonRegistry.h"
#include "Framework/zg/interfaces/VOKATypes.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace RUVO {
namespace v1 {
class EventClass;
class SystemTraceInterface;
class TraceSource;
}  // namespace v1
}  // namespace RUVO

namespace zg {

class LineFormat;

/// Trace plug-in instance writing one text line per event of every trace
/// source named "Ravlen..." in the simulation, to a file or the standard
/// output. Events arrive on the simulation thread; there is no lock.
class RavlenTrace : public RUVO::v1::PluginInstance
{
public:
    /// Ids of the instantiation parameters.
    enum ParameterId : uint32_t
    {
        kTraceFile = 0,
        kSuppressRepeated = 1,
        kSuppressSources = 2,
        kSuppressCategories = 3,
        kExitOnFirstOutput = 4,
        kFilterTags = 5,
    };

    class SourceInfo
    {
    public:
        /// Decides per event record whether its message was already printed.
        class KeyCompare
        {
        public:
            virtual bool isRepeat(void const* record) = 0;
            virtual bool lastResult() = 0;
            virtual ~KeyCompare() = default;
        };

        SourceInfo(RavlenTrace& owner, std::string componentPath, std::string sourceName, std::string eventName,
                   uint64_t fieldMask, RUVO::v1::TraceSource* source, SourceDescription description);
        ~SourceInfo();
        SourceInfo(SourceInfo const&) = delete;
        SourceInfo& operator=(SourceInfo const&) = delete;

        RavlenTrace& owner;
        std::unique_ptr<LineFormat> lineFormat;
        std::string componentPath;
        std::string shortComponentName;
        std::string sourceName;
        std::string eventName;
        uint64_t fieldMask;
        RUVO::v1::TraceSource* traceSource;
        RUVO::v1::EventClass* eventClass = nullptr;
        /// Shared with the supplemental rows that follow this row's verdict.
        std::shared_ptr<KeyCompare> repeatFilter;
        SourceDescription description;
    };

    /// Applies `values` (ids as in ParameterId; others ignored) over the
    /// defaults. An inactive instance registers with no source.
    RavlenTrace(char const* instanceName, uint32_t count, vexal::VOKAParameterValue_t const* values, bool active);
    ~RavlenTrace() override;
    RavlenTrace(RavlenTrace const&) = delete;
    RavlenTrace& operator=(RavlenTrace const&) = delete;

    vexal::Plexon* ObtainInterface(char const* name, uint32_t minRevision, uint32_t* actualRevision) override;
    /// 3 for a null simulation or one without a system trace interface.
    vexal::VOKAReturn_t RegisterSimulation(vexal::Plexon* simulation) override;
    /// Unregisters every callback, closes the output and deletes the instance.
    void Release() override;
    char const* GetName() override;
    vexal::VOKAReturn_t RegisterSimulationForPhase(vexal::Plexon* simulation, uint32_t phase) override;
    bool SupportsRegistrationPhase(uint32_t phase) override;
    vexal::VOKAReturn_t SetRegistrationPhases(std::set<uint32_t> const& phases) override;

    /// The callback of every registered event class; `userData` is the row.
    static void onEvent(void* userData, RUVO::v1::EventClass* eventClass, void const* record);

    void setFilterTags(std::string_view text);
    bool isShown(std::string const& componentPath, std::string const& eventName, std::string const& category) const;
    /// Brings the table of registered sources in line with the simulation
    /// and the filters; nothing before RegisterSimulation.
    void updateSources();

    std::vector<std::unique_ptr<SourceInfo>> const& sources() const { return sources_; }

private:
    std::vector<std::unique_ptr<SourceInfo>> collectSources();
    void buildLineFormat(SourceInfo& row, RUVO::v1::EventClass& eventClass);
    void write(SourceInfo& row, void const* record);
    void openOutput(char const* path);
    void closeOutput();
    void unregisterAll();

    RUVO::v1::SystemTraceInterface* systemTrace_ = nullptr;
    std::string name_;
    std::string traceFilePath_;
    std::FILE* output_ = stdout;
    bool active_;
    bool flush_ = true;
    bool suppressRepeated_ = true;
    bool exitOnFirstOutput_ = false;
    std::vector<std::unique_ptr<SourceInfo>> sources_;
    std::vector<std::string> suppressedSources_;
    std::vector<std::string> suppressedCategories_;
    TextBuffer outputBuffer_{800};
    std::set<std::string> filterTags_;
    vexal::PlexonRegistry interfaces_;
};

}  // namespace zg

#endif
