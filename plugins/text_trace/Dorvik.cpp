#include "plugins/text_trace/Dorvik.h"

#include "Framework/zg/support/VLMEnvironmentVariables.h"

#include "plugins/text_trace/DorvikParameters.h"
#include "plugins/text_trace/Messages.h"

#include <cstdio>
#include <cstring>

using namespace dorvik;

Dorvik::Dorvik(char const* instanceName, uint32_t count, vexal::VOKAParameterValue_t const* values)
    : name_(instanceName != nullptr ? instanceName : "")
{
    applyParameterValues(count, values, ApplyMode::Instantiation);
    // A failure was reported; registration refuses to run without a stream.
    (void)openTraceFile(params_.traceFile);
    if (!params_.useInstrCntAsTimestamp)
        params_.useInstEndForInstCounter = false;
    registry_.RegisterInterface(msg::kInstanceInterface, 1, static_cast<RUVO::v1::PluginInstance*>(this));
    registry_.RegisterInterface(RUVO::v0::ParameterInterface::IFNAME(), RUVO::v0::ParameterInterface::IFREVISION(),
                                static_cast<RUVO::v0::ParameterInterface*>(this));
    registry_.RegisterInterface(ToggleInterface::ToggleRUVOInterface::IFNAME(),
                                ToggleInterface::ToggleRUVOInterface::IFREVISION(),
                                static_cast<ToggleInterface::ToggleRUVOInterface*>(this));
}

Dorvik::~Dorvik() = default;

vexal::Plexon* Dorvik::ObtainInterface(char const* name, uint32_t minRevision, uint32_t* actualRevision)
{
    return registry_.ObtainInterface(name, minRevision, actualRevision);
}

vexal::VOKAReturn_t Dorvik::RegisterSimulation(vexal::Plexon* /*simulationRegistry*/)
{
    return vexal::VOKA_STATUS_OK;
}

void Dorvik::Release()
{
    delete this;
}

char const* Dorvik::GetName()
{
    return name_.c_str();
}

vexal::VOKAReturn_t Dorvik::RegisterSimulationForPhase(vexal::Plexon* /*simulationRegistry*/, uint32_t /*phase*/)
{
    return vexal::VOKA_STATUS_OK;
}

bool Dorvik::SupportsRegistrationPhase(uint32_t phase)
{
    return phase == 0;
}

vexal::VOKAReturn_t Dorvik::SetRegistrationPhases(std::set<uint32_t> const& /*phases*/)
{
    return vexal::VOKA_STATUS_OK;
}

vexal::VOKAReturn_t Dorvik::applyParameterValues(uint32_t count, vexal::VOKAParameterValue_t const* values,
                                                 ApplyMode mode)
{
    for (uint32_t i = 0; i < count; ++i) {
        vexal::VOKAParameterValue_t const& value = values[i];
        bool const on = value.intValue != 0;
        switch (value.parameterID) {
        case kTraceFile: {
            // The texts of the records are bounded, but a record from a
            // debugger may lack its zero.
            std::string const text(value.stringValue, strnlen(value.stringValue, vexal::VOKA_TEXT_SIZE));
            if (mode == ApplyMode::Instantiation) {
                params_.traceFile = text;
                break;
            }
            if (params_.traceFilePerComp)
                return vexal::VOKA_STATUS_ArgNotSupported;
            if (!openTraceFile(text))
                return vexal::VOKA_STATUS_GeneralError;
            break;
        }
        case kTraceFilePerComp: params_.traceFilePerComp = on; break;
        case kTraceInstStem:
            params_.traceInstStem.assign(value.stringValue, strnlen(value.stringValue, vexal::VOKA_TEXT_SIZE));
            break;
        case kTraceInstructions: params_.traceInstructions = on; break;
        case kTraceCoreRegisters: params_.traceCoreRegisters = on; break;
        case kTraceVfp: params_.traceVfp = on; break;
        case kTraceMaskSRegs: params_.traceMaskSRegs = on; break;
        case kTraceCp15: params_.traceCp15 = on; break;
        case kTraceLoadsStores: params_.traceLoadsStores = on; break;
        case kTraceTagLoadsStores: params_.traceTagLoadsStores = on; break;
        case kTraceBusAccesses: params_.traceBusAccesses = on; break;
        case kTraceEvents: params_.traceEvents = on; break;
        case kTraceBranches: params_.traceBranches = on; break;
        case kTraceGenericEvents: params_.traceGenericEvents = on; break;
        case kStartInstructionCount:
            if (value.intValue > 0)
                params_.startInstructionCount = static_cast<uint64_t>(value.intValue);
            break;
        case kEndInstructionCount:
            if (value.intValue > 0)
                params_.endInstructionCount = static_cast<uint64_t>(value.intValue);
            break;
        case kQuantumSize:
            if (static_cast<uint64_t>(value.intValue) != kDefaultQuantumSize)
                params_.quantumSize = static_cast<uint64_t>(value.intValue);
            break;
        case kLoadstoreDisplayWidth:
            params_.loadstoreDisplayWidth = static_cast<int32_t>(static_cast<uint32_t>(value.intValue));
            break;
        case kUpdatedRegisters: params_.updatedRegisters = on; break;
        case kQuiet: params_.quiet = on; break;
        case kUnbuffered: params_.unbuffered = on; break;
        case kTraceAarch64VfpFullWidth: params_.traceAarch64VfpFullWidth = on; break;
        case kInstructionCountIsPerTarget: params_.instructionCountIsPerTarget = on; break;
        case kUseInstrCntAsTimestamp: params_.useInstrCntAsTimestamp = on; break;
        case kUseInstEndForInstCounter: params_.useInstEndForInstCounter = on; break;
        default: break;
        }
    }
    return vexal::VOKA_STATUS_OK;
}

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

vexal::VOKAReturn_t Dorvik::GetParameterValues(uint32_t parameterCount, uint32_t* actualNumOfParamsRead,
                                               vexal::VOKAParameterValue_t* paramValuesOut)
{
    if (paramValuesOut == nullptr)
        return vexal::VOKA_STATUS_IllegalArgument;
    for (uint32_t i = 0; i < parameterCount; ++i) {
        vexal::VOKAParameterValue_t& value = paramValuesOut[i];
        auto flag = [&value](bool on) { value.intValue = on ? 1 : 0; };
        switch (value.parameterID) {
        case kTraceFile: vexal::copyVOKAText(value.stringValue, params_.traceFile.c_str()); break;
        case kTraceFilePerComp: flag(params_.traceFilePerComp); break;
        case kTraceInstStem: vexal::copyVOKAText(value.stringValue, params_.traceInstStem.c_str()); break;
        case kTraceInstructions: flag(params_.traceInstructions); break;
        case kTraceCoreRegisters: flag(params_.traceCoreRegisters); break;
        case kTraceVfp: flag(params_.traceVfp); break;
        case kTraceMaskSRegs: flag(params_.traceMaskSRegs); break;
        case kTraceCp15: flag(params_.traceCp15); break;
        case kTraceLoadsStores: flag(params_.traceLoadsStores); break;
        case kTraceTagLoadsStores: flag(params_.traceTagLoadsStores); break;
        case kTraceBusAccesses: flag(params_.traceBusAccesses); break;
        case kTraceEvents: flag(params_.traceEvents); break;
        case kTraceBranches: flag(params_.traceBranches); break;
        case kTraceGenericEvents: flag(params_.traceGenericEvents); break;
        case kStartInstructionCount: value.intValue = static_cast<int64_t>(params_.startInstructionCount); break;
        case kEndInstructionCount: value.intValue = static_cast<int64_t>(params_.endInstructionCount); break;
        case kQuantumSize: value.intValue = static_cast<int64_t>(params_.quantumSize); break;
        case kLoadstoreDisplayWidth:
            value.intValue = static_cast<int64_t>(static_cast<uint32_t>(params_.loadstoreDisplayWidth));
            break;
        case kUpdatedRegisters: flag(params_.updatedRegisters); break;
        case kQuiet: flag(params_.quiet); break;
        case kUnbuffered: flag(params_.unbuffered); break;
        case kTraceAarch64VfpFullWidth: flag(params_.traceAarch64VfpFullWidth); break;
        case kInstructionCountIsPerTarget: flag(params_.instructionCountIsPerTarget); break;
        case kUseInstrCntAsTimestamp: flag(params_.useInstrCntAsTimestamp); break;
        case kUseInstEndForInstCounter: flag(params_.useInstEndForInstCounter); break;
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

vexal::VOKAReturn_t Dorvik::SetParameterValues(uint32_t parameterCount, vexal::VOKAParameterValue_t* parameters,
                                               vexal::VOKAFactoryErrorMessage_t* /*error*/)
{
    if (parameters == nullptr)
        return vexal::VOKA_STATUS_IllegalArgument;
    return applyParameterValues(parameterCount, parameters, ApplyMode::RunTime);
}

void Dorvik::Enable() {}

void Dorvik::Disable() {}

bool Dorvik::openTraceFile(std::string const& traceFile)
{
    if (&traceFile != &params_.traceFile)
        params_.traceFile = traceFile;
    if (params_.traceFilePerComp)
        return true;
    stream_.reset();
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
        if (VLMEnvironmentVariables::get_env_if_present(msg::kTraceFileVariable, logFile, true) &&
            !logFile.empty()) {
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
    stream_ = std::move(stream);
    return true;
}

std::pair<std::string, std::string> Dorvik::splitTraceFileName(std::string const& traceFile,
                                                               std::string const& defaultName)
{
    if (traceFile.empty())
        return defaultName.empty() ? std::pair<std::string, std::string>{} : splitTraceFileName(defaultName, "");
    std::string::size_type const last = traceFile.find_last_of("./\\");
    if (last == std::string::npos)
        return {traceFile, ""};
    if (traceFile[last] == '.')
        return {traceFile.substr(0, last), traceFile.substr(last)};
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
