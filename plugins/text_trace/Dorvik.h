#ifndef PLUGINS_TEXT_TRACE_DORVIK_H
#define PLUGINS_TEXT_TRACE_DORVIK_H

#include "Framework/components/ParameterInterface.h"
#include "Framework/trace/plugins/PluginInterfaces.h"
#include "Framework/trace/plugins/ToggleRUVOInterface.h"
#include "Framework/trace/sources/RuvoTrace.h"
#include "Framework/zg/interfaces/PlexonRegistry.h"
#include "Framework/zg/interfaces/VOKATypes.h"
#include "plugins/text_trace/Messages.h"
#include "plugins/text_trace/PellamParts.h"
#include "plugins/text_trace/TraceStream.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace zg {
class ComponentRegistry;
namespace v1_scheduler {
class SchedulerInterfaceForComponents;
}
}  // namespace zg

/// The base level of the Pellam text trace: one instance holds the parameter
/// values of one trace and owns its output stream. It answers
/// "PluginInstance0" (revision 1), "ParameterInterface0" and
/// "ToggleRUVOInterface" through its own registry.
///
/// Threads: construction, registration, parameter writes, toggling, the trace
/// handlers and release all run on the simulation thread, one at a time; the
/// instance takes no lock (the engine carries debugger calls of the parameter
/// face to the simulation thread).
namespace vexal {
class VOKA;
}
namespace dorvik {
class PellamVOKACallback;
}

class Dorvik : public RUVO::v1::PluginInstance,
               public RUVO::v0::ParameterInterface,
               public ToggleInterface::ToggleRUVOInterface
{
public:
    class PerComponent;
    struct FieldBinding;

    /// The 25 base parameter values, with the instance's initial values.
    struct Parameters
    {
        std::string traceFile;
        bool traceFilePerComp = false;
        std::string traceInstStem;
        bool traceInstructions = true;
        bool traceCoreRegisters = true;
        bool traceVfp = true;
        bool traceMaskSRegs = false;
        bool traceCp15 = true;
        bool traceLoadsStores = true;
        bool traceTagLoadsStores = true;
        bool traceBusAccesses = false;
        bool traceEvents = true;
        bool traceBranches = false;
        bool traceGenericEvents = false;
        uint64_t startInstructionCount = 0;
        uint64_t endInstructionCount = 0;
        uint64_t quantumSize = 10000;
        int32_t loadstoreDisplayWidth = 4;
        bool updatedRegisters = false;
        bool quiet = false;
        bool unbuffered = false;
        bool traceAarch64VfpFullWidth = false;
        bool instructionCountIsPerTarget = true;
        bool useInstrCntAsTimestamp = false;
        bool useInstEndForInstCounter = false;
    };

    /// Applies `values` (count records; null when count is 0), then opens the
    /// output named by trace-file. A stream that cannot be opened is reported
    /// here and makes registration fail later.
    Dorvik(char const* instanceName, uint32_t count, vexal::VOKAParameterValue_t const* values);
    ~Dorvik() override;
    Dorvik(Dorvik const&) = delete;
    Dorvik& operator=(Dorvik const&) = delete;

    vexal::Plexon* ObtainInterface(char const* name, uint32_t minRevision, uint32_t* actualRevision) override;

    // RUVO::v1::PluginInstance
    vexal::VOKAReturn_t RegisterSimulation(vexal::Plexon* simulationRegistry) override;
    /// Deletes the instance.
    void Release() override;
    char const* GetName() override;
    /// Does nothing: the instance registers in full at the last phase.
    vexal::VOKAReturn_t RegisterSimulationForPhase(vexal::Plexon* simulationRegistry, uint32_t phase) override;
    /// True for phase 0 only.
    bool SupportsRegistrationPhase(uint32_t phase) override;
    vexal::VOKAReturn_t SetRegistrationPhases(std::set<uint32_t> const& phases) override;

    // RUVO::v0::ParameterInterface: the 25 base parameters only.
    vexal::VOKAReturn_t GetParameterInfos(uint32_t startIndex, uint32_t desiredNumOfParams, uint32_t* actualNumOfParams,
                                          vexal::VOKAParameterInfo_t* params) override;
    vexal::VOKAReturn_t GetParameterInfo(char const* parameterName, vexal::VOKAParameterInfo_t* param) override;
    vexal::VOKAReturn_t GetParameterValues(uint32_t parameterCount, uint32_t* actualNumOfParamsRead,
                                           vexal::VOKAParameterValue_t* paramValuesOut) override;
    vexal::VOKAReturn_t SetParameterValues(uint32_t parameterCount, vexal::VOKAParameterValue_t* parameters,
                                           vexal::VOKAFactoryErrorMessage_t* error) override;

    // ToggleInterface::ToggleRUVOInterface
    void Enable() override;
    void Disable() override;

    /// Switches the output to `traceFile` (also stored as the trace-file
    /// value): "STDOUT", "STDERR", a file, or, for the empty text, the file
    /// named by RUVO_PELLAM_LOG or else the standard output. The old stream is
    /// let go first. False, with the message printed and no stream left, when
    /// the file cannot be opened. Does nothing but store the text with
    /// trace-file-per-comp set.
    bool openTraceFile(std::string const& traceFile);

    /// Stem and extension of a trace file name for the per-core files: the
    /// extension is the text from the last "." when no "/" or "\" follows it;
    /// a name ending in a separator names a directory, in which the default's
    /// last component is used; an empty name splits `defaultName`.
    static std::pair<std::string, std::string> splitTraceFileName(std::string const& traceFile,
                                                                  std::string const& defaultName);

    /// The smallest number of trailing path components that tells the paths
    /// apart (1 for zero or one path); -1, reported, when two paths are equal.
    static int uniqueSuffixDepth(std::vector<std::string> const& paths);
    /// The text after the depth-th "." from the end; the whole path when depth
    /// is below 1 or the path has fewer dots.
    static std::string lastComponents(std::string const& path, int depth);

    /// One core found at registration, with the components traced under it.
    struct TracedCore
    {
        std::string path;
        std::string shortName;
        RUVO::v1::ComponentTraceInterface* trace = nullptr;
        /// Paths of the components placed under the core, in walk order.
        std::vector<std::string> components;
        /// The core's stream: its own file in per-core mode, else the
        /// instance's.
        std::shared_ptr<dorvik::TraceStream> stream;
        /// Its trace object, once made.
        PerComponent* perCore = nullptr;
    };

    /// Binds `sourceName` of `trace`: looks up the source and the fields of
    /// `bindings` (ended by a null name), makes the event class of exactly
    /// those fields and fills each binding's slot (offset 0 for a missing
    /// optional field) and names. A missing source is an error, or with
    /// `warnOnly` a warning; a few sources a core may lack pass silently.
    static bool attachSource(RUVO::v1::ComponentTraceInterface* trace, char const* sourceName,
                             FieldBinding const* bindings, bool warnOnly, RUVO::v1::EventClass** eventClass,
                             std::vector<std::unique_ptr<dorvik::EnumNames>>* namesKept);

    /// The time written on the next line: the instruction counter, or the
    /// simulation time when a traced core reports LOCAL_TIME.
    uint64_t currentTimestamp();
    /// True when the instruction counter lies inside the trace window.
    bool insideWindow() const
    {
        uint64_t const n = instructionCounter_;
        uint64_t const s = params_.startInstructionCount;
        uint64_t const e = params_.endInstructionCount;
        return e > s ? (s <= n && n <= e) : n >= s;
    }
    /// Writes the pending step of every traced object (inside the window).
    void emitPendingSteps();
    /// Writes the pending steps and counts one more instruction.
    virtual void flushAll();
    /// Writes the pending steps unless they were written already since the
    /// last step: the flush before a line that must follow every pending
    /// step (an instruction-side walk, an instruction-cache line).
    void flushOnce()
    {
        if (writtenOnce_)
            return;
        emitPendingSteps();
        writtenOnce_ = true;
    }

    Parameters const& parameters() const { return params_; }
    std::vector<std::unique_ptr<PerComponent>> const& perComponents() const { return perComponents_; }
    uint64_t instructionCounter() const { return instructionCounter_; }
    /// Gates the simulation event lines of the debug callback; clear at this
    /// level (a later level sets it).
    bool simulationEventLines() const { return simulationEventLines_; }
    /// The debug target the callback was added to; null without one.
    vexal::VOKA* debugTarget() const { return debugTarget_; }
    dorvik::PellamVOKACallback* debugCallback() const { return debugCallback_.get(); }
    std::vector<TracedCore> const& cores() const { return cores_; }
    /// The unit written after each timestamp; empty until registration ends.
    std::string const& timeUnit() const { return timeUnit_; }
    /// The time and unit text the line parts begin their lines with.
    dorvik::LinePrefix& linePrefix() { return linePrefix_; }
    /// The single-file stream; null in per-core mode or after a failed open.
    std::shared_ptr<dorvik::TraceStream> const& stream() const { return stream_; }

private:
    enum class ApplyMode
    {
        Instantiation,
        RunTime
    };

    /// At run time a trace-file that cannot be opened is also told in
    /// `error`, when given (VOKAFACT_ERROR_FileNotOpened), so that a
    /// debugger learns why the write failed.
    vexal::VOKAReturn_t applyParameterValues(uint32_t count, vexal::VOKAParameterValue_t const* values, ApplyMode mode,
                                             vexal::VOKAFactoryErrorMessage_t* error = nullptr);

    /// Opens the per-core file of `core` (per-core mode); false when it
    /// cannot be opened.
    bool openCoreFile(TracedCore& core, std::size_t coreCount);

protected:
    /// True while `flushAll` writes the pending steps.
    bool inFlush() const { return inFlush_; }

    // The hooks a deeper level overrides; registration calls them in this
    // order for each core: createPerCore, attachCore, then for each component
    // placed under it createPerComponent, attachComponent and, once the
    // object is linked to the core, noteComponentKind.
    /// Makes the trace object of a core and of another traced component
    /// (none at this level).
    virtual std::unique_ptr<PerComponent> createPerCore(RUVO::v1::ComponentTraceInterface* trace,
                                                        std::string const& shortName,
                                                        std::shared_ptr<dorvik::TraceStream> stream);
    virtual std::unique_ptr<PerComponent> createPerComponent(RUVO::v1::ComponentTraceInterface* trace,
                                                             std::string const& coreShortName,
                                                             std::string const& componentShortName,
                                                             std::shared_ptr<dorvik::TraceStream> const& stream,
                                                             char const* type);
    /// Runs the attach operations of a core in their order.
    virtual bool attachCore(PerComponent& core);
    virtual bool attachComponent(PerComponent& component, char const* type, bool atomicsOnly);
    /// Called once `component` is linked to `core`; nothing at this level.
    virtual void noteComponentKind(PerComponent& /*component*/, PerComponent& /*core*/, char const* /*type*/) {}

private:
    /// Makes and attaches the objects of the components at `paths` under
    /// `core` (`atomicsOnly`: atomic filters below no core, added to a
    /// further core); false when one cannot be attached.
    bool attachComponents(TracedCore& core, std::vector<std::string> const& paths, bool atomicsOnly);

    std::string name_;
    Parameters params_;
    zg::ComponentRegistry* componentRegistry_ = nullptr;
    zg::v1_scheduler::SchedulerInterfaceForComponents* scheduler_ = nullptr;
    std::vector<TracedCore> cores_;
    std::string timeUnit_;
    dorvik::LinePrefix linePrefix_;
    std::shared_ptr<dorvik::TraceStream> stream_;
    // Shared by every traced core (their handlers read and write them).
    uint64_t instructionCounter_ = 0;
    uint64_t latestLocalTime_ = 0;
    uint64_t cachedSimulationTime_ = 0;
    bool timeCacheStale_ = true;
    bool simulationTime_ = false;
    bool instructionOpen_ = false;
    uint64_t highestInstructionCount_ = 0;
    bool writtenOnce_ = false;
    bool inFlush_ = false;
    /// Set by every handler that filled a part of a traced object
    /// (PerComponent::writeNowIfUnbuffered); cleared once emitPendingSteps
    /// has written every pending step. While clear no object has anything
    /// pending, and the instruction boundaries skip asking each object.
    bool stepsPending_ = false;
    std::vector<std::unique_ptr<PerComponent>> perComponents_;
    std::map<std::string, RUVO::v1::ComponentTraceInterface*> componentTraces_;

protected:
    bool simulationEventLines_ = false;

private:
    /// Adds the debug callback to the listed component with the shortest
    /// path that answers "vexal.VOKA2".
    void addDebugCallback(RUVO::v1::SystemTraceInterface* systemTrace);
    std::unique_ptr<dorvik::PellamVOKACallback> debugCallback_;
    vexal::VOKA* debugTarget_ = nullptr;
    vexal::PlexonRegistry registry_{dorvik::msg::kInstanceRegistryName, true};
};

#endif
