#include "Framework/components/Messages.h"
#include "Framework/components/VOKABase.h"
#include "Framework/components/VOKARunnables.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zg {

namespace cmsg = msg::components;
using namespace vexal;

namespace {

// The command's text: at most commandLength bytes, ended early by a terminator.
size_t commandTextLength(uint32_t commandLength, char const* command)
{
    return strnlen(command, commandLength);
}

bool beginsWith(char const* command, size_t length, char const* keyword, size_t keywordLength)
{
    return keywordLength <= length && std::memcmp(command, keyword, keywordLength) == 0;
}

// Copies `value` into the response of maxResponseLength bytes, cut to fit
// with its terminator; BufferSize when it was cut.
VOKAReturn_t copyResponse(std::string const& value, uint32_t maxResponseLength, char* response, VOKAReturn_t whole)
{
    if (value.size() < maxResponseLength) {
        std::memcpy(response, value.c_str(), value.size() + 1);
        return whole;
    }
    if (maxResponseLength == 0)
        return VOKA_STATUS_BufferSize;
    std::memcpy(response, value.data(), maxResponseLength - 1);
    response[maxResponseLength - 1] = '\0';
    return VOKA_STATUS_BufferSize;
}

}  // namespace

VOKAReturn_t VOKABase::runOnSimulationThread(Runnable& runnable)
{
    // Without an engine that takes runnables the request runs here.
    if (!isConnected(execPort_.runRunnable)) {
        runnable.run();
        return VOKA_STATUS_OK;
    }
    return execPort_.runRunnable(runnable);
}

VOKAReturn_t VOKABase::VOKARegRead(uint32_t regCount, VOKAReg_t* reg, uint32_t* numRegsRead, bool doSideEffects)
{
    if (!proxyingOK())
        return readRegisters(regCount, reg, numRegsRead, doSideEffects);
    return readRegistersOnSimulationThread(regCount, reg, numRegsRead, doSideEffects);
}

VOKAReturn_t VOKABase::readRegistersOnSimulationThread(uint32_t regCount, VOKAReg_t* reg, uint32_t* numRegsRead,
                                                       bool doSideEffects)
{
    VOKARegReadRunnable runnable(*this, regCount, reg, numRegsRead, doSideEffects);
    VOKAReturn_t const status = runOnSimulationThread(runnable);
    return status != VOKA_STATUS_OK ? status : runnable.result();
}

VOKAReturn_t VOKABase::VOKARegWrite(uint32_t regCount, VOKAReg_t const* reg, uint32_t* numOfRegsWritten,
                                    bool doSideEffects)
{
    if (!proxyingOK())
        return writeRegisters(regCount, reg, numOfRegsWritten, doSideEffects);
    VOKARegWriteRunnable runnable(*this, regCount, reg, numOfRegsWritten, doSideEffects);
    VOKAReturn_t const status = runOnSimulationThread(runnable);
    return status != VOKA_STATUS_OK ? status : runnable.result();
}

VOKAReturn_t VOKABase::VOKAMemRead(VOKAAddrComplete_t startAddress, uint32_t unitsToRead, uint32_t unitSizeInBytes,
                                   uint8_t* data, uint32_t* actualNumOfUnitsRead, bool doSideEffects)
{
    if (!proxyingOK())
        return readMemory(startAddress, unitsToRead, unitSizeInBytes, data, actualNumOfUnitsRead, doSideEffects);
    VOKAMemReadRunnable runnable(*this, startAddress, unitsToRead, unitSizeInBytes, data, actualNumOfUnitsRead,
                                 doSideEffects);
    VOKAReturn_t const status = runOnSimulationThread(runnable);
    return status != VOKA_STATUS_OK ? status : runnable.result();
}

VOKAReturn_t VOKABase::VOKAMemWrite(VOKAAddrComplete_t startAddress, uint32_t unitsToWrite, uint32_t unitSizeInBytes,
                                    uint8_t const* data, uint32_t* actualNumOfUnitsWritten, bool doSideEffects)
{
    if (!proxyingOK())
        return writeMemory(startAddress, unitsToWrite, unitSizeInBytes, data, actualNumOfUnitsWritten, doSideEffects);
    VOKAMemWriteRunnable runnable(*this, startAddress, unitsToWrite, unitSizeInBytes, data, actualNumOfUnitsWritten,
                                  doSideEffects);
    VOKAReturn_t const status = runOnSimulationThread(runnable);
    return status != VOKA_STATUS_OK ? status : runnable.result();
}

VOKAReturn_t VOKABase::VOKAExecLoadApplication(char const* filename, bool loadData, bool verbose,
                                               char const* parameters)
{
    if (!proxyingOK())
        return loadApplication(filename, loadData, verbose, parameters);
    VOKAExecLoadApplicationRunnable runnable(*this, filename, loadData, verbose, parameters);
    VOKAReturn_t const status = runOnSimulationThread(runnable);
    return status != VOKA_STATUS_OK ? status : runnable.result();
}

VOKAReturn_t VOKABase::VOKAXfaceBypass(uint32_t commandLength, char const* command, uint32_t maxResponseLength,
                                       char* response)
{
    // Every command: a view's commands may reach its component or the model.
    if (!proxyingOK())
        return handleBypassCommand(commandLength, command, maxResponseLength, response);
    VOKAXfaceBypassRunnable runnable(*this, commandLength, command, maxResponseLength, response);
    VOKAReturn_t const status = runOnSimulationThread(runnable);
    return status != VOKA_STATUS_OK ? status : runnable.result();
}

bool VOKABase::matchCommand(uint32_t commandLength, char const* command, char const* keyword, std::string* rest)
{
    if (commandLength == 0 || command == nullptr || keyword == nullptr)
        return false;
    size_t const keywordLength = std::strlen(keyword);
    size_t const length = commandTextLength(commandLength, command);
    if (keywordLength >= commandLength || !beginsWith(command, length, keyword, keywordLength))
        return false;
    if (rest != nullptr)
        rest->assign(command + keywordLength, length - keywordLength);
    return true;
}

bool VOKABase::matchCommand(uint32_t commandLength, char const* command, char const* keyword)
{
    if (commandLength == 0 || command == nullptr || keyword == nullptr)
        return false;
    size_t const keywordLength = std::strlen(keyword);
    size_t const length = commandTextLength(commandLength, command);
    return keywordLength < commandLength && length == keywordLength &&
           std::memcmp(command, keyword, keywordLength) == 0;
}

VOKAReturn_t VOKABase::handleBypassCommand(uint32_t commandLength, char const* command, uint32_t maxResponseLength,
                                           char* response)
{
    // The command is the first commandLength bytes, or fewer when a
    // terminator comes first; nothing past them is read.
    if (command == nullptr || commandLength == 0)
        return VOKA_STATUS_IllegalArgument;
    size_t const length = commandTextLength(commandLength, command);
    auto const keyword = [&](char const* word, size_t minimumLength) -> bool {
        return length >= minimumLength && beginsWith(command, length, word, std::strlen(word));
    };
    auto const rest = [&](char const* word) { return std::string(command + std::strlen(word), command + length); };

    if (keyword(cmsg::kBypassLoadApp, sizeof cmsg::kBypassLoadApp)) {
        std::string const file = rest(cmsg::kBypassLoadApp);
        return VOKAExecLoadApplication(file.c_str(), true, false, nullptr);
    }
    if (keyword(cmsg::kBypassGetProperty, sizeof cmsg::kBypassGetProperty)) {
        if (!isConnected(vokaPort_.GetProperty))
            return VOKA_STATUS_GeneralError;
        std::string value;
        VOKAReturn_t const status = vokaPort_.GetProperty(rest(cmsg::kBypassGetProperty), value);
        if (response == nullptr)
            return VOKA_STATUS_IllegalArgument;
        return copyResponse(value, maxResponseLength, response, status);
    }
    if (keyword(cmsg::kBypassGetSystemProperty, sizeof cmsg::kBypassGetSystemProperty)) {
        if (!isConnected(execPort_.getSystemProperty))
            return VOKA_STATUS_GeneralError;
        if (response == nullptr)
            return VOKA_STATUS_IllegalArgument;
        std::string const name = rest(cmsg::kBypassGetSystemProperty);
        std::string const value = execPort_.getSystemProperty(name);
        if (name == cmsg::kLengthPrefixedProperty) {
            if (maxResponseLength < 5 || 4 + value.size() >= maxResponseLength)
                return VOKA_STATUS_BufferSize;
            std::snprintf(response, maxResponseLength, cmsg::kLengthFormat, static_cast<int>(value.size()));
            std::memcpy(response + 4, value.c_str(), value.size() + 1);
            return VOKA_STATUS_OK;
        }
        return copyResponse(value, maxResponseLength, response, VOKA_STATUS_OK);
    }
    if (keyword(cmsg::kBypassGetProfiledRegs, sizeof cmsg::kBypassGetProfiledRegs - 1) && commandLength >= 16) {
        if (response == nullptr)
            return VOKA_STATUS_IllegalArgument;
        if (maxResponseLength < 4 * static_cast<uint64_t>(getRegisterCount()) + 4)
            return VOKA_STATUS_BufferSize;
        std::memset(response, 0, 4);
        return VOKA_STATUS_OK;
    }
    if (keyword(cmsg::kBypassGetDwarfIndex, sizeof cmsg::kBypassGetDwarfIndex)) {
        if (response == nullptr)
            return VOKA_STATUS_IllegalArgument;
        std::string const number = rest(cmsg::kBypassGetDwarfIndex);
        uint32_t const registerId = static_cast<uint32_t>(std::strtoul(number.c_str(), nullptr, 0));
        auto const list = compoundMap_.find(registerId);
        if (list == compoundMap_.end() || list->second.empty())
            return VOKA_STATUS_ArgNotSupported;
        if (maxResponseLength < 5)
            return VOKA_STATUS_BufferSize;
        uint32_t const dwarfIndex = registerEntries_[list->second.front()].dwarfIndex;
        for (unsigned i = 0; i < 4; ++i)
            response[i] = static_cast<char>(dwarfIndex >> (8 * i));
        response[4] = '\0';
        return VOKA_STATUS_OK;
    }
    return VOKA_STATUS_UnknownCommand;
}

}  // namespace zg
