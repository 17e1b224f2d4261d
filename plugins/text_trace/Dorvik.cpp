/*
 * Sets up and drives the text trace: it finds the cores of a simulation, attaches trace objects to
 * them and decides when and with what time their lines are written. The constructor takes the
 * parameter values and opens the shared stream, then RegisterSimulation() sorts the listed
 * components under cores and attaches their objects. During the run flushAll() and
 * emitPendingSteps() let the objects in perComponents_ write what they hold, stamped by
 * currentTimestamp(). The stream is shared by the instance, the cores and the objects, so
 * openTraceFile() has to swap it in all three places.
 */
#include "plugins/text_trace/Dorvik.h"

#include "Framework/zg/interfaces/ComponentRegistry.h"
#include "Framework/zg/scheduler/SchedulerInterfaceForComponents.h"
#include "Framework/zg/support/VLMEnvironmentVariables.h"
#include "plugins/text_trace/DebugCallback.h"
#include "plugins/text_trace/DorvikParameters.h"
#include "plugins/text_trace/Messages.h"
#include "plugins/text_trace/PerComponent.h"
#include "plugins/text_trace/TimeUnit.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>

using namespace dorvik;

// The parameter values are all read before the file is opened, so traceFilePerComp counts wherever
// it stands in the list. With that flag set openTraceFile() opens nothing, and the files wait for
// registration. A null instance name becomes an empty one.
Dorvik::Dorvik(char const* instanceName, uint32_t count, vexal::VOKAParameterValue_t const* values)
    : name_(instanceName != nullptr ? instanceName : "")
{
    applyParameterValues(count, values, ApplyMode::Instantiation);
    // A failure was reported; registration refuses to run without a stream.
    (void)openTraceFile(params_.traceFile);
    // At construction useInstEndForInstCounter holds only together with useInstrCntAsTimestamp;
    // given alone it is dropped here.
    if (!params_.useInstrCntAsTimestamp)
        params_.useInstEndForInstCounter = false;
    // Each cast picks the base subobject that belongs to the interface name. With several bases
    // their addresses can differ from that of the whole object.
    registry_.RegisterInterface(msg::kInstanceInterface, 1, static_cast<RUVO::v1::PluginInstance*>(this));
    registry_.RegisterInterface(RUVO::v0::ParameterInterface::IFNAME(), RUVO::v0::ParameterInterface::IFREVISION(),
                                static_cast<RUVO::v0::ParameterInterface*>(this));
    registry_.RegisterInterface(ToggleInterface::ToggleRUVOInterface::IFNAME(),
                                ToggleInterface::ToggleRUVOInterface::IFREVISION(),
                                static_cast<ToggleInterface::ToggleRUVOInterface*>(this));
}

Dorvik::~Dorvik()
{
    // The last instruction's step is still open.
    ++instructionCounter_;
    // The objects hold the pending parts, so they must write before they are disabled and
    // destroyed below.
    emitPendingSteps();
    // Every object is disabled before the first one is destroyed, because cores are given plain
    // pointers to their components through addChild().
    for (std::unique_ptr<PerComponent>& object : perComponents_)
        (void)object->disable();
    perComponents_.clear();
    // The target must not call a deleted callback.
    if (debugTarget_ != nullptr && debugCallback_)
        (void)debugTarget_->VOKAXfaceRemoveCallback(debugCallback_.get());
    debugCallback_.reset();
    // A later instance may have taken the name over: only our own entry goes,
    // so that no toggle profile calls a deleted instance.
    if (componentRegistry_ != nullptr && componentRegistry_->findComponent(msg::kToggleComponentName) ==
                                             static_cast<ToggleInterface::ToggleRUVOInterface*>(this))
        componentRegistry_->unregisterComponent(msg::kToggleComponentName);
}

vexal::Plexon* Dorvik::ObtainInterface(char const* name, uint32_t minRevision, uint32_t* actualRevision)
{
    return registry_.ObtainInterface(name, minRevision, actualRevision);
}

namespace {

void printError(char const* text)
{
    std::fprintf(stderr, msg::kErrorFormat, text);
}

bool hasSource(RUVO::v1::ComponentTraceInterface* trace, char const* name)
{
    return trace->GetTraceSource(name) != nullptr;
}

}  // namespace

// Looks up the registries and the scheduler, sorts the trace components into cores_ and their
// component lists, then builds and attaches the objects core by core. A missing component registry
// or scheduler is an error. A missing system trace is not: the walk then sees zero components, and
// the call ends with the no-components message and an OK status. A failed attach returns at once
// and leaves the objects made so far in perComponents_.
vexal::VOKAReturn_t Dorvik::RegisterSimulation(vexal::Plexon* simulationRegistry)
{
    if (simulationRegistry == nullptr) {
        printError(msg::kNullRegistry);
        return vexal::VOKA_STATUS_IllegalArgument;
    }
    auto* const components = static_cast<zg::ComponentRegistry*>(
        simulationRegistry->ObtainInterface(msg::kComponentRegistryInterface, 0, nullptr));
    if (components == nullptr) {
        printError(msg::kNoComponentRegistry);
        return vexal::VOKA_STATUS_GeneralError;
    }
    scheduler_ = static_cast<zg::v1_scheduler::SchedulerInterfaceForComponents*>(zg::obtainComponentInterface(
        components, msg::kSchedulerComponent, msg::kSchedulerInterface, 1, nullptr, nullptr));
    if (scheduler_ == nullptr) {
        printError(msg::kNoScheduler);
        return vexal::VOKA_STATUS_GeneralError;
    }
    auto* const systemTrace = static_cast<RUVO::v1::SystemTraceInterface*>(
        simulationRegistry->ObtainInterface(msg::kSystemTraceInterface, 0, nullptr));
    componentRegistry_ = components;
    components->registerComponent(msg::kToggleComponentName, static_cast<ToggleInterface::ToggleRUVOInterface*>(this));
    if (systemTrace != nullptr)
        addDebugCallback(systemTrace);

    // The component walk: cores are the components with an INST source; every
    // other component goes under the first core listed before it whose path
    // begins its own, or else under the first core.
    std::vector<std::string> unassigned;
    // Atomic filters below no core: every core but the first gets its own
    // object of each, for its atomic sources alone.
    std::vector<std::string> atomicFilters;
    uint32_t const count = systemTrace != nullptr ? systemTrace->GetNumOfTraceComponents() : 0;
    for (uint32_t index = 0; index < count; ++index) {
        RUVO::v1::ComponentTraceInterface* const listed = systemTrace->GetComponentTrace(index);
        auto* const trace = listed != nullptr ? static_cast<RUVO::v1::ComponentTraceInterface*>(
                                                    listed->ObtainInterface(msg::kComponentTraceInterface, 2, nullptr))
                                              : nullptr;
        char const* const pathText = systemTrace->GetComponentTracePath(index);
        if (trace == nullptr || pathText == nullptr)
            continue;
        std::string const path = pathText;
        // The stem may match anywhere in the path: cluster0 accepts top.cluster0.cpu1. An empty
        // stem accepts every path. The test comes before the core check, so it drops other
        // components as well as cores.
        if (!params_.traceInstStem.empty() && path.find(params_.traceInstStem) == std::string::npos)
            continue;
        // attachComponents() looks the trace up again by path, so each path put into a component
        // list needs its entry here.
        componentTraces_[path] = trace;
        if (hasSource(trace, msg::kInstSource)) {
            if (!params_.quiet)
                std::printf(msg::kAttaching, path.c_str());
            TracedCore core;
            core.path = path;
            core.trace = trace;
            cores_.push_back(std::move(core));
            continue;
        }
        // With the core top.cpu0 already listed, top.cpu0.l1 is placed under it. A path shorter
        // than the core's compares unequal.
        auto const owner = std::find_if(cores_.begin(), cores_.end(), [&path](TracedCore const& core) {
            return path.compare(0, core.path.size(), core.path) == 0;
        });
        if (owner != cores_.end()) {
            owner->components.push_back(path);
        } else {
            unassigned.push_back(path);
            if (hasSource(trace, msg::kAtomicSlaveAccessSource))
                atomicFilters.push_back(path);
        }
    }
    if (cores_.empty()) {
        std::printf(msg::kNoComponentsFound, params_.traceInstStem.c_str());
        return vexal::VOKA_STATUS_OK;
    }

    std::vector<std::string> corePaths;
    for (TracedCore const& core : cores_)
        corePaths.push_back(core.path);
    // A lone core needs no name to tell it apart, so its short name stays empty. With top.cpu0 and
    // top.cpu1 the depth is 1 and the names are cpu0 and cpu1.
    int const coreDepth = cores_.size() == 1 ? 0 : uniqueSuffixDepth(corePaths);
    // The leftovers join before the loop, as attachComponents() works out unique short names over
    // the whole list it is given.
    cores_.front().components.insert(cores_.front().components.end(), unassigned.begin(), unassigned.end());
    for (TracedCore& core : cores_) {
        core.shortName = coreDepth == 0 ? std::string() : lastComponents(core.path, coreDepth);
        if (params_.traceFilePerComp) {
            if (!openCoreFile(core, cores_.size()))
                return vexal::VOKA_STATUS_GeneralError;
        } else {
            // A shared trace file that failed to open in the constructor stops the registration at
            // this point.
            if (!stream_)
                return vexal::VOKA_STATUS_GeneralError;
            core.stream = stream_;
        }
        perComponents_.push_back(createPerCore(core.trace, core.shortName, core.stream));
        // The vector holds the object through a pointer, so this reference and core.perCore stay
        // valid when later objects make the vector grow.
        PerComponent& perCore = *perComponents_.back();
        core.perCore = &perCore;
        if (!attachCore(perCore))
            return vexal::VOKA_STATUS_GeneralError;
        // The core is enabled at once when the start count lies within its first quantum. With a
        // quantum of 10000, a start count of 500 enables it here, and one of 20000 leaves it as it
        // is.
        if (params_.startInstructionCount <= perCore.quantumSize())
            (void)perCore.enable();
        if (!attachComponents(core, core.components, false))
            return vexal::VOKA_STATUS_GeneralError;
        // The first core already has these paths in full through the unassigned list, so it is
        // passed over.
        if (&core != &cores_.front() && !attachComponents(core, atomicFilters, true))
            return vexal::VOKA_STATUS_GeneralError;
    }
    // The unit follows the same flag that currentTimestamp() tests, so that number and unit agree
    // on each line.
    timeUnit_ = simulationTime_ ? timeUnitSuffix(scheduler_) : msg::kInstructionCountUnit;
    return vexal::VOKA_STATUS_OK;
}

void Dorvik::addDebugCallback(RUVO::v1::SystemTraceInterface* systemTrace)
{
    vexal::VOKA* target = nullptr;
    std::size_t targetLength = 0;
    uint32_t const count = systemTrace->GetNumOfTraceComponents();
    for (uint32_t index = 0; index < count; ++index) {
        char const* const path = systemTrace->GetComponentTracePath(index);
        RUVO::v1::ComponentTraceInterface* const trace = systemTrace->GetComponentTrace(index);
        if (path == nullptr || trace == nullptr)
            continue;
        auto* const voka = static_cast<vexal::VOKA*>(trace->ObtainInterface(msg::kDebugInterface, 0, nullptr));
        std::size_t const length = std::strlen(path);
        if (voka != nullptr && (target == nullptr || length < targetLength)) {
            target = voka;
            targetLength = length;
        }
    }
    if (target == nullptr)
        return;
    if (!debugCallback_)
        debugCallback_ = std::make_unique<PellamVOKACallback>(*this);
    // The array is indexed by callback number, and the single one asks for mode changes and
    // nothing else.
    uint8_t enable[16] = {};
    enable[vexal::VOKA_CB_ModeChange] = 1;
    // debugTarget_ is set on success alone, so the destructor takes back just a callback that was
    // really added.
    if (target->VOKAXfaceAddCallback(debugCallback_.get(), enable) == vexal::VOKA_STATUS_OK)
        debugTarget_ = target;
}

// Makes, attaches and links an object for each path. A component for which createPerComponent()
// returns null is skipped, while a failed attach ends the whole registration. With atomicsOnly
// set, the component already has its place under the first core, and its kind is not noted again
// for this one.
bool Dorvik::attachComponents(TracedCore& core, std::vector<std::string> const& paths, bool atomicsOnly)
{
    // The short names are unique within this list, not across cores, which is why the core's short
    // name is passed along with them.
    int const depth = uniqueSuffixDepth(paths);
    for (std::string const& path : paths) {
        RUVO::v1::ComponentTraceInterface* const trace = componentTraces_[path];
        char const* const type = trace->GetComponentType();
        std::unique_ptr<PerComponent> made =
            createPerComponent(trace, core.shortName, lastComponents(path, depth), core.stream, type);
        if (!made)
            continue;
        // Ownership moves to perComponents_ before attaching, so after a failed attach the object
        // still lives until the destructor has disabled it.
        perComponents_.push_back(std::move(made));
        PerComponent& object = *perComponents_.back();
        if (!attachComponent(object, type, atomicsOnly))
            return false;
        core.perCore->addChild(&object);
        if (!atomicsOnly)
            noteComponentKind(object, *core.perCore, type);
    }
    return true;
}

std::unique_ptr<Dorvik::PerComponent> Dorvik::createPerCore(RUVO::v1::ComponentTraceInterface* trace,
                                                            std::string const& shortName,
                                                            std::shared_ptr<TraceStream> stream)
{
    return std::make_unique<PerComponent>(*this, trace, shortName, std::move(stream));
}

// Null is a valid answer: attachComponents() then goes on with the next path.
std::unique_ptr<Dorvik::PerComponent> Dorvik::createPerComponent(RUVO::v1::ComponentTraceInterface* /*trace*/,
                                                                 std::string const& /*coreShortName*/,
                                                                 std::string const& /*componentShortName*/,
                                                                 std::shared_ptr<TraceStream> const& /*stream*/,
                                                                 char const* /*type*/)
{
    return nullptr;
}

bool Dorvik::attachComponent(PerComponent& /*component*/, char const* /*type*/, bool /*atomicsOnly*/)
{
    return false;
}

// Attaches the core's trace sources as the parameters select them and gives up at the first
// failure. Sources attached before a failure are not undone here; the caller ends the
// registration. Instruction start and end, the periodic count and SYNC are attached whatever the
// parameters say.
bool Dorvik::attachCore(PerComponent& core)
{
    RUVO::v1::EventClass* coreInfo = nullptr;
    if (!core.attachCoreInfo(&coreInfo))
        return false;
    // attachCoreInfo() may succeed without giving an event class, and then no state is dumped.
    // Otherwise the dump runs ahead of the later steps, one of which depends on profile().
    if (coreInfo != nullptr && coreInfo->DumpState(&PerComponent::onCoreInfoState, &core) != vexal::VOKA_STATUS_OK) {
        std::fputs(msg::kCoreInfoDumpFailed, stderr);
        return false;
    }
    if (!core.attachInstStart() || !core.attachInstEnd())
        return false;
    // With traceInstructions off, attachInstTiming() stands in for the two instruction sources.
    if (params_.traceInstructions) {
        if (!core.attachInst() || !core.attachCcFail())
            return false;
    } else if (!core.attachInstTiming()) {
        return false;
    }
    if (params_.traceCoreRegisters && (!core.attachCoreRegs() || !core.attachCpsr() || !core.attachSpsr()))
        return false;
    if (params_.traceVfp &&
        (!core.attachVfpSRegs() || !core.attachVfpDRegs() || !core.attachVfpQRegs() || !core.attachVfpSysRegs()))
        return false;
    // A core whose profile() is 1 skips these sources even when the parameter is on.
    if (params_.traceCp15 && core.profile() != 1 &&
        (!core.attachCp15Write() || !core.attachCp14Write() || !core.attachMemmapDebugWrite()))
        return false;
    if (params_.traceLoadsStores && (!core.attachLoads() || !core.attachStores() || !core.attachCoreEndian()))
        return false;
    if (params_.traceTagLoadsStores && (!core.attachMemtagLoads() || !core.attachMemtagStores()))
        return false;
    if (params_.traceBusAccesses && (!core.attachReserved() || !core.attachReserved()))
        return false;
    if (params_.traceEvents) {
        if (!core.attachException() || !core.attachExceptionEnd() || !core.attachModeChange())
            return false;
        // This source is optional: its absence is reported on stderr and the registration goes on.
        if (!core.attachSyscall())
            std::fputs(msg::kNoSyscall, stderr);
    }
    if (params_.traceBranches &&
        (!core.attachBranchDirect() || !core.attachBranchIndirect() || !core.attachExceptionReturn()))
        return false;
    if (!core.attachInstCountPeriodic() || !core.attachSync())
        return false;
    if (params_.traceGenericEvents && !core.attachGenericEvent())
        return false;
    return true;
}

// Gives the instruction counter or the simulation time, as simulationTime_ says. Simulation time
// is read from the scheduler once and then extended by the local time until timeCacheStale_ is
// set: a cached 1000 with a local time of 30 gives 1030. Without a scheduler the base is zero.
uint64_t Dorvik::currentTimestamp()
{
    if (!simulationTime_)
        return instructionCounter_;
    if (!timeCacheStale_)
        return cachedSimulationTime_ + latestLocalTime_;
    cachedSimulationTime_ = scheduler_ != nullptr ? scheduler_->getCurrentSimulationTime(0) : 0;
    // The local time belongs to the old base. Left in place, it would be added to the new base on
    // the next call: 1100 would turn into 1130.
    latestLocalTime_ = 0;
    timeCacheStale_ = false;
    return cachedSimulationTime_;
}

// Lets the objects write their open step in the order of perComponents_, so a core's lines come
// before those of its own components. Outside the window it returns before touching the flags, so
// pending steps stay pending.
void Dorvik::emitPendingSteps()
{
    if (!insideWindow())
        return;
    writtenOnce_ = false;
    if (!stepsPending_)
        return;
    stepsPending_ = false;
    // An object with nothing pending writes nothing, so it needs no time:
    // the first line after a SYNC thus carries the time just read.
    for (std::unique_ptr<PerComponent>& object : perComponents_) {
        if (!object->hasPending())
            continue;
        object->writeStep(currentTimestamp(), timeUnit_);
        // The parts are cleared once written, or the next step would show them again.
        object->resetParts();
    }
}

// Closes the current instruction's step. The counter rises after the lines are written, so with
// counts as timestamps a step open at count 7 is stamped 7 and the next one 8. It rises outside
// the window too, where nothing is written.
void Dorvik::flushAll()
{
    inFlush_ = true;
    emitPendingSteps();
    ++instructionCounter_;
    inFlush_ = false;
}

// Builds the name from the stem, the core's short name and the extension: run.txt becomes
// run_cpu0.txt for cpu0. A single core has an empty short name and takes run.txt unchanged. On
// failure core.stream is left null.
bool Dorvik::openCoreFile(TracedCore& core, std::size_t coreCount)
{
    auto const [stem, extension] = splitTraceFileName(params_.traceFile, msg::kDefaultTraceFile);
    std::string const name = coreCount == 1 ? stem + extension : stem + "_" + core.shortName + extension;
    core.stream = TraceStream::openFile(name);
    if (!core.stream)
        return false;
    std::printf(msg::kWritingToFile, name.c_str());
    return true;
}

// Finds the smallest number of trailing path components that tells all the paths apart. For
// a.cpu0.l1 and a.cpu1.l1, depth 1 gives l1 twice and depth 2 gives cpu0.l1 and cpu1.l1, so the
// result is 2. An empty list gives 1.
int Dorvik::uniqueSuffixDepth(std::vector<std::string> const& paths)
{
    // Equal paths stay equal at every depth, so the loop below would not end for them. The result
    // -1 makes lastComponents() return full paths. For distinct paths the loop does end, since a
    // large enough depth yields the paths themselves.
    if (std::set<std::string>(paths.begin(), paths.end()).size() != paths.size()) {
        std::fputs(msg::kNeedUniquePaths, stderr);
        return -1;
    }
    for (int depth = 1;; ++depth) {
        std::set<std::string> suffixes;
        for (std::string const& path : paths)
            suffixes.insert(lastComponents(path, depth));
        if (suffixes.size() == paths.size())
            return depth;
    }
}

// Walks back from the end one dot at a time. For a.b.c and depth 2, end moves from 5 to 3 and then
// to 1, and the text after it is b.c. A path with fewer dots than the depth is returned whole, as
// is any path for a depth below 1.
std::string Dorvik::lastComponents(std::string const& path, int depth)
{
    if (depth < 1)
        return path;
    std::string::size_type end = path.size();
    for (int found = 0; found < depth; ++found) {
        // After a leading dot end is zero, and end - 1 would wrap to the largest value and restart
        // the search at the back of the path.
        std::string::size_type const dot = end == 0 ? std::string::npos : path.rfind('.', end - 1);
        if (dot == std::string::npos)
            return path;
        end = dot;
    }
    return path.substr(end + 1);
}

// The instance must have been made with new, and the caller must not use it after this call.
void Dorvik::Release()
{
    delete this;
}

// The text belongs to the instance and lasts no longer than it does.
char const* Dorvik::GetName()
{
    return name_.c_str();
}

vexal::VOKAReturn_t Dorvik::RegisterSimulationForPhase(vexal::Plexon* /*simulationRegistry*/, uint32_t /*phase*/)
{
    return vexal::VOKA_STATUS_OK;
}

// Phase 0 alone is supported. The attaching is done in RegisterSimulation(), and the phase call
// above returns OK without doing work.
bool Dorvik::SupportsRegistrationPhase(uint32_t phase)
{
    return phase == 0;
}

vexal::VOKAReturn_t Dorvik::SetRegistrationPhases(std::set<uint32_t> const& /*phases*/)
{
    return vexal::VOKA_STATUS_OK;
}

// Applies the records in order and stops at the first refused one, which leaves the earlier ones
// in force. A refusal can come only from a trace file given at run time; an unknown id is skipped
// in both modes. The error record is optional and is filled when a file fails to open, not when
// the change is unsupported.
vexal::VOKAReturn_t Dorvik::applyParameterValues(uint32_t count, vexal::VOKAParameterValue_t const* values,
                                                 ApplyMode mode, vexal::VOKAFactoryErrorMessage_t* error)
{
    for (uint32_t i = 0; i < count; ++i) {
        vexal::VOKAParameterValue_t const& value = values[i];
        bool const on = value.intValue != 0;
        switch (value.parameterID) {
        case kTraceFile: {
            // The texts of the records are bounded, but a record from a
            // debugger may lack its zero.
            std::string const text(value.stringValue, strnlen(value.stringValue, vexal::VOKA_TEXT_SIZE));
            // The name is just stored here, as a later record may still set traceFilePerComp; the
            // constructor opens the file after the last record.
            if (mode == ApplyMode::Instantiation) {
                params_.traceFile = text;
                break;
            }
            // With a file for each core there is no shared stream to swap, so a new name is
            // refused.
            if (params_.traceFilePerComp)
                return vexal::VOKA_STATUS_ArgNotSupported;
            if (!openTraceFile(text)) {
                if (error != nullptr) {
                    error->errorCode = vexal::VOKAFACT_ERROR_FileNotOpened;
                    error->erroneousParameterId = kTraceFile;
                    error->severity = vexal::VOKAFACT_SEVERITY_ERROR;
                }
                return vexal::VOKA_STATUS_GeneralError;
            }
            break;
        }
        case kTraceFilePerComp:
            params_.traceFilePerComp = on;
            break;
        case kTraceInstStem:
            params_.traceInstStem.assign(value.stringValue, strnlen(value.stringValue, vexal::VOKA_TEXT_SIZE));
            break;
        case kTraceInstructions:
            params_.traceInstructions = on;
            break;
        case kTraceCoreRegisters:
            params_.traceCoreRegisters = on;
            break;
        case kTraceVfp:
            params_.traceVfp = on;
            break;
        case kTraceMaskSRegs:
            params_.traceMaskSRegs = on;
            break;
        case kTraceCp15:
            params_.traceCp15 = on;
            break;
        case kTraceLoadsStores:
            params_.traceLoadsStores = on;
            break;
        case kTraceTagLoadsStores:
            params_.traceTagLoadsStores = on;
            break;
        case kTraceBusAccesses:
            params_.traceBusAccesses = on;
            break;
        case kTraceEvents:
            params_.traceEvents = on;
            break;
        case kTraceBranches:
            params_.traceBranches = on;
            break;
        case kTraceGenericEvents:
            params_.traceGenericEvents = on;
            break;
        // Zero and negative counts are passed over and keep the current value, here and for the
        // end count.
        case kStartInstructionCount:
            if (value.intValue > 0)
                params_.startInstructionCount = static_cast<uint64_t>(value.intValue);
            break;
        case kEndInstructionCount:
            if (value.intValue > 0)
                params_.endInstructionCount = static_cast<uint64_t>(value.intValue);
            break;
        // A value equal to the default counts as not given and leaves quantumSize as it was.
        case kQuantumSize:
            if (static_cast<uint64_t>(value.intValue) != kDefaultQuantumSize)
                params_.quantumSize = static_cast<uint64_t>(value.intValue);
            break;
        // The low 32 bits are taken as a signed number, so -1 and 4294967295 both store -1.
        case kLoadstoreDisplayWidth:
            params_.loadstoreDisplayWidth = static_cast<int32_t>(static_cast<uint32_t>(value.intValue));
            break;
        case kUpdatedRegisters:
            params_.updatedRegisters = on;
            break;
        case kQuiet:
            params_.quiet = on;
            break;
        case kUnbuffered:
            params_.unbuffered = on;
            break;
        case kTraceAarch64VfpFullWidth:
            params_.traceAarch64VfpFullWidth = on;
            break;
        case kInstructionCountIsPerTarget:
            params_.instructionCountIsPerTarget = on;
            break;
        case kUseInstrCntAsTimestamp:
            params_.useInstrCntAsTimestamp = on;
            break;
        case kUseInstEndForInstCounter:
            params_.useInstEndForInstCounter = on;
            break;
        default:
            break;
        }
    }
    return vexal::VOKA_STATUS_OK;
}

// Copies a run of parameter descriptions. A start of 2 with 3 wanted fills params[0] to params[2]
// from entries 2 to 4, or fewer when the table ends first. A start past the end is no error: the
// actual number is then zero.
vexal::VOKAReturn_t Dorvik::GetParameterInfos(uint32_t startIndex, uint32_t desiredNumOfParams,
                                              uint32_t* actualNumOfParams, vexal::VOKAParameterInfo_t* params)
{
    if (actualNumOfParams == nullptr || params == nullptr)
        return vexal::VOKA_STATUS_IllegalArgument;
    uint32_t copied = 0;
    for (uint32_t index = startIndex; index < kBaseParameterCount && copied < desiredNumOfParams; ++index)
        std::memcpy(&params[copied++], &baseParameterInfos()[index], sizeof(vexal::VOKAParameterInfo_t));
    *actualNumOfParams = copied;
    return vexal::VOKA_STATUS_OK;
}

// A null name is treated like an unknown one and gives ArgNotSupported, while a missing output
// record gives IllegalArgument.
vexal::VOKAReturn_t Dorvik::GetParameterInfo(char const* parameterName, vexal::VOKAParameterInfo_t* param)
{
    if (param == nullptr)
        return vexal::VOKA_STATUS_IllegalArgument;
    vexal::VOKAParameterInfo_t const* const info =
        parameterName != nullptr ? findBaseParameterInfo(parameterName) : nullptr;
    if (info == nullptr)
        return vexal::VOKA_STATUS_ArgNotSupported;
    std::memcpy(param, info, sizeof(vexal::VOKAParameterInfo_t));
    return vexal::VOKA_STATUS_OK;
}

// The caller sets parameterID in each record and the matching value is filled in. An unknown id
// ends the call, unlike in applyParameterValues(): if the third of five records is unknown, the
// first two are filled and the number read is 2.
vexal::VOKAReturn_t Dorvik::GetParameterValues(uint32_t parameterCount, uint32_t* actualNumOfParamsRead,
                                               vexal::VOKAParameterValue_t* paramValuesOut)
{
    if (paramValuesOut == nullptr)
        return vexal::VOKA_STATUS_IllegalArgument;
    for (uint32_t i = 0; i < parameterCount; ++i) {
        vexal::VOKAParameterValue_t& value = paramValuesOut[i];
        auto flag = [&value](bool on) { value.intValue = on ? 1 : 0; };
        switch (value.parameterID) {
        case kTraceFile:
            vexal::copyVOKAText(value.stringValue, params_.traceFile.c_str());
            break;
        case kTraceFilePerComp:
            flag(params_.traceFilePerComp);
            break;
        case kTraceInstStem:
            vexal::copyVOKAText(value.stringValue, params_.traceInstStem.c_str());
            break;
        case kTraceInstructions:
            flag(params_.traceInstructions);
            break;
        case kTraceCoreRegisters:
            flag(params_.traceCoreRegisters);
            break;
        case kTraceVfp:
            flag(params_.traceVfp);
            break;
        case kTraceMaskSRegs:
            flag(params_.traceMaskSRegs);
            break;
        case kTraceCp15:
            flag(params_.traceCp15);
            break;
        case kTraceLoadsStores:
            flag(params_.traceLoadsStores);
            break;
        case kTraceTagLoadsStores:
            flag(params_.traceTagLoadsStores);
            break;
        case kTraceBusAccesses:
            flag(params_.traceBusAccesses);
            break;
        case kTraceEvents:
            flag(params_.traceEvents);
            break;
        case kTraceBranches:
            flag(params_.traceBranches);
            break;
        case kTraceGenericEvents:
            flag(params_.traceGenericEvents);
            break;
        case kStartInstructionCount:
            value.intValue = static_cast<int64_t>(params_.startInstructionCount);
            break;
        case kEndInstructionCount:
            value.intValue = static_cast<int64_t>(params_.endInstructionCount);
            break;
        case kQuantumSize:
            value.intValue = static_cast<int64_t>(params_.quantumSize);
            break;
        case kLoadstoreDisplayWidth:
            // The width goes out as an unsigned 32-bit number, so -1 is read as 4294967295. Set
            // again, that number gives -1 once more.
            value.intValue = static_cast<int64_t>(static_cast<uint32_t>(params_.loadstoreDisplayWidth));
            break;
        case kUpdatedRegisters:
            flag(params_.updatedRegisters);
            break;
        case kQuiet:
            flag(params_.quiet);
            break;
        case kUnbuffered:
            flag(params_.unbuffered);
            break;
        case kTraceAarch64VfpFullWidth:
            flag(params_.traceAarch64VfpFullWidth);
            break;
        case kInstructionCountIsPerTarget:
            flag(params_.instructionCountIsPerTarget);
            break;
        case kUseInstrCntAsTimestamp:
            flag(params_.useInstrCntAsTimestamp);
            break;
        case kUseInstEndForInstCounter:
            flag(params_.useInstEndForInstCounter);
            break;
        default:
            if (actualNumOfParamsRead != nullptr)
                *actualNumOfParamsRead = i;
            return vexal::VOKA_STATUS_IllegalArgument;
        }
    }
    if (actualNumOfParamsRead != nullptr)
        *actualNumOfParamsRead = parameterCount;
    return vexal::VOKA_STATUS_OK;
}

// Settings cached in the objects are brought up to date after the values are applied, and the
// status of the first refused record is handed back.
vexal::VOKAReturn_t Dorvik::SetParameterValues(uint32_t parameterCount, vexal::VOKAParameterValue_t* parameters,
                                               vexal::VOKAFactoryErrorMessage_t* error)
{
    if (parameters == nullptr)
        return vexal::VOKA_STATUS_IllegalArgument;
    vexal::VOKAReturn_t const status = applyParameterValues(parameterCount, parameters, ApplyMode::RunTime, error);
    // The values before a refused one are applied too.
    for (std::unique_ptr<PerComponent>& object : perComponents_)
        object->updateQuietBelow();
    return status;
}

// Switches every object on, whatever start count RegisterSimulation() went by. Disable() is its
// counterpart and sets the periodic control the other way.
void Dorvik::Enable()
{
    for (std::unique_ptr<PerComponent>& object : perComponents_) {
        object->setPeriodicControl(true);
        (void)object->enable();
    }
}

void Dorvik::Disable()
{
    for (std::unique_ptr<PerComponent>& object : perComponents_) {
        object->setPeriodicControl(false);
        (void)object->disable();
    }
}

// Replaces the shared stream in the instance, the objects and the cores. STDERR and STDOUT name
// the standard streams, other text is a file path, and empty text falls back to the environment
// variable and then to standard output. If a file fails to open, false is returned with the new
// name stored and all holders left without a stream.
bool Dorvik::openTraceFile(std::string const& traceFile)
{
    // The constructor passes params_.traceFile itself, which needs no copying.
    if (&traceFile != &params_.traceFile)
        params_.traceFile = traceFile;
    if (params_.traceFilePerComp)
        return true;
    // Every holder lets the old stream go, so that it closes here.
    stream_.reset();
    for (std::unique_ptr<PerComponent>& object : perComponents_)
        object->setStream(nullptr);
    for (TracedCore& core : cores_)
        core.stream.reset();
    // The new stream stays local until it is known to be good, so a failed open leaves stream_
    // null and registration with a shared stream is refused.
    std::shared_ptr<TraceStream> stream;
    if (traceFile == "STDERR") {
        stream = TraceStream::standardError();
    } else if (traceFile == "STDOUT") {
        stream = TraceStream::standardOutput();
    } else if (!traceFile.empty()) {
        stream = TraceStream::openFile(traceFile);
        if (!stream) {
            std::string const text = msg::kFailedToOpen + traceFile + "'";
            std::fprintf(stderr, msg::kErrorFormat, text.c_str());
            return false;
        }
    } else {
        std::string logFile;
        // A variable that is set but empty counts as absent and leads to standard output.
        if (VLMEnvironmentVariables::get_env_if_present(msg::kTraceFileVariable, logFile, true) && !logFile.empty()) {
            stream = TraceStream::openFile(logFile);
            if (!stream) {
                std::string const text = msg::kFailedToOpen + logFile + msg::kFromTraceFileVariable;
                std::fprintf(stderr, msg::kErrorFormat, text.c_str());
                return false;
            }
        } else {
            stream = TraceStream::standardOutput();
        }
    }
    // Objects and cores receive the same shared pointer, so the stream closes when the last of
    // these holders lets go of it.
    stream_ = std::move(stream);
    for (std::unique_ptr<PerComponent>& object : perComponents_)
        object->setStream(stream_);
    for (TracedCore& core : cores_)
        core.stream = stream_;
    return true;
}

std::pair<std::string, std::string> Dorvik::splitTraceFileName(std::string const& traceFile,
                                                               std::string const& defaultName)
{
    // The second call gets an empty default, so it cannot come back to this replacement.
    if (traceFile.empty())
        return defaultName.empty() ? std::pair<std::string, std::string>{} : splitTraceFileName(defaultName, "");
    std::string::size_type const last = traceFile.find_last_of("./\\");
    if (last == std::string::npos)
        return {traceFile, ""};
    if (traceFile[last] == '.')
        return {traceFile.substr(0, last), traceFile.substr(last)};
    // A name ending in a slash is a directory, and the last component of the default is added to
    // it: logs/ with the default x.txt is split as logs/x.txt, giving logs/x and .txt.
    if (last + 1 == traceFile.size()) {
        std::string::size_type const slash = defaultName.find_last_of("/\\");
        std::string const component = slash == std::string::npos ? defaultName : defaultName.substr(slash + 1);
        // A directory with an empty default names no file: stop rather than
        // split the same text again.
        if (component.empty())
            return {traceFile, ""};
        return splitTraceFileName(traceFile + component, defaultName);
    }
    return {traceFile, ""};
}
