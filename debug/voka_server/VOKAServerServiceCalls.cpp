// The calls of the per-target server that do not reach the target's debug
// interface: simulation, broker and factory calls, the optional profiling
// interface, the target's disassembler, and the calls that are read but not
// carried out.
#include "debug/voka_server/VOKAHostInterface.h"
#include "debug/voka_server/VOKAMarshaller.h"
#include "debug/voka_server/VOKAServer.h"
#include "debug/voka_server/VOKAServerCall.h"
#include "debug/voka_server/VOKAServerCallback.h"
#include "debug/voka_server/VOKAServerFactories.h"
#include "debug/voka_server/VOKAServerRelay.h"

namespace vexal {

namespace VOKAServerServiceCalls_cpp {

/// The handle a client gets for the simulation a server holds.
constexpr uint64_t kSimulationHandle = 1;
/// Every simulation notification on: the forwarders filter by the client's flags.
constexpr uint8_t kAllSimulationNotifications[3] = {1, 1, 1};

bool readFlags(WireReader& in, uint8_t* flags)
{
    return in.u8(&flags[0]) && in.u8(&flags[1]) && in.u8(&flags[2]);
}

}  // namespace VOKAServerServiceCalls_cpp

using namespace VOKAServerServiceCalls_cpp;

bool VOKAServer::shutdownCall(Call& c)
{
    uint32_t shutdown = 0;
    if (!c.in.u32(&shutdown))
        return false;
    c.reply = false;
    VOKASimulation* simulation = nullptr;
    {
        std::lock_guard<std::mutex> guard(lock_);
        simulation = simulation_;
        // Released here: the server must not call it again.
        simulation_ = nullptr;
    }
    if (simulation != nullptr)
        simulation->Release(shutdown != 0);
    if (host_ != nullptr)
        host_->shutdown(shutdown != 0);
    return true;
}

bool VOKAServer::selectSimulation(Call& c)
{
    uint32_t id = 0;
    uint64_t errorHandle = 0;
    uint64_t simulationHandle = 0;
    uint8_t flags[3] = {};
    if (!c.in.u32(&id) || !c.in.word(&errorHandle) || !c.in.word(&simulationHandle) || !readFlags(c.in, flags))
        return false;
    {
        std::lock_guard<std::mutex> guard(lock_);
        ForwarderLink const link(c.channel, sender_, &version_);
        errorCallbacks_.push_back(std::make_unique<VOKAServerErrorCallback>(link, errorHandle));
        simulationCallbacks_.push_back(std::make_unique<VOKAServerSimulationCallback>(link, simulationHandle, flags));
    }
    VOKASimulationInfo_t info{};
    uint32_t actual = 0;
    broker_->GetSimulationInfos(0, 1, &info, &actual);
    if (actual == 0)
        info = VOKASimulationInfo_t{};
    VOKASimulation* selected = broker_->SelectSimulation(info.id, relay(), relay(), kAllSimulationNotifications);
    {
        std::lock_guard<std::mutex> guard(lock_);
        simulation_ = selected;
    }
    if (selected != nullptr && host_ != nullptr)
        host_->simulationSelected();
    c.out.word(selected != nullptr ? kSimulationHandle : 0);
    return true;
}

bool VOKAServer::simulationGetTargetInfos(Call& c)
{
    uint64_t handle = 0;
    uint32_t start = 0;
    uint32_t desired = 0;
    if (!c.in.word(&handle) || !c.in.u32(&start) || !c.in.u32(&desired))
        return false;
    VOKASimulation* simulation = nullptr;
    {
        std::lock_guard<std::mutex> guard(lock_);
        simulation = simulation_;
    }
    if (simulation == nullptr) {
        c.out.u32(VOKA_STATUS_GeneralError);
        c.out.u32(0);
        return true;
    }
    std::vector<VOKATargetInfo_t> infos(Call::bounded(desired));
    uint32_t actual = 0;
    VOKAReturn_t const rc =
        simulation->GetTargetInfos(start, static_cast<uint32_t>(infos.size()), infos.data(), &actual);
    actual = Call::clamp(actual, static_cast<uint32_t>(infos.size()));
    c.out.u32(rc);
    c.out.u32(actual);
    for (uint32_t i = 0; i < actual; ++i)
        callRecords().write(c.out, infos[i]);
    return true;
}

bool VOKAServer::simulationRelease(Call& c)
{
    uint64_t handle = 0;
    uint8_t shutdown = 0;
    if (!c.in.word(&handle) || !c.in.u8(&shutdown))
        return false;
    c.reply = false;
    std::lock_guard<std::mutex> guard(lock_);
    auto const ofChannel = [&c](auto const& object) { return object->channel() == c.channel; };
    errorCallbacks_.erase(std::remove_if(errorCallbacks_.begin(), errorCallbacks_.end(), ofChannel),
                          errorCallbacks_.end());
    simulationCallbacks_.erase(std::remove_if(simulationCallbacks_.begin(), simulationCallbacks_.end(), ofChannel),
                               simulationCallbacks_.end());
    return true;
}

bool VOKAServer::factoryGetParameterInfos(Call& c)
{
    uint64_t handle = 0;
    uint32_t start = 0;
    uint32_t desired = 0;
    if (!c.in.word(&handle) || !c.in.u32(&start) || !c.in.u32(&desired))
        return false;
    VOKASimulationFactory* factory = listedFactory(broker_, handle);
    if (factory == nullptr) {
        c.out.u32(VOKA_STATUS_GeneralError);
        c.out.u32(0);
        return true;
    }
    std::vector<VOKAParameterInfo_t> infos(Call::bounded(desired));
    uint32_t actual = 0;
    VOKAReturn_t const rc =
        factory->GetParameterInfos(start, static_cast<uint32_t>(infos.size()), infos.data(), &actual);
    actual = Call::clamp(actual, static_cast<uint32_t>(infos.size()));
    c.out.u32(rc);
    c.out.u32(actual);
    for (uint32_t i = 0; i < actual; ++i)
        callRecords().write(c.out, infos[i]);
    return true;
}

bool VOKAServer::factoryInstantiate(Call& c)
{
    uint64_t handle = 0;
    if (!c.in.word(&handle))
        return false;
    std::vector<VOKAParameterValue_t> values;
    if (c.version >= 0x60000) {
        do {
            if (values.size() == kMaxListRecords)
                return false;
            values.emplace_back();
            if (!callRecords().read(c.in, values.back()))
                return false;
        } while (values.back().parameterID != 0xFFFFFFFF);
    } else {
        values.emplace_back();
        values.back().parameterID = 0xFFFFFFFF;
    }
    uint64_t errorHandle = 0;
    uint64_t simulationHandle = 0;
    uint8_t flags[3] = {};
    if (!c.in.word(&errorHandle) || !c.in.word(&simulationHandle) || !readFlags(c.in, flags))
        return false;
    VOKASimulationFactory* factory = listedFactory(broker_, handle);
    if (factory == nullptr) {
        c.out.word(0);
        return true;
    }
    {
        std::lock_guard<std::mutex> guard(lock_);
        ForwarderLink const link(c.channel, sender_, &version_);
        errorCallbacks_.push_back(std::make_unique<VOKAServerErrorCallback>(link, errorHandle));
        simulationCallbacks_.push_back(std::make_unique<VOKAServerSimulationCallback>(link, simulationHandle, flags));
    }
    VOKASimulation* held = nullptr;
    {
        std::lock_guard<std::mutex> guard(lock_);
        held = simulation_;
    }
    if (held == nullptr) {
        held = factory->Instantiate(values.data(), relay(), relay(), kAllSimulationNotifications);
        std::lock_guard<std::mutex> guard(lock_);
        simulation_ = held;
    }
    c.out.word(held != nullptr ? kSimulationHandle : 0);
    return true;
}

bool VOKAServer::profileSetup(Call& c)
{
    uint32_t value = 0;
    uint32_t count = 0;
    // The smallest entry: three u32 and two 4-byte words.
    if (!c.in.u32(&value) || !c.in.u32(&count) || count > c.in.remaining() / 20)
        return false;
    std::vector<VOKAProfileSetupEntry_t> entries(count, VOKAProfileSetupEntry_t{});
    for (VOKAProfileSetupEntry_t& entry : entries) {
        if (!callRecords().read(c.in, entry))
            return false;
    }
    c.out.u32(profiling_ != nullptr ? profiling_->VOKAProfileSetup(value, count, entries.data())
                                    : VOKA_STATUS_CmdNotSupported);
    return true;
}

bool VOKAServer::profileControl(Call& c)
{
    uint32_t value = 0;
    if (!c.in.u32(&value))
        return false;
    c.out.u32(profiling_ != nullptr ? profiling_->VOKAProfileControl(value) : VOKA_STATUS_CmdNotSupported);
    return true;
}

bool VOKAServer::profileTraceControl(Call& c)
{
    uint32_t a = 0;
    uint32_t b = 0;
    uint32_t d = 0;
    if (!c.in.u32(&a) || !c.in.u32(&b) || !c.in.u32(&d))
        return false;
    c.out.u32(profiling_ != nullptr ? profiling_->VOKAProfileTraceControl(a, b, d) : VOKA_STATUS_CmdNotSupported);
    return true;
}

bool VOKAServer::profileGetExecution(Call& c)
{
    uint32_t value = 0;
    uint32_t desired = 0;
    if (!c.in.u32(&value) || !c.in.u32(&desired))
        return false;
    if (profiling_ == nullptr) {
        c.out.u32(0);
        c.out.u32(0);
        c.out.u32(VOKA_STATUS_CmdNotSupported);
        return true;
    }
    std::vector<uint64_t> values(Call::bounded(desired), 0);
    uint32_t result = 0;
    uint32_t actual = 0;
    uint32_t const n = static_cast<uint32_t>(values.size());
    VOKAReturn_t const rc = c.number == 35
                                ? profiling_->VOKAProfileGetExecution(&result, value, n, &actual, values.data())
                                : profiling_->VOKAProfileGetMemory(&result, value, n, &actual, values.data());
    actual = Call::clamp(actual, n);
    c.out.u32(result);
    c.out.u32(actual);
    for (uint32_t i = 0; i < actual; ++i)
        c.out.u64(values[i]);
    c.out.u32(rc);
    return true;
}

bool VOKAServer::profileGetTrace(Call& c)
{
    uint32_t value = 0;
    uint32_t desired = 0;
    if (!c.in.u32(&value) || !c.in.u32(&desired))
        return false;
    std::vector<VOKAProfileTraceEntry_t> entries(profiling_ != nullptr ? Call::bounded(desired) : 0,
                                                 VOKAProfileTraceEntry_t{});
    uint32_t actual = 0;
    VOKAReturn_t rc = VOKA_STATUS_CmdNotSupported;
    if (profiling_ != nullptr)
        rc = profiling_->VOKAProfileGetTrace(value, static_cast<uint32_t>(entries.size()), &actual, entries.data());
    uint32_t const n = Call::clamp(actual, static_cast<uint32_t>(entries.size()));
    c.out.u32(n);
    for (uint32_t i = 0; i < n; ++i)
        callRecords().write(c.out, entries[i]);
    c.out.u32(rc);
    return true;
}

bool VOKAServer::profileGetRegAccesses(Call& c)
{
    uint32_t value = 0;
    uint32_t count = 0;
    if (!c.in.u32(&value) || !c.in.u32(&count))
        return false;
    // Below 6.0 the entries take no bytes, so the body cannot bound the count.
    if (count > kMaxListRecords)
        return false;
    std::vector<VOKAProfileRegAccessEntry_t> entries(count, VOKAProfileRegAccessEntry_t{});
    for (VOKAProfileRegAccessEntry_t& entry : entries) {
        if (!callRecords().read(c.in, entry))
            return false;
    }
    uint32_t actual = 0;
    VOKAReturn_t rc = VOKA_STATUS_CmdNotSupported;
    if (profiling_ != nullptr)
        rc = profiling_->VOKAProfileGetRegAccesses(value, count, entries.data(), &actual);
    uint32_t const n = Call::clamp(actual, count);
    c.out.u32(n);
    for (uint32_t i = 0; i < n; ++i)
        callRecords().write(c.out, entries[i]);
    c.out.u32(rc);
    return true;
}

bool VOKAServer::profileSetRegAccesses(Call& c)
{
    uint32_t value = 0;
    uint32_t count = 0;
    if (!c.in.u32(&value) || !c.in.u32(&count) || count > kMaxListRecords)
        return false;
    std::vector<VOKAProfileRegAccessEntry_t> entries(count, VOKAProfileRegAccessEntry_t{});
    for (VOKAProfileRegAccessEntry_t& entry : entries) {
        if (!callRecords().read(c.in, entry))
            return false;
    }
    uint32_t result = 0;
    VOKAReturn_t rc = VOKA_STATUS_CmdNotSupported;
    if (profiling_ != nullptr)
        rc = profiling_->VOKAProfileSetRegAccesses(value, count, entries.data(), &result);
    c.out.u32(result);
    c.out.u32(rc);
    return true;
}

bool VOKAServer::profileGetMemAccesses(Call& c)
{
    VOKAAddrComplete_t address{};
    uint32_t count = 0;
    if (!callRecords().read(c.in, address) || !c.in.u32(&count))
        return false;
    std::vector<VOKAProfileMemAccessEntry_t> entries(profiling_ != nullptr ? Call::bounded(count) : 0,
                                                     VOKAProfileMemAccessEntry_t{});
    uint32_t actual = 0;
    VOKAReturn_t rc = VOKA_STATUS_CmdNotSupported;
    if (profiling_ != nullptr)
        rc = profiling_->VOKAProfileGetMemAccesses(address, static_cast<uint32_t>(entries.size()), entries.data(),
                                                   &actual);
    uint32_t const n = Call::clamp(actual, static_cast<uint32_t>(entries.size()));
    c.out.u32(n);
    for (uint32_t i = 0; i < n; ++i)
        callRecords().write(c.out, entries[i]);
    c.out.u32(rc);
    return true;
}

bool VOKAServer::profileSetMemAccesses(Call& c)
{
    VOKAAddrComplete_t address{};
    uint32_t count = 0;
    if (!callRecords().read(c.in, address) || !c.in.u32(&count) || count > kMaxListRecords)
        return false;
    std::vector<VOKAProfileMemAccessEntry_t> entries(count, VOKAProfileMemAccessEntry_t{});
    for (VOKAProfileMemAccessEntry_t& entry : entries) {
        if (!callRecords().read(c.in, entry))
            return false;
    }
    uint32_t result = 0;
    VOKAReturn_t rc = VOKA_STATUS_CmdNotSupported;
    if (profiling_ != nullptr)
        rc = profiling_->VOKAProfileSetMemAccesses(address, count, entries.data(), &result);
    c.out.u32(result);
    c.out.u32(rc);
    return true;
}

bool VOKAServer::profileGetAddrExecutionFrequency(Call& c)
{
    uint64_t address = 0;
    uint32_t count = 0;
    if (!c.in.word(&address) || !c.in.u32(&count))
        return false;
    std::vector<uint64_t> values(profiling_ != nullptr ? Call::bounded(count) : 0, 0);
    uint32_t actual = 0;
    VOKAReturn_t rc = VOKA_STATUS_CmdNotSupported;
    if (profiling_ != nullptr)
        rc = profiling_->VOKAProfileGetAddrExecutionFrequency(address, static_cast<uint32_t>(values.size()),
                                                              values.data(), &actual);
    uint32_t const n = Call::clamp(actual, static_cast<uint32_t>(values.size()));
    c.out.u32(n);
    for (uint32_t i = 0; i < n; ++i)
        c.out.word(values[i]);
    c.out.u32(rc);
    return true;
}

bool VOKAServer::profileSetAddrExecutionFrequency(Call& c)
{
    uint64_t address = 0;
    uint32_t count = 0;
    size_t const wordBytes = c.version == 0x20000 ? 4 : 8;
    if (!c.in.word(&address) || !c.in.u32(&count) || count > c.in.remaining() / wordBytes)
        return false;
    std::vector<uint64_t> values(count, 0);
    for (uint64_t& value : values)
        c.in.word(&value);
    uint32_t result = 0;
    VOKAReturn_t rc = VOKA_STATUS_CmdNotSupported;
    if (profiling_ != nullptr)
        rc = profiling_->VOKAProfileSetAddrExecutionFrequency(address, count, values.data(), &result);
    c.out.u32(result);
    c.out.u32(rc);
    return true;
}

bool VOKAServer::getNumberOfInstructions(Call& c)
{
    uint32_t count = 0;
    VOKAReturn_t rc = VOKA_STATUS_CmdNotSupported;
    if (profiling_ != nullptr)
        rc = profiling_->VOKAGetNumberOfInstructions(&count);
    c.out.u32(count);
    if (c.version >= 0x70000)
        c.out.u32(rc);
    return true;
}

bool VOKAServer::profileInitInstructionResultArray(Call& c)
{
    uint32_t count = 0;
    if (!c.in.u32(&count))
        return false;
    std::vector<VOKAProfileInstructionEntry_t> entries(profiling_ != nullptr ? Call::bounded(count) : 0,
                                                       VOKAProfileInstructionEntry_t{});
    uint32_t actual = 0;
    VOKAReturn_t rc = VOKA_STATUS_CmdNotSupported;
    if (profiling_ != nullptr)
        rc = profiling_->VOKAProfileInitInstructionResultArray(static_cast<uint32_t>(entries.size()), entries.data(),
                                                               &actual);
    uint32_t const n = Call::clamp(actual, static_cast<uint32_t>(entries.size()));
    c.out.u32(n);
    for (uint32_t i = 0; i < n; ++i)
        callRecords().write(c.out, entries[i]);
    c.out.u32(rc);
    return true;
}

bool VOKAServer::profileGetInstructionExecutionFrequency(Call& c)
{
    uint32_t count = 0;
    if (!c.in.u32(&count))
        return false;
    bool const withValues = c.version > 0x60000;
    if (withValues ? count > c.in.remaining() / 4 : count > kMaxListRecords)
        return false;
    std::vector<VOKAProfileInstructionEntry_t> entries(count, VOKAProfileInstructionEntry_t{});
    if (withValues) {
        for (VOKAProfileInstructionEntry_t& entry : entries)
            c.in.u32(&entry.value);
    }
    uint32_t actual = 0;
    VOKAReturn_t rc = VOKA_STATUS_CmdNotSupported;
    if (profiling_ != nullptr)
        rc = profiling_->VOKAProfileGetInstructionExecutionFrequency(count, entries.data(), &actual);
    uint32_t const n = Call::clamp(actual, count);
    c.out.u32(n);
    for (uint32_t i = 0; i < n; ++i)
        c.out.word(entries[i].count);
    c.out.u32(rc);
    return true;
}

bool VOKAServer::profileSetInstructionExecutionFrequency(Call& c)
{
    uint32_t count = 0;
    bool const withValues = c.version > 0x60000;
    size_t const entryBytes = (withValues ? 4 : 0) + (c.version == 0x20000 ? 4 : 8);
    if (!c.in.u32(&count) || count > c.in.remaining() / entryBytes)
        return false;
    std::vector<VOKAProfileInstructionEntry_t> entries(count, VOKAProfileInstructionEntry_t{});
    for (VOKAProfileInstructionEntry_t& entry : entries) {
        if (withValues)
            c.in.u32(&entry.value);
        c.in.word(&entry.count);
    }
    uint32_t result = 0;
    VOKAReturn_t rc = VOKA_STATUS_CmdNotSupported;
    if (profiling_ != nullptr)
        rc = profiling_->VOKAProfileSetInstructionExecutionFrequency(count, entries.data(), &result);
    c.out.u32(result);
    c.out.u32(rc);
    return true;
}

bool VOKAServer::registerProfileResourceAccess(Call& c)
{
    std::string name;
    uint32_t value = 0;
    if (!c.in.sizedText(&name) || (c.version >= 0x60000 && !c.in.u32(&value)))
        return false;
    c.out.u32(profiling_ != nullptr ? profiling_->VOKARegisterProfileResourceAccess(name.c_str(), value)
                                    : VOKA_STATUS_CmdNotSupported);
    return true;
}

bool VOKAServer::unregisterProfileResourceAccess(Call& c)
{
    std::string name;
    if (!c.in.sizedText(&name))
        return false;
    c.out.u32(profiling_ != nullptr ? profiling_->VOKAUnregisterProfileResourceAccess(name.c_str())
                                    : VOKA_STATUS_CmdNotSupported);
    return true;
}

bool VOKAServer::profileRegisterCallBack(Call& c)
{
    c.out.u32(profiling_ != nullptr ? profiling_->VOKAProfileRegisterCallBack(relay()) : VOKA_STATUS_CmdNotSupported);
    return true;
}

bool VOKAServer::profileUnregisterCallBack(Call& c)
{
    c.out.u32(profiling_ != nullptr ? profiling_->VOKAProfileUnregisterCallBack(relay()) : VOKA_STATUS_CmdNotSupported);
    return true;
}

bool VOKAServer::getDisassemblerCall(Call& c)
{
    c.out.u8(1);
    c.out.u32(0);
    return true;
}

bool VOKAServer::disasmGetType(Call& c)
{
    VOKADisassembler* disassembler = getDisassembler();
    uint32_t const type = disassembler != nullptr ? uint32_t(disassembler->GetType()) : 0u;
    if (c.version >= 0x70000)
        c.out.u32(type);
    return true;
}

bool VOKAServer::disasmGetModeCount(Call& c)
{
    VOKADisassembler* disassembler = getDisassembler();
    c.out.u32(disassembler != nullptr ? disassembler->GetModeCount() : 0xFFFFFFFF);
    return true;
}

bool VOKAServer::disasmGetModeNames(Call& c)
{
    VOKAServerDisassemblerCB collector;
    if (VOKADisassembler* disassembler = getDisassembler())
        disassembler->GetModeNames(&collector);
    c.out.u32(static_cast<uint32_t>(collector.modes.size()));
    for (size_t i = 0; i < collector.modes.size(); ++i) {
        c.out.u32(collector.modes[i]);
        c.out.sizedText(collector.modeNames[i].c_str());
    }
    return true;
}

bool VOKAServer::disasmGetCurrentMode(Call& c)
{
    VOKADisassembler* disassembler = getDisassembler();
    c.out.u32(disassembler != nullptr ? disassembler->GetCurrentMode() : 0xFFFFFFFF);
    return true;
}

bool VOKAServer::disasmGetSourceReference(Call& c)
{
    VOKALocation_t address{};
    if (!callRecords().read(c.in, address))
        return false;
    VOKAServerDisassemblerCB collector;
    uint32_t status = VOKA_DISASSEMBLER_STATUS_ERROR;
    if (VOKADisassembler* disassembler = getDisassembler())
        status = disassembler->GetSourceReferenceForAddress(&collector, address);
    callRecords().write(c.out, collector.address);
    c.out.sizedText(collector.sourceFile.c_str());
    c.out.u32(collector.sourceLine);
    if (c.version >= 0x70000)
        c.out.u32(status);
    return true;
}

bool VOKAServer::disasmGetAddressForSource(Call& c)
{
    std::string file;
    uint32_t line = 0;
    if (!c.in.sizedText(&file) || !c.in.u32(&line))
        return false;
    VOKALocation_t address{};
    uint32_t status = VOKA_DISASSEMBLER_STATUS_ERROR;
    if (VOKADisassembler* disassembler = getDisassembler())
        status = disassembler->GetAddressForSourceReference(file.c_str(), line, address);
    callRecords().write(c.out, address);
    if (c.version >= 0x70000)
        c.out.u32(status);
    return true;
}

bool VOKAServer::disasmGetDisassembly(Call& c)
{
    VOKALocation_t address{};
    uint32_t mode = 0;
    uint32_t desired = 0;
    if (!callRecords().read(c.in, address) || !c.in.u32(&mode) || !c.in.u32(&desired))
        return false;
    VOKAServerDisassemblerCB collector;
    VOKALocation_t next{};
    uint32_t status = VOKA_DISASSEMBLER_STATUS_ERROR;
    if (VOKADisassembler* disassembler = getDisassembler())
        status = disassembler->GetDisassembly(&collector, address, next, mode, Call::bounded(desired));
    c.out.u32(static_cast<uint32_t>(collector.lines.size()));
    for (VOKAServerDisassemblerCB::Line const& line : collector.lines) {
        callRecords().write(c.out, line.address);
        c.out.sizedText(line.opcodes.c_str());
        c.out.sizedText(line.disassembly.c_str());
    }
    callRecords().write(c.out, next);
    if (c.version >= 0x70000)
        c.out.u32(status);
    return true;
}

bool VOKAServer::disasmGetInstructionType(Call& c)
{
    VOKALocation_t address{};
    if (!callRecords().read(c.in, address))
        return false;
    VOKADisassemblerInstructionType_t type = VOKA_DISASSEMBLER_INSTRUCTION_TYPE_NOCALL;
    uint32_t status = VOKA_DISASSEMBLER_STATUS_ERROR;
    if (VOKADisassembler* disassembler = getDisassembler())
        status = disassembler->GetInstructionType(address, type);
    if (c.version >= 0x70000) {
        c.out.u32(type);
        c.out.u32(status);
    }
    return true;
}

bool VOKAServer::semiHostingGetInputChannels(Call& c)
{
    uint32_t first = 0;
    uint32_t count = 0;
    if (!c.in.u32(&first) || !c.in.u32(&count))
        return false;
    c.out.u32(0);
    c.out.u32(VOKA_STATUS_CmdNotSupported);
    return true;
}

bool VOKAServer::semiHostingSendInput(Call& c)
{
    uint32_t first = 0;
    uint32_t count = 0;
    if (!c.in.u32(&first) || !c.in.u32(&count) || !c.in.skip(uint64_t(count) * 4))
        return false;
    c.out.u32(VOKA_STATUS_CmdNotSupported);
    return true;
}

bool VOKAServer::consoleNotifyInput(Call& c)
{
    uint32_t channel = 0;
    if (!c.in.u32(&channel))
        return false;
    if (channel != 0xFFFFFFFF) {
        c.out.u32(VOKA_STATUS_CmdNotSupported);
        return true;
    }
    consoleInputAvailable_.store(true, std::memory_order_release);
    inputWake_.notify_all();
    c.out.u32(VOKA_STATUS_OK);
    return true;
}

bool VOKAServer::execToWhile(Call& c)
{
    uint64_t first = 0;
    uint64_t second = 0;
    if (!c.in.word(&first) || !c.in.word(&second))
        return false;
    c.out.u32(VOKA_STATUS_CmdNotSupported);
    return true;
}

bool VOKAServer::execSetApplicationParameters(Call& c)
{
    uint32_t size = 0;
    if (!c.in.u32(&size) || !c.in.text(command_.data(), command_.size(), size))
        return false;
    c.out.u32(VOKA_STATUS_CmdNotSupported);
    return true;
}

}  // namespace vexal
