#ifndef TESTS_FRAMEWORK_VOKA_LOGGER_SUPPORT_RECORDINGVOKA_H
#define TESTS_FRAMEWORK_VOKA_LOGGER_SUPPORT_RECORDINGVOKA_H

// A VOKA target and a disassembler for the call logger's tests: every call is
// recorded as a line naming the operation and its arguments as received
// (pointers by address), outputs are filled with values derived from the
// inputs, and results are fixed per kind. A hook runs inside every call, on
// the calling thread, while the call is "inside the target".

#include "Framework/voka_logger/VOKADisassembler.h"
#include "Framework/zg/interfaces/VOKA.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace voka_logger_test {

/// Formats call arguments: numbers in decimal, pointers by address, address
/// records field by field.
class ArgumentLine
{
public:
    explicit ArgumentLine(std::string_view operation) { out_ << operation; }

    template <class T>
    ArgumentLine& operator<<(T const& value)
    {
        out_ << ' ';
        put(value);
        return *this;
    }
    std::string str() const { return out_.str(); }

private:
    template <class T>
    void put(T* pointer)
    {
        out_ << static_cast<void const*>(pointer);
    }
    void put(bool value) { out_ << (value ? "true" : "false"); }
    void put(vexal::VOKALocation_t const& location) { out_ << '{' << location.spaceId << ':' << location.addr << '}'; }
    void put(vexal::VOKAAddrComplete_t const& address)
    {
        out_ << address.overlay << '/';
        put(address.location);
    }
    template <class T>
    void put(T const& value)
    {
        out_ << +value;
    }

    std::ostringstream out_;
};

/// A disassembler that delivers two mode names, one source reference and
/// desiredCount lines through the callback it is given.
class FakeDisassembler : public vexal::VOKADisassembler
{
public:
    vexal::VOKADisassemblerType_t type = vexal::VOKA_DISASSEMBLER_TYPE_STANDARD;
    std::vector<std::string> calls;

    vexal::Plexon* ObtainInterface(char const*, uint32_t, uint32_t*) override { return nullptr; }
    vexal::VOKADisassemblerType_t GetType() override
    {
        record(ArgumentLine("GetType"));
        return type;
    }
    uint32_t GetModeCount() override
    {
        record(ArgumentLine("GetModeCount"));
        return 2;
    }
    void GetModeNames(vexal::VOKADisassemblerCB* callback) override
    {
        record(ArgumentLine("GetModeNames") << callback);
        if (callback != nullptr) {
            callback->ReceiveModeName(0, "A64");
            callback->ReceiveModeName(1, "T32");
        }
    }
    uint32_t GetCurrentMode() override
    {
        record(ArgumentLine("GetCurrentMode"));
        return 1;
    }
    vexal::VOKADisassemblerStatus_t GetSourceReferenceForAddress(vexal::VOKADisassemblerCB* callback,
                                                                 vexal::VOKALocation_t& address) override
    {
        record(ArgumentLine("GetSourceReferenceForAddress") << callback << address);
        if (callback != nullptr)
            callback->ReceiveSourceReference(address, "main.c", 42);
        return vexal::VOKA_DISASSEMBLER_STATUS_OK;
    }
    vexal::VOKADisassemblerStatus_t GetAddressForSourceReference(char const* sourceFile, uint32_t sourceLine,
                                                                 vexal::VOKALocation_t& address) override
    {
        record(ArgumentLine("GetAddressForSourceReference") << sourceFile << sourceLine);
        address = {1, 0x100u + sourceLine};
        return vexal::VOKA_DISASSEMBLER_STATUS_OK;
    }
    vexal::VOKADisassemblerStatus_t GetDisassembly(vexal::VOKADisassemblerCB* callback,
                                                   vexal::VOKALocation_t const& address,
                                                   vexal::VOKALocation_t& nextAddr, uint32_t mode,
                                                   uint32_t desiredCount) override
    {
        record(ArgumentLine("GetDisassembly") << callback << address << mode << desiredCount);
        vexal::VOKALocation_t line = address;
        for (uint32_t i = 0; i < desiredCount && callback != nullptr; ++i, line.addr += 4)
            callback->ReceiveDisassembly(line, "d503201f", "nop");
        nextAddr = {address.spaceId, address.addr + 4u * desiredCount};
        return vexal::VOKA_DISASSEMBLER_STATUS_OK;
    }
    vexal::VOKADisassemblerStatus_t GetInstructionType(vexal::VOKALocation_t const& address,
                                                       vexal::VOKADisassemblerInstructionType_t& insn_type) override
    {
        record(ArgumentLine("GetInstructionType") << address);
        insn_type = vexal::VOKA_DISASSEMBLER_INSTRUCTION_TYPE_CALL;
        return vexal::VOKA_DISASSEMBLER_STATUS_ILLEGAL_ADDRESS;
    }

private:
    void record(ArgumentLine const& line)
    {
        std::lock_guard<std::mutex> const hold(lock_);
        calls.push_back(line.str());
    }
    std::mutex lock_;
};

/// The debugger's side of a disassembler request.
class RecordingDisassemblerCB : public vexal::VOKADisassemblerCB
{
public:
    std::vector<std::string> calls;

    vexal::Plexon* ObtainInterface(char const*, uint32_t, uint32_t*) override { return nullptr; }
    void ReceiveModeName(uint32_t mode, char const* modename) override
    {
        calls.push_back("mode " + std::to_string(mode) + " " + modename);
    }
    void ReceiveSourceReference(vexal::VOKALocation_t const& addr, char const* sourceFile, uint32_t sourceLine) override
    {
        calls.push_back("source " + std::to_string(addr.addr) + " " + sourceFile + ":" + std::to_string(sourceLine));
    }
    void ReceiveDisassembly(vexal::VOKALocation_t const& addr, char const* opcodes, char const* disassembly) override
    {
        calls.push_back("line " + std::to_string(addr.addr) + " " + opcodes + " " + disassembly);
    }
};

/// The recording target. Lists hold `listCount` entries; list outputs are
/// filled up to the smaller of that and the caller's desired count.
class RecordingVOKA : public vexal::VOKA
{
public:
    using R = vexal::VOKAReturn_t;

    /// What every status-returning operation answers.
    R status = vexal::VOKA_STATUS_TargetBusy;
    uint32_t listCount = 2;
    /// What VOKAGetDisassembler answers.
    vexal::VOKADisassembler* disassembler = nullptr;
    /// Runs inside every call with the operation's name.
    std::function<void(char const* operation)> onCall;
    /// The callback objects the target was given and not told to drop.
    std::vector<vexal::VOKACallbackObj*> callbacks;

    std::string lastCall()
    {
        std::lock_guard<std::mutex> const hold(lock_);
        return calls_.empty() ? std::string() : calls_.back();
    }
    std::vector<std::string> allCalls()
    {
        std::lock_guard<std::mutex> const hold(lock_);
        return calls_;
    }

    vexal::Plexon* ObtainInterface(char const* ifName, uint32_t minRev, uint32_t* actualRev) override
    {
        enter(ArgumentLine("ObtainInterface") << ifName << minRev << actualRev, "ObtainInterface");
        if (actualRev != nullptr)
            *actualRev = minRev + 1;
        return this;
    }
    R VOKAXfaceGetFeatures(vexal::VOKATargetFeatures_t* features) override
    {
        enter(ArgumentLine("VOKAXfaceGetFeatures") << features, "VOKAXfaceGetFeatures");
        if (features != nullptr) {
            *features = vexal::VOKATargetFeatures_t("fake", "1.0", 4, false, false, 1, 6, 2, 2, 1, 0, 0, 3, 1,
                                                    0xFFFFFFFF, "regs", "mems", false);
        }
        return status;
    }
    R VOKAXfaceGetError(uint32_t maxMessageLength, uint32_t* actualMessageLength, char* errorMessage) override
    {
        enter(ArgumentLine("VOKAXfaceGetError") << maxMessageLength << actualMessageLength << errorMessage,
              "VOKAXfaceGetError");
        copyText("fake error", maxMessageLength, errorMessage);
        if (actualMessageLength != nullptr)
            *actualMessageLength = 10;
        return status;
    }
    R VOKAXfaceAddCallback(vexal::VOKACallbackObj* callbackObj, uint8_t const* enable) override
    {
        enter(ArgumentLine("VOKAXfaceAddCallback") << callbackObj << enable, "VOKAXfaceAddCallback");
        std::lock_guard<std::mutex> const hold(lock_);
        if (callbackObj != nullptr && std::find(callbacks.begin(), callbacks.end(), callbackObj) == callbacks.end())
            callbacks.push_back(callbackObj);
        return status;
    }
    R VOKAXfaceRemoveCallback(vexal::VOKACallbackObj* callbackObj) override
    {
        enter(ArgumentLine("VOKAXfaceRemoveCallback") << callbackObj, "VOKAXfaceRemoveCallback");
        std::lock_guard<std::mutex> const hold(lock_);
        callbacks.erase(std::remove(callbacks.begin(), callbacks.end(), callbackObj), callbacks.end());
        return status;
    }
    R VOKAXfaceBypass(uint32_t commandLength, char const* command, uint32_t maxResponseLength, char* response) override
    {
        enter(ArgumentLine("VOKAXfaceBypass") << commandLength << command << maxResponseLength << response,
              "VOKAXfaceBypass");
        copyText("done", maxResponseLength, response);
        return status;
    }
    R VOKAGetTargetInfo(vexal::VOKATargetInfo_t* targetInfo) override
    {
        enter(ArgumentLine("VOKAGetTargetInfo") << targetInfo, "VOKAGetTargetInfo");
        if (targetInfo != nullptr)
            *targetInfo = vexal::VOKATargetInfo_t(3, "Fake", "top.fake", "1.0", "a fake", "Other", 2, true, 1, "sys", 0,
                                                  "", false);
        return status;
    }
    R VOKAGetParameters(uint32_t startIndex, uint32_t desiredNumOfParams, uint32_t* actualNumOfParams,
                        vexal::VOKAParameterInfo_t* params) override
    {
        enter(ArgumentLine("VOKAGetParameters") << startIndex << desiredNumOfParams << actualNumOfParams << params,
              "VOKAGetParameters");
        for (uint32_t i = 0; i < filled(desiredNumOfParams, actualNumOfParams) && params != nullptr; ++i)
            params[i] = vexal::VOKAParameterInfo_t(startIndex + i, ("param" + std::to_string(i)).c_str(),
                                                   vexal::VOKA_PARAM_INT, "", 0, 0, 100, 5, "");
        return status;
    }
    R VOKAGetParameterInfo(char const* parameterName, vexal::VOKAParameterInfo_t* param) override
    {
        enter(ArgumentLine("VOKAGetParameterInfo") << parameterName << param, "VOKAGetParameterInfo");
        if (param != nullptr)
            *param = vexal::VOKAParameterInfo_t(9, "clock", vexal::VOKA_PARAM_INT, "Hz", 0, 0, 10, 1, "");
        return status;
    }
    R VOKAGetParameterValues(uint32_t parameterCount, uint32_t* actualNumOfParamsRead,
                             vexal::VOKAParameterValue_t* paramValuesOut) override
    {
        enter(ArgumentLine("VOKAGetParameterValues") << parameterCount << actualNumOfParamsRead << paramValuesOut,
              "VOKAGetParameterValues");
        for (uint32_t i = 0; i < filled(parameterCount, actualNumOfParamsRead) && paramValuesOut != nullptr; ++i)
            paramValuesOut[i].intValue = 10 + i;
        return status;
    }
    R VOKASetParameters(uint32_t parameterCount, vexal::VOKAParameterValue_t* parameters,
                        vexal::VOKAFactoryErrorMessage_t* error) override
    {
        enter(ArgumentLine("VOKASetParameters") << parameterCount << parameters << error, "VOKASetParameters");
        if (error != nullptr) {
            error->errorCode = 8;
            error->erroneousParameterId = 1;
            copyText("value is out of range", sizeof error->errorMessage, error->errorMessage);
            error->severity = 2;
        }
        return status;
    }
    R VOKAExecGetModes(uint32_t startModeIndex, uint32_t desiredNumOfModes, uint32_t* actualNumOfModes,
                       vexal::VOKAExecMode_t* execModes) override
    {
        enter(ArgumentLine("VOKAExecGetModes") << startModeIndex << desiredNumOfModes << actualNumOfModes << execModes,
              "VOKAExecGetModes");
        for (uint32_t i = 0; i < filled(desiredNumOfModes, actualNumOfModes) && execModes != nullptr; ++i)
            fillNamed(execModes[i], i, "mode");
        return status;
    }
    R VOKAExecGetResetLevels(uint32_t startResetLevelIndex, uint32_t desiredNumOfResetLevels,
                             uint32_t* actualNumOfResetLevels, vexal::VOKAResetLevel_t* resetLevels) override
    {
        enter(ArgumentLine("VOKAExecGetResetLevels")
                  << startResetLevelIndex << desiredNumOfResetLevels << actualNumOfResetLevels << resetLevels,
              "VOKAExecGetResetLevels");
        for (uint32_t i = 0; i < filled(desiredNumOfResetLevels, actualNumOfResetLevels) && resetLevels != nullptr; ++i)
            fillNamed(resetLevels[i], i, "level");
        return status;
    }
    R VOKAExecSetMode(uint32_t execMode) override
    {
        enter(ArgumentLine("VOKAExecSetMode") << execMode, "VOKAExecSetMode");
        return status;
    }
    R VOKAExecGetMode(uint32_t* execMode) override
    {
        enter(ArgumentLine("VOKAExecGetMode") << execMode, "VOKAExecGetMode");
        if (execMode != nullptr)
            *execMode = vexal::VOKA_EXECMODE_Bpt;
        return status;
    }
    R VOKAExecSingleStep(uint32_t instructionCount, bool stepCycle, bool stepOver) override
    {
        enter(ArgumentLine("VOKAExecSingleStep") << instructionCount << stepCycle << stepOver, "VOKAExecSingleStep");
        return status;
    }
    R VOKAExecReset(uint32_t resetLevel) override
    {
        enter(ArgumentLine("VOKAExecReset") << resetLevel, "VOKAExecReset");
        return status;
    }
    R VOKAExecContinue() override
    {
        enter(ArgumentLine("VOKAExecContinue"), "VOKAExecContinue");
        return status;
    }
    R VOKAExecStop() override
    {
        enter(ArgumentLine("VOKAExecStop"), "VOKAExecStop");
        return status;
    }
    R VOKAExecGetExceptions(uint32_t startExceptionIndex, uint32_t desiredNumOfExceptions,
                            uint32_t* actualNumOfExceptions, vexal::VOKAException_t* exceptions) override
    {
        enter(ArgumentLine("VOKAExecGetExceptions")
                  << startExceptionIndex << desiredNumOfExceptions << actualNumOfExceptions << exceptions,
              "VOKAExecGetExceptions");
        for (uint32_t i = 0; i < filled(desiredNumOfExceptions, actualNumOfExceptions) && exceptions != nullptr; ++i) {
            exceptions[i].number = i;
            copyText("IRQ", sizeof exceptions[i].name, exceptions[i].name);
            exceptions[i].vector = {1, 0x18u + 4u * i};
        }
        return status;
    }
    R VOKAExecAssertException(uint32_t exception, uint32_t action) override
    {
        enter(ArgumentLine("VOKAExecAssertException") << exception << action, "VOKAExecAssertException");
        return status;
    }
    R VOKAExecGetPipeStages(uint32_t startPipeStageIndex, uint32_t desiredNumOfPipeStages,
                            uint32_t* actualNumOfPipeStages, vexal::VOKAPipeStage_t* pipeStages) override
    {
        enter(ArgumentLine("VOKAExecGetPipeStages")
                  << startPipeStageIndex << desiredNumOfPipeStages << actualNumOfPipeStages << pipeStages,
              "VOKAExecGetPipeStages");
        for (uint32_t i = 0; i < filled(desiredNumOfPipeStages, actualNumOfPipeStages) && pipeStages != nullptr; ++i) {
            pipeStages[i].id = i;
            copyText("EX", sizeof pipeStages[i].name, pipeStages[i].name);
            pipeStages[i].contentInfoRegisterId = 20 + i;
        }
        return status;
    }
    R VOKAExecGetPipeStageFields(uint32_t startPipeStageFieldIndex, uint32_t desiredNumOfPipeStageFields,
                                 uint32_t* actualNumOfPipeStageFields,
                                 vexal::VOKAPipeStageField_t* pipeStageFields) override
    {
        enter(ArgumentLine("VOKAExecGetPipeStageFields") << startPipeStageFieldIndex << desiredNumOfPipeStageFields
                                                         << actualNumOfPipeStageFields << pipeStageFields,
              "VOKAExecGetPipeStageFields");
        for (uint32_t i = 0;
             i < filled(desiredNumOfPipeStageFields, actualNumOfPipeStageFields) && pipeStageFields != nullptr; ++i)
            pipeStageFields[i] = {i, 30 + i};
        return status;
    }
    R VOKAExecLoadApplication(char const* filename, bool loadData, bool verbose, char const* parameters) override
    {
        enter(ArgumentLine("VOKAExecLoadApplication") << filename << loadData << verbose << parameters,
              "VOKAExecLoadApplication");
        return status;
    }
    R VOKAExecUnloadApplication(char const* filename) override
    {
        enter(ArgumentLine("VOKAExecUnloadApplication") << filename, "VOKAExecUnloadApplication");
        return status;
    }
    R VOKAExecGetLoadedApplications(uint32_t startIndex, uint32_t desiredNumberOfApplications,
                                    uint32_t* actualNumberOfApplications, char* filenamesOut, uint32_t filenamesLength,
                                    char* parametersOut, uint32_t parametersLength) override
    {
        enter(ArgumentLine("VOKAExecGetLoadedApplications")
                  << startIndex << desiredNumberOfApplications << actualNumberOfApplications << filenamesOut
                  << filenamesLength << parametersOut << parametersLength,
              "VOKAExecGetLoadedApplications");
        if (actualNumberOfApplications != nullptr)
            *actualNumberOfApplications = 1;
        copyText("app.axf", filenamesLength, filenamesOut);
        copyText("-v", parametersLength, parametersOut);
        return status;
    }
    R VOKAGetInstructionCount(uint64_t* instructionCount) override
    {
        enter(ArgumentLine("VOKAGetInstructionCount") << instructionCount, "VOKAGetInstructionCount");
        if (instructionCount != nullptr)
            *instructionCount = 0x100000000ull;
        return status;
    }
    R VOKAGetCycleCount(uint64_t* cycleCount, bool systemCycles) override
    {
        enter(ArgumentLine("VOKAGetCycleCount") << cycleCount << systemCycles, "VOKAGetCycleCount");
        if (cycleCount != nullptr)
            *cycleCount = 77;
        return status;
    }
    R VOKARegGetGroups(uint32_t groupIndex, uint32_t desiredNumOfRegGroups, uint32_t* actualNumOfRegGroups,
                       vexal::VOKARegGroup_t* reg) override
    {
        enter(ArgumentLine("VOKARegGetGroups") << groupIndex << desiredNumOfRegGroups << actualNumOfRegGroups << reg,
              "VOKARegGetGroups");
        for (uint32_t i = 0; i < filled(desiredNumOfRegGroups, actualNumOfRegGroups) && reg != nullptr; ++i)
            reg[i] = vexal::VOKARegGroup_t(i, ("Group" + std::to_string(i)).c_str(), 2, "", false);
        return status;
    }
    R VOKARegGetMap(uint32_t groupID, uint32_t startRegisterIndex, uint32_t desiredNumOfRegisters,
                    uint32_t* actualNumOfRegisters, vexal::VOKARegInfo_t* reg) override
    {
        enter(ArgumentLine("VOKARegGetMap")
                  << groupID << startRegisterIndex << desiredNumOfRegisters << actualNumOfRegisters << reg,
              "VOKARegGetMap");
        for (uint32_t i = 0; i < filled(desiredNumOfRegisters, actualNumOfRegisters) && reg != nullptr; ++i) {
            reg[i] = vexal::VOKARegInfo_t();
            copyText(("R" + std::to_string(startRegisterIndex + i)).c_str(), sizeof reg[i].name, reg[i].name);
            reg[i].regNumber = startRegisterIndex + i;
            reg[i].bitsWide = 32;
        }
        return status;
    }
    R VOKARegGetCompound(uint32_t reg, uint32_t componentIndex, uint32_t desiredNumOfComponents,
                         uint32_t* actualNumOfcomponents, uint32_t* components) override
    {
        enter(ArgumentLine("VOKARegGetCompound")
                  << reg << componentIndex << desiredNumOfComponents << actualNumOfcomponents << components,
              "VOKARegGetCompound");
        for (uint32_t i = 0; i < filled(desiredNumOfComponents, actualNumOfcomponents) && components != nullptr; ++i)
            components[i] = 10 + i;
        return status;
    }
    R VOKARegWrite(uint32_t regCount, vexal::VOKAReg_t const* reg, uint32_t* numOfRegsWritten,
                   bool doSideEffects) override
    {
        enter(ArgumentLine("VOKARegWrite") << regCount << reg << numOfRegsWritten << doSideEffects, "VOKARegWrite");
        if (numOfRegsWritten != nullptr)
            *numOfRegsWritten = regCount;
        return status;
    }
    R VOKARegRead(uint32_t regCount, vexal::VOKAReg_t* reg, uint32_t* numRegsRead, bool doSideEffects) override
    {
        enter(ArgumentLine("VOKARegRead") << regCount << reg << numRegsRead << doSideEffects, "VOKARegRead");
        for (uint32_t i = 0; i < regCount && reg != nullptr; ++i)
            reg[i].bytes[0] = static_cast<uint8_t>(0x2A + reg[i].regNumber);
        if (numRegsRead != nullptr)
            *numRegsRead = regCount;
        return status;
    }
    uint64_t VOKAGetPC(bool& is_virtual) override
    {
        enter(ArgumentLine("VOKAGetPC") << &is_virtual, "VOKAGetPC");
        is_virtual = true;
        return 0x8000;
    }
    uint64_t VOKAGetPC_bool() override
    {
        enter(ArgumentLine("VOKAGetPC_bool"), "VOKAGetPC_bool");
        return 0x8004;
    }
    R VOKAGetCommitedPCs(uint32_t startIndex, uint32_t desiredCount, uint32_t* actualCount, uint64_t* pcs) override
    {
        enter(ArgumentLine("VOKAGetCommitedPCs") << startIndex << desiredCount << actualCount << pcs,
              "VOKAGetCommitedPCs");
        for (uint32_t i = 0; i < filled(desiredCount, actualCount) && pcs != nullptr; ++i)
            pcs[i] = 0x8000 + 4u * i;
        return status;
    }
    R VOKAMemGetSpaces(uint32_t startMemSpaceIndex, uint32_t desiredNumOfMemSpaces, uint32_t* actualNumOfMemSpaces,
                       vexal::VOKAMemSpaceInfo_t* memSpaces) override
    {
        enter(ArgumentLine("VOKAMemGetSpaces")
                  << startMemSpaceIndex << desiredNumOfMemSpaces << actualNumOfMemSpaces << memSpaces,
              "VOKAMemGetSpaces");
        for (uint32_t i = 0; i < filled(desiredNumOfMemSpaces, actualNumOfMemSpaces) && memSpaces != nullptr; ++i)
            memSpaces[i] = vexal::VOKAMemSpaceInfo_t(i == 0 ? "Secure" : "NonSecure", "", 1 + i, 8, 0xFFFFFFFF, 1, 1, 0,
                                                     0, 0, 1, 0, -1);
        return status;
    }
    R VOKAMemGetBlocks(uint32_t memorySpace, uint32_t memBlockIndex, uint32_t desiredNumOfMemBlocks,
                       uint32_t* actualNumOfMemBlocks, vexal::VOKAMemBlockInfo_t* memBlocks) override
    {
        enter(ArgumentLine("VOKAMemGetBlocks")
                  << memorySpace << memBlockIndex << desiredNumOfMemBlocks << actualNumOfMemBlocks << memBlocks,
              "VOKAMemGetBlocks");
        for (uint32_t i = 0; i < filled(desiredNumOfMemBlocks, actualNumOfMemBlocks) && memBlocks != nullptr; ++i) {
            memBlocks[i] = vexal::VOKAMemBlockInfo_t{};
            copyText(("block" + std::to_string(i)).c_str(), sizeof memBlocks[i].memBlockName,
                     memBlocks[i].memBlockName);
            memBlocks[i].endAddr = 0xFFF;
        }
        return status;
    }
    R VOKAMemWrite(vexal::VOKAAddrComplete_t startAddress, uint32_t unitsToWrite, uint32_t unitSizeInBytes,
                   uint8_t const* data, uint32_t* actualNumOfUnitsWritten, bool doSideEffects) override
    {
        enter(ArgumentLine("VOKAMemWrite") << startAddress << unitsToWrite << unitSizeInBytes << data
                                           << actualNumOfUnitsWritten << doSideEffects,
              "VOKAMemWrite");
        if (actualNumOfUnitsWritten != nullptr)
            *actualNumOfUnitsWritten = unitsToWrite;
        return status;
    }
    R VOKAMemRead(vexal::VOKAAddrComplete_t startAddress, uint32_t unitsToRead, uint32_t unitSizeInBytes, uint8_t* data,
                  uint32_t* actualNumOfUnitsRead, bool doSideEffects) override
    {
        enter(ArgumentLine("VOKAMemRead")
                  << startAddress << unitsToRead << unitSizeInBytes << data << actualNumOfUnitsRead << doSideEffects,
              "VOKAMemRead");
        for (uint32_t i = 0; i < unitsToRead * unitSizeInBytes && data != nullptr; ++i)
            data[i] = static_cast<uint8_t>(0xA0 + i);
        if (actualNumOfUnitsRead != nullptr)
            *actualNumOfUnitsRead = unitsToRead;
        return status;
    }
    R VOKAMemGetOverlays(uint32_t activeOverlayIndex, uint32_t desiredNumOfActiveOverlays,
                         uint32_t* actualNumOfActiveOverlays, uint32_t* overlays) override
    {
        enter(ArgumentLine("VOKAMemGetOverlays")
                  << activeOverlayIndex << desiredNumOfActiveOverlays << actualNumOfActiveOverlays << overlays,
              "VOKAMemGetOverlays");
        for (uint32_t i = 0; i < filled(desiredNumOfActiveOverlays, actualNumOfActiveOverlays) && overlays != nullptr;
             ++i)
            overlays[i] = i;
        return status;
    }
    R VOKABptGetList(uint32_t startIndex, uint32_t desiredNumOfBpts, uint32_t* actualNumOfBpts,
                     vexal::VOKABptDescription_t* breakpoints) override
    {
        enter(ArgumentLine("VOKABptGetList") << startIndex << desiredNumOfBpts << actualNumOfBpts << breakpoints,
              "VOKABptGetList");
        for (uint32_t i = 0; i < filled(desiredNumOfBpts, actualNumOfBpts) && breakpoints != nullptr; ++i) {
            breakpoints[i] = vexal::VOKABptDescription_t{};
            breakpoints[i].bptNumber = startIndex + i;
        }
        return status;
    }
    R VOKABptRead(uint32_t breakpointId, vexal::VOKABptRequest_t* breakpoint) override
    {
        enter(ArgumentLine("VOKABptRead") << breakpointId << breakpoint, "VOKABptRead");
        if (breakpoint != nullptr) {
            *breakpoint = vexal::VOKABptRequest_t{};
            breakpoint->address.location = {1, 0x8000};
        }
        return status;
    }
    R VOKABptSet(vexal::VOKABptRequest_t const* request, uint32_t* breakpointId) override
    {
        enter(ArgumentLine("VOKABptSet") << request << breakpointId, "VOKABptSet");
        if (breakpointId != nullptr)
            *breakpointId = 7;
        return status;
    }
    R VOKABptClear(uint32_t breakpointId) override
    {
        enter(ArgumentLine("VOKABptClear") << breakpointId, "VOKABptClear");
        return status;
    }
    R VOKABptConfigure(uint32_t breakpointId, vexal::VOKABptConfigure_t configuration) override
    {
        enter(ArgumentLine("VOKABptConfigure") << breakpointId << configuration, "VOKABptConfigure");
        return status;
    }
    R VOKAGetCacheInfo(uint32_t memSpaceID, vexal::VOKACacheInfo_t* cacheInfo) override
    {
        enter(ArgumentLine("VOKAGetCacheInfo") << memSpaceID << cacheInfo, "VOKAGetCacheInfo");
        if (cacheInfo != nullptr)
            *cacheInfo = {64, 20, 4, 1};
        return status;
    }
    R VOKACacheRead(vexal::VOKALocation_t addr, uint32_t linesToRead, uint8_t* data, uint8_t* tags, uint8_t* is_dirty,
                    uint8_t* is_valid, uint32_t* numLinesRead, bool doSideEffects) override
    {
        enter(ArgumentLine("VOKACacheRead")
                  << addr << linesToRead << data << tags << is_dirty << is_valid << numLinesRead << doSideEffects,
              "VOKACacheRead");
        for (uint32_t i = 0; i < linesToRead && is_dirty != nullptr && is_valid != nullptr; ++i) {
            is_dirty[i] = static_cast<uint8_t>(i % 2);
            is_valid[i] = 1;
        }
        if (numLinesRead != nullptr)
            *numLinesRead = linesToRead;
        return status;
    }
    R VOKACacheWrite(vexal::VOKALocation_t addr, uint32_t linesToWrite, uint8_t const* data, uint8_t const* tags,
                     uint8_t const* is_dirty, uint8_t const* is_valid, uint32_t* numLinesWritten,
                     bool doSideEffects) override
    {
        enter(ArgumentLine("VOKACacheWrite")
                  << addr << linesToWrite << data << tags << is_dirty << is_valid << numLinesWritten << doSideEffects,
              "VOKACacheWrite");
        if (numLinesWritten != nullptr)
            *numLinesWritten = linesToWrite;
        return status;
    }
    vexal::VOKADisassembler* VOKAGetDisassembler() override
    {
        enter(ArgumentLine("VOKAGetDisassembler"), "VOKAGetDisassembler");
        return disassembler;
    }
    vexal::VOKAAddrComplete_t VOKAVirtualToPhysical(vexal::VOKAAddrComplete_t vaddr) override
    {
        enter(ArgumentLine("VOKAVirtualToPhysical") << vaddr, "VOKAVirtualToPhysical");
        return {vaddr.overlay, {vaddr.location.spaceId + 1, vaddr.location.addr | 0x80000000u}};
    }
    vexal::VOKAAddrComplete_t VOKAPhysicalToVirtual(vexal::VOKAAddrComplete_t paddr) override
    {
        enter(ArgumentLine("VOKAPhysicalToVirtual") << paddr, "VOKAPhysicalToVirtual");
        return {paddr.overlay, {paddr.location.spaceId - 1, paddr.location.addr & 0x7FFFFFFFu}};
    }

private:
    void enter(ArgumentLine const& line, char const* operation)
    {
        {
            std::lock_guard<std::mutex> const hold(lock_);
            calls_.push_back(line.str());
        }
        if (onCall)
            onCall(operation);
    }
    /// Sets the actual count to the list's length; how many entries to fill.
    uint32_t filled(uint32_t desired, uint32_t* actual) const
    {
        if (actual != nullptr)
            *actual = listCount;
        return std::min(desired, listCount);
    }
    template <class Record>
    static void fillNamed(Record& record, uint32_t id, char const* stem)
    {
        record.id = id;
        copyText((stem + std::to_string(id)).c_str(), sizeof record.name, record.name);
    }
    static void copyText(char const* text, uint32_t size, char* out)
    {
        if (out == nullptr || size == 0)
            return;
        std::snprintf(out, size, "%s", text);
    }

    std::mutex lock_;
    std::vector<std::string> calls_;
};

}  // namespace voka_logger_test

#endif
