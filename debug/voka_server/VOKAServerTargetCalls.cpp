// The calls of the per-target server that reach the target itself: the
// interface, breakpoint, execution, memory, register, cache and parameter
// groups. Each reads its fields first and calls the target only when the
// body held them all; counts from the request size no buffer beyond the
// server's bounds.
#include "debug/voka_server/MessageBuffer.h"
#include "debug/voka_server/Messages.h"
#include "debug/voka_server/VOKAHostInterface.h"
#include "debug/voka_server/VOKAMarshaller.h"
#include "debug/voka_server/VOKAServer.h"
#include "debug/voka_server/VOKAServerCall.h"
#include "debug/voka_server/VOKAServerCallback.h"
#include "debug/voka_server/VOKAServerRelay.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace vexal {

namespace VOKAServerTargetCalls_cpp {

/// The smallest encoding of a register value (2.0: number and 16 bytes).
constexpr size_t kMinRegBytes = 20;

/// A data buffer that the request sizes beyond the server's bounds: the line
/// on the error stream, and rc IllegalArgument in place of the reply fields.
void cannotAllocate(VOKAServer::Call& c)
{
    std::fprintf(stderr, msg::kRequestErrorLine, msg::kCannotAllocate, std::strerror(ENOMEM));
    c.only(VOKA_STATUS_IllegalArgument);
}

/// A cache call on a space whose line size the target does not give: the
/// line on the error stream, and the target's code in place of the reply
/// fields.
void cannotGetCacheLineSize(VOKAServer::Call& c, VOKAReturn_t rc)
{
    std::fprintf(stderr, msg::kRequestErrorLine, msg::kCannotGetCacheLineSize, VOKAReturnName(rc));
    c.only(rc);
}

VOKABptRequest_t preparedBreakpoint()
{
    VOKABptRequest_t request{};
    request.useFormalCondition = 1;
    return request;
}

/// Reads a u8 or u32 side-effect flag as the version carries it.
bool readSideEffects(WireReader& in, uint32_t version, bool* doSideEffects)
{
    if (version >= 0x60000) {
        uint8_t value = 0;
        bool const ok = in.u8(&value);
        *doSideEffects = value != 0;
        return ok;
    }
    uint32_t value = 0;
    bool const ok = in.u32(&value);
    *doSideEffects = value != 0;
    return ok;
}

/// Replies a list: actual count, the records, rc.
template <typename T>
void replyList(VOKAServer::Call& c, VOKAReturn_t rc, uint32_t actual, std::vector<T> const& entries)
{
    uint32_t const n = VOKAServer::Call::clamp(actual, static_cast<uint32_t>(entries.size()));
    c.out.u32(n);
    for (uint32_t i = 0; i < n; ++i)
        callRecords().write(c.out, entries[i]);
    c.out.u32(rc);
}

/// A list call whose body ends with a start index and a count: at most
/// Call::bounded(count) value-initialised entries asked of `ask` (start,
/// count, actual, entries) and answered with replyList.
template <typename T, typename Ask>
bool replyListCall(VOKAServer::Call& c, Ask const& ask)
{
    uint32_t start = 0;
    uint32_t desired = 0;
    if (!c.in.u32(&start) || !c.in.u32(&desired))
        return false;
    std::vector<T> entries(VOKAServer::Call::bounded(desired), T{});
    uint32_t actual = 0;
    VOKAReturn_t const rc = ask(start, static_cast<uint32_t>(entries.size()), &actual, entries.data());
    replyList(c, rc, actual, entries);
    return true;
}

}  // namespace VOKAServerTargetCalls_cpp

using namespace VOKAServerTargetCalls_cpp;

bool VOKAServer::addRef(Call& c)
{
    uint16_t count = 1;
    uint32_t const result = entry_ != nullptr ? entry_->addRef(&count) : 0;
    c.out.u16(count);
    c.out.u32(result);
    return true;
}

bool VOKAServer::release(Call& c)
{
    uint16_t count = 0;
    if (!c.in.u16(&count))
        return false;
    uint32_t const result = entry_ != nullptr ? entry_->release(&count) : 0;
    c.out.u16(count);
    c.out.u32(result);
    c.releaseLegacy = c.version < 0x70001;
    return true;
}

bool VOKAServer::getFeatures(Call& c)
{
    VOKATargetFeatures_t features{};
    features.nPCRegNum = 0xFFFFFFFF;
    features.nExtendedTargetFeaturesRegNum = 0xFFFFFFFF;
    features.nExtendedTargetFeaturesRegNumValid = 0;
    VOKAReturn_t const rc = target_->VOKAXfaceGetFeatures(&features);
    callRecords().write(c.out, features);
    c.out.u32(rc);
    return true;
}

bool VOKAServer::getError(Call& c)
{
    uint32_t maxLength = 0;
    if (!c.in.u32(&maxLength) || maxLength > kMaxDataBytes)
        return false;
    scratch_.assign(maxLength + size_t(1), 0);
    uint32_t actual = 0;
    VOKAReturn_t const rc = target_->VOKAXfaceGetError(maxLength, &actual, reinterpret_cast<char*>(scratch_.data()));
    uint32_t const n = rc == VOKA_STATUS_OK ? Call::clamp(actual, maxLength) : 0;
    c.out.u32(n);
    c.out.limitedText(reinterpret_cast<char const*>(scratch_.data()), n);
    c.out.u32(rc);
    return true;
}

bool VOKAServer::addCallback(Call& c)
{
    uint8_t enable[VOKA_CB_Last] = {};
    size_t const flags = c.version == 0x20000 ? size_t(14) : size_t(VOKA_CB_Last);
    if (!c.in.raw(enable, flags))
        return false;
    std::lock_guard<std::mutex> guard(lock_);
    VOKAServerCallback* object = nullptr;
    for (auto const& existing : clientCallbacks_) {
        if (existing->channel() == c.channel) {
            object = existing.get();
            break;
        }
    }
    if (object == nullptr || c.channel->isConnected()) {
        clientCallbacks_.push_back(
            std::make_unique<VOKAServerCallback>(ForwarderLink(c.channel, sender_, &version_), enable));
        object = clientCallbacks_.back().get();
    }
    auto const pending = pendingInputNames_.find(c.channel);
    if (pending != pendingInputNames_.end()) {
        object->acceptInput(pending->second);
        pendingInputNames_.erase(pending);
    }
    c.out.u32(callbackRegistered_ ? VOKA_STATUS_OK : VOKA_STATUS_CmdNotSupported);
    return true;
}

bool VOKAServer::removeCallback(Call& c)
{
    {
        std::lock_guard<std::mutex> guard(lock_);
        removeChannelLocked(c.channel);
    }
    c.out.u32(0);
    return true;
}

bool VOKAServer::xfaceBypass(Call& c)
{
    uint32_t length = 0;
    if (!c.in.u32(&length) || length >= kMaxCommandLength)
        return false;
    char* const command = command_.data();
    uint32_t maxResponse = 0;
    if (!c.in.text(command, command_.size(), length) || !c.in.u32(&maxResponse))
        return false;
    size_t const versionPrefix = std::strlen(msg::kVersionCommand);
    if (std::strncmp(command, msg::kVersionCommand, versionPrefix) == 0) {
        std::string text(command + versionPrefix, strnlen(command + versionPrefix, VOKA_TEXT_SIZE - 1));
        size_t const dot = text.find('.');
        long const major = std::strtol(text.substr(0, dot).c_str(), nullptr, 10);
        long const minor = dot == std::string::npos ? 0 : std::strtol(text.substr(dot + 1).c_str(), nullptr, 10);
        uint32_t const announced = static_cast<uint32_t>(major) * 65536u + static_cast<uint32_t>(minor);
        version_.store(announced, std::memory_order_release);
        if (entry_ != nullptr)
            entry_->setProtocolVersion(announced);
        c.channel->setIntAttribute(announced);
        c.out.u32(VOKA_STATUS_OK);
        return true;
    }
    // The response area goes out whole, then rc.
    bool const responseFits = c.fits(uint64_t(maxResponse) + 4);
    if (std::strncmp(command, msg::kAcceptsInputCommand, std::strlen(msg::kAcceptsInputCommand)) == 0) {
        if (!responseFits)
            return false;
        char const* colon = std::strchr(command, ':');
        std::string const name = colon != nullptr ? std::string(colon + 1) : std::string(msg::kDefaultInputClient);
        {
            std::lock_guard<std::mutex> guard(lock_);
            VOKAServerCallback* object = nullptr;
            for (auto const& existing : clientCallbacks_) {
                if (existing->channel() == c.channel) {
                    object = existing.get();
                    break;
                }
            }
            if (object != nullptr)
                object->acceptInput(name);
            else
                pendingInputNames_[c.channel] = name;
        }
        c.out.fill(0, maxResponse);
        c.out.u32(VOKA_STATUS_OK);
        return true;
    }
    if (target_ == nullptr) {
        c.only(VOKA_STATUS_CmdNotSupported);
        return true;
    }
    if (!responseFits)
        return false;
    size_t const at = c.out.bytes().size();
    // One byte more than the client allows, so that the target's text always
    // ends; room for rc behind the response.
    c.out.bytes().reserve(at + maxResponse + size_t(4));
    c.out.bytes().resize(at + maxResponse + size_t(1), 0);
    VOKAReturn_t const rc =
        target_->VOKAXfaceBypass(length, command, maxResponse, reinterpret_cast<char*>(c.out.bytes().data() + at));
    c.out.bytes().resize(at + maxResponse);
    c.out.u32(rc);
    return true;
}

bool VOKAServer::getTargetInfo(Call& c)
{
    VOKATargetInfo_t info;
    VOKAReturn_t const rc = target_->VOKAGetTargetInfo(&info);
    callRecords().write(c.out, info);
    c.out.u32(rc);
    return true;
}

bool VOKAServer::bptGetList(Call& c)
{
    uint32_t start = 0;
    uint32_t desired = 0;
    if (!c.in.u32(&start) || !c.in.u32(&desired))
        return false;
    std::vector<VOKABptDescription_t> entries(Call::bounded(desired));
    for (VOKABptDescription_t& entry : entries)
        entry.bptInfo = VOKABptRequest_t{};
    uint32_t actual = 0;
    VOKAReturn_t const rc =
        target_->VOKABptGetList(start, static_cast<uint32_t>(entries.size()), &actual, entries.data());
    replyList(c, rc, actual, entries);
    return true;
}

bool VOKAServer::bptSet(Call& c)
{
    VOKABptRequest_t request = preparedBreakpoint();
    if (!callRecords().read(c.in, request))
        return false;
    uint32_t breakpoint = 0;
    VOKAReturn_t const rc = target_->VOKABptSet(&request, &breakpoint);
    c.out.u32(breakpoint);
    c.out.u32(rc);
    return true;
}

bool VOKAServer::bptClear(Call& c)
{
    uint32_t id = 0;
    if (!c.in.u32(&id))
        return false;
    c.out.u32(target_->VOKABptClear(id));
    return true;
}

bool VOKAServer::bptConfigure(Call& c)
{
    uint32_t id = 0;
    uint32_t configuration = 0;
    if (!c.in.u32(&id) || !c.in.u32(&configuration))
        return false;
    c.out.u32(target_->VOKABptConfigure(id, static_cast<VOKABptConfigure_t>(configuration)));
    return true;
}

bool VOKAServer::bptRead(Call& c)
{
    uint32_t id = 0;
    if (!c.in.u32(&id))
        return false;
    VOKABptRequest_t request = preparedBreakpoint();
    VOKAReturn_t const rc = target_->VOKABptRead(id, &request);
    callRecords().write(c.out, request);
    c.out.u32(rc);
    return true;
}

bool VOKAServer::execGetModes(Call& c)
{
    return replyListCall<VOKAExecMode_t>(c, [this](uint32_t start, uint32_t n, uint32_t* actual, VOKAExecMode_t* out) {
        return target_->VOKAExecGetModes(start, n, actual, out);
    });
}

bool VOKAServer::execGetResetLevels(Call& c)
{
    return replyListCall<VOKAResetLevel_t>(c,
                                           [this](uint32_t start, uint32_t n, uint32_t* actual, VOKAResetLevel_t* out) {
                                               return target_->VOKAExecGetResetLevels(start, n, actual, out);
                                           });
}

bool VOKAServer::execSetMode(Call& c)
{
    uint32_t mode = 0;
    if (!c.in.u32(&mode))
        return false;
    c.out.u32(target_->VOKAExecSetMode(mode));
    return true;
}

bool VOKAServer::execGetMode(Call& c)
{
    uint32_t mode = 0;
    VOKAReturn_t const rc = target_->VOKAExecGetMode(&mode);
    c.out.u32(mode);
    c.out.u32(rc);
    return true;
}

bool VOKAServer::execSingleStep(Call& c)
{
    uint32_t count = 0;
    uint8_t stepCycle = 0;
    uint8_t stepOver = 0;
    if (!c.in.u32(&count) || !c.in.u8(&stepCycle) || !c.in.u8(&stepOver))
        return false;
    c.out.u32(target_->VOKAExecSingleStep(count, stepCycle != 0, stepOver != 0));
    return true;
}

bool VOKAServer::execReset(Call& c)
{
    uint32_t level = 0;
    if (!c.in.u32(&level))
        return false;
    c.out.u32(target_->VOKAExecReset(level));
    return true;
}

bool VOKAServer::execContinue(Call& c)
{
    c.out.u32(target_->VOKAExecContinue());
    return true;
}

bool VOKAServer::execStop(Call& c)
{
    c.out.u32(target_->VOKAExecStop());
    return true;
}

bool VOKAServer::execGetExceptions(Call& c)
{
    return replyListCall<VOKAException_t>(c,
                                          [this](uint32_t start, uint32_t n, uint32_t* actual, VOKAException_t* out) {
                                              return target_->VOKAExecGetExceptions(start, n, actual, out);
                                          });
}

bool VOKAServer::execAssertException(Call& c)
{
    uint32_t exception = 0;
    uint32_t action = 0;
    if (!c.in.u32(&exception) || !c.in.u32(&action))
        return false;
    c.out.u32(target_->VOKAExecAssertException(exception, action));
    return true;
}

bool VOKAServer::execGetPipeStages(Call& c)
{
    return replyListCall<VOKAPipeStage_t>(c,
                                          [this](uint32_t start, uint32_t n, uint32_t* actual, VOKAPipeStage_t* out) {
                                              return target_->VOKAExecGetPipeStages(start, n, actual, out);
                                          });
}

bool VOKAServer::execGetPipeStageFields(Call& c)
{
    return replyListCall<VOKAPipeStageField_t>(
        c, [this](uint32_t start, uint32_t n, uint32_t* actual, VOKAPipeStageField_t* out) {
            return target_->VOKAExecGetPipeStageFields(start, n, actual, out);
        });
}

bool VOKAServer::execSetApplication(Call& c)
{
    uint32_t size = 0;
    if (!c.in.u32(&size) || !c.in.text(command_.data(), command_.size(), size))
        return false;
    c.out.u32(entry_ != nullptr ? entry_->setApplication(command_.data()) : 0);
    return true;
}

bool VOKAServer::execGetInstructionCount(Call& c)
{
    uint64_t count = 0;
    VOKAReturn_t const rc = target_->VOKAGetInstructionCount(&count);
    c.out.word(count);
    c.out.u32(rc);
    return true;
}

bool VOKAServer::execGetCycleCount(Call& c)
{
    uint8_t systemCycles = 0;
    if (!c.in.u8(&systemCycles))
        return false;
    uint64_t count = 0;
    VOKAReturn_t const rc = target_->VOKAGetCycleCount(&count, systemCycles != 0);
    c.out.word(count);
    c.out.u32(rc);
    return true;
}

bool VOKAServer::getPC(Call& c)
{
    c.out.word(target_->VOKAGetPC_bool());
    return true;
}

bool VOKAServer::getPC2(Call& c)
{
    bool isVirtual = false;
    uint64_t const pc = target_->VOKAGetPC(isVirtual);
    c.out.u8(isVirtual ? 1 : 0);
    c.out.word(pc);
    return true;
}

bool VOKAServer::execGetLoadedApplications(Call& c)
{
    uint32_t start = 0;
    uint32_t desired = 0;
    uint32_t nameLength = 0;
    uint32_t parameterLength = 0;
    if (!c.in.u32(&start) || !c.in.u32(&desired) || !c.in.u32(&nameLength) || !c.in.u32(&parameterLength))
        return false;
    desired = Call::bounded(desired);
    uint64_t const nameBytes = uint64_t(desired) * nameLength;
    uint64_t const parameterBytes = uint64_t(desired) * parameterLength;
    if (!c.fits(4 + nameBytes + parameterBytes + 4))
        return false;
    std::vector<char> names(nameBytes, 0);
    std::vector<char> parameters(parameterBytes, 0);
    uint32_t actual = 0;
    VOKAReturn_t const rc = target_->VOKAExecGetLoadedApplications(start, desired, &actual, names.data(), nameLength,
                                                                   parameters.data(), parameterLength);
    actual = Call::clamp(actual, desired);
    c.out.u32(actual);
    c.out.raw(names.data(), uint64_t(actual) * nameLength);
    c.out.raw(parameters.data(), uint64_t(actual) * parameterLength);
    c.out.u32(rc);
    return true;
}

bool VOKAServer::execLoadApplication(Call& c)
{
    std::string filename;
    std::string parameters;
    uint8_t loadData = 0;
    uint8_t verbose = 0;
    if (!c.in.sizedText(&filename) || !c.in.u8(&loadData) || !c.in.u8(&verbose) || !c.in.sizedText(&parameters))
        return false;
    c.out.u32(target_->VOKAExecLoadApplication(filename.c_str(), loadData != 0, verbose != 0, parameters.c_str()));
    return true;
}

bool VOKAServer::execUnloadApplication(Call& c)
{
    std::string filename;
    if (!c.in.sizedText(&filename))
        return false;
    c.out.u32(target_->VOKAExecUnloadApplication(filename.c_str()));
    return true;
}

bool VOKAServer::getCommitedPCs(Call& c)
{
    uint32_t start = 0;
    uint32_t desired = 0;
    if (!c.in.u32(&start) || !c.in.u32(&desired))
        return false;
    std::vector<uint64_t> pcs(Call::bounded(desired), 0);
    uint32_t actual = 0;
    VOKAReturn_t const rc = target_->VOKAGetCommitedPCs(start, static_cast<uint32_t>(pcs.size()), &actual, pcs.data());
    actual = Call::clamp(actual, static_cast<uint32_t>(pcs.size()));
    c.out.u32(actual);
    for (uint32_t i = 0; i < actual; ++i)
        c.out.word(pcs[i]);
    c.out.u32(rc);
    return true;
}

bool VOKAServer::memGetSpaces(Call& c)
{
    uint32_t start = 0;
    uint32_t desired = 0;
    if (!c.in.u32(&start) || !c.in.u32(&desired))
        return false;
    std::vector<VOKAMemSpaceInfo_t> entries(Call::bounded(desired));
    for (VOKAMemSpaceInfo_t& entry : entries) {
        entry.dwarfMemSpaceId = 0;
        entry.canonicalMemoryNumber = 0;
    }
    uint32_t actual = 0;
    VOKAReturn_t const rc =
        target_->VOKAMemGetSpaces(start, static_cast<uint32_t>(entries.size()), &actual, entries.data());
    replyList(c, rc, actual, entries);
    return true;
}

bool VOKAServer::memGetBlocks(Call& c)
{
    uint32_t space = 0;
    if (!c.in.u32(&space))
        return false;
    return replyListCall<VOKAMemBlockInfo_t>(
        c, [this, space](uint32_t start, uint32_t n, uint32_t* actual, VOKAMemBlockInfo_t* out) {
            return target_->VOKAMemGetBlocks(space, start, n, actual, out);
        });
}

bool VOKAServer::memWrite(Call& c)
{
    VOKAAddrComplete_t address{};
    uint32_t units = 0;
    uint32_t unitSize = 0;
    if (!callRecords().read(c.in, address) || !c.in.u32(&units) || !c.in.u32(&unitSize))
        return false;
    uint64_t const bytes = uint64_t(units) * unitSize;
    if (bytes > c.in.remaining())
        return false;
    uint8_t const* data = c.in.position();
    c.in.skip(static_cast<size_t>(bytes));
    bool sideEffects = false;
    if (!readSideEffects(c.in, c.version, &sideEffects))
        return false;
    uint32_t written = 0;
    VOKAReturn_t const rc = target_->VOKAMemWrite(address, units, unitSize, data, &written, sideEffects);
    c.out.u32(Call::clamp(written, units));
    c.out.u32(rc);
    return true;
}

bool VOKAServer::memRead(Call& c)
{
    VOKAAddrComplete_t address{};
    uint32_t units = 0;
    uint32_t unitSize = 0;
    bool sideEffects = false;
    if (!callRecords().read(c.in, address) || !c.in.u32(&units) || !c.in.u32(&unitSize) ||
        !readSideEffects(c.in, c.version, &sideEffects))
        return false;
    uint64_t const bytes = uint64_t(units) * unitSize;
    if (!c.fits(4 + bytes + 4)) {
        cannotAllocate(c);
        return true;
    }
    // The target reads straight into the reply, behind the count. The area
    // is not cleared first: only the units the target reports are sent.
    WireBytes& out = c.out.bytes();
    size_t const countAt = out.size();
    c.out.u32(0);
    size_t const dataAt = out.size();
    // Room for rc as well: the reply is never moved once the target filled it.
    out.reserve(dataAt + bytes + 4);
    out.resize(dataAt + bytes);
    uint32_t read = 0;
    VOKAReturn_t const rc = target_->VOKAMemRead(address, units, unitSize, out.data() + dataAt, &read, sideEffects);
    read = Call::clamp(read, units);
    writeLE32(out.data() + countAt, read);
    out.resize(dataAt + uint64_t(read) * unitSize);
    c.out.u32(rc);
    return true;
}

bool VOKAServer::memGetOverlays(Call& c)
{
    uint32_t start = 0;
    uint32_t desired = 0;
    if (!c.in.u32(&start) || !c.in.u32(&desired))
        return false;
    std::vector<uint32_t> overlays(Call::bounded(desired), 0);
    uint32_t actual = 0;
    VOKAReturn_t const rc =
        target_->VOKAMemGetOverlays(start, static_cast<uint32_t>(overlays.size()), &actual, overlays.data());
    actual = Call::clamp(actual, static_cast<uint32_t>(overlays.size()));
    c.out.u32(actual);
    for (uint32_t i = 0; i < actual; ++i)
        c.out.u32(overlays[i]);
    c.out.u32(rc);
    return true;
}

bool VOKAServer::virtualToPhysical(Call& c)
{
    VOKAAddrComplete_t address{};
    if (!callRecords().read(c.in, address))
        return false;
    callRecords().write(c.out, target_->VOKAVirtualToPhysical(address));
    return true;
}

bool VOKAServer::physicalToVirtual(Call& c)
{
    VOKAAddrComplete_t address{};
    if (!callRecords().read(c.in, address))
        return false;
    callRecords().write(c.out, target_->VOKAPhysicalToVirtual(address));
    return true;
}

bool VOKAServer::regGetGroups(Call& c)
{
    uint32_t start = 0;
    uint32_t desired = 0;
    if (!c.in.u32(&start) || !c.in.u32(&desired))
        return false;
    std::vector<VOKARegGroup_t> entries(Call::bounded(desired));
    uint32_t actual = 0;
    VOKAReturn_t const rc =
        target_->VOKARegGetGroups(start, static_cast<uint32_t>(entries.size()), &actual, entries.data());
    actual = Call::clamp(actual, static_cast<uint32_t>(entries.size()));
    c.out.u32(actual);
    c.out.u32(rc);
    for (uint32_t i = 0; i < actual; ++i)
        callRecords().write(c.out, entries[i]);
    return true;
}

bool VOKAServer::regGetMap(Call& c)
{
    uint32_t group = 0;
    uint32_t start = 0;
    uint32_t desired = 0;
    if (!c.in.u32(&group) || !c.in.u32(&start) || !c.in.u32(&desired))
        return false;
    std::vector<VOKARegInfo_t> entries(Call::bounded(desired));
    for (VOKARegInfo_t& entry : entries)
        entry.dwarfIndex = 0;
    uint32_t actual = 0;
    VOKAReturn_t const rc =
        target_->VOKARegGetMap(group, start, static_cast<uint32_t>(entries.size()), &actual, entries.data());
    actual = Call::clamp(actual, static_cast<uint32_t>(entries.size()));
    c.out.u32(actual);
    c.out.u32(rc);
    for (uint32_t i = 0; i < actual; ++i)
        callRecords().write(c.out, entries[i]);
    return true;
}

bool VOKAServer::regGetCompound(Call& c)
{
    uint32_t reg = 0;
    uint32_t start = 0;
    uint32_t desired = 0;
    if (!c.in.u32(&reg) || !c.in.u32(&start) || !c.in.u32(&desired))
        return false;
    std::vector<uint32_t> components(Call::bounded(desired), 0);
    uint32_t actual = 0;
    VOKAReturn_t const rc =
        target_->VOKARegGetCompound(reg, start, static_cast<uint32_t>(components.size()), &actual, components.data());
    actual = Call::clamp(actual, static_cast<uint32_t>(components.size()));
    c.out.u32(actual);
    for (uint32_t i = 0; i < actual; ++i)
        c.out.u32(components[i]);
    c.out.u32(rc);
    return true;
}

bool VOKAServer::regWrite(Call& c)
{
    uint32_t count = 0;
    if (!c.in.u32(&count) || count > c.in.remaining() / kMinRegBytes)
        return false;
    regs_.assign(count, VOKAReg_t{});
    for (VOKAReg_t& reg : regs_) {
        if (!callRecords().read(c.in, reg))
            return false;
    }
    uint32_t sideEffects = 0;
    if (!c.in.u32(&sideEffects))
        return false;
    uint32_t written = 0;
    VOKAReturn_t const rc = target_->VOKARegWrite(count, regs_.data(), &written, (sideEffects & 0xFF) != 0);
    c.out.u32(Call::clamp(written, count));
    c.out.u32(rc);
    return true;
}

bool VOKAServer::regRead(Call& c)
{
    uint32_t count = 0;
    if (!c.in.u32(&count) || count > c.in.remaining() / kMinRegBytes)
        return false;
    regs_.assign(count, VOKAReg_t{});
    for (VOKAReg_t& reg : regs_) {
        if (!callRecords().read(c.in, reg))
            return false;
    }
    uint8_t sideEffects = 0;
    if (!c.in.u8(&sideEffects))
        return false;
    uint32_t read = 0;
    VOKAReturn_t const rc = target_->VOKARegRead(count, regs_.data(), &read, sideEffects != 0);
    read = Call::clamp(read, count);
    c.out.u32(read);
    for (uint32_t i = 0; i < read; ++i)
        callRecords().write(c.out, regs_[i]);
    c.out.u32(rc);
    return true;
}

bool VOKAServer::cacheGetInfo(Call& c)
{
    uint32_t space = 0;
    if (!c.in.u32(&space))
        return false;
    VOKACacheInfo_t info{};
    VOKAReturn_t const rc = target_->VOKAGetCacheInfo(space, &info);
    callRecords().write(c.out, info);
    c.out.u32(rc);
    return true;
}

bool VOKAServer::cacheRead(Call& c)
{
    VOKALocation_t address{};
    uint32_t lines = 0;
    uint32_t sideEffects = 0;
    if (!callRecords().read(c.in, address) || !c.in.u32(&lines) || !c.in.u32(&sideEffects))
        return false;
    VOKACacheInfo_t info{};
    VOKAReturn_t const infoRc = target_->VOKAGetCacheInfo(address.spaceId, &info);
    if (infoRc != VOKA_STATUS_OK) {
        cannotGetCacheLineSize(c, infoRc);
        return true;
    }
    uint64_t const dataBytes = uint64_t(info.cacheLineSize) * lines;
    if (!c.fits(4 + dataBytes + uint64_t(lines) * 3 + 4)) {
        cannotAllocate(c);
        return true;
    }
    scratch_.assign(dataBytes + uint64_t(lines) * 3, 0);
    uint8_t* data = scratch_.data();
    uint8_t* tags = data + dataBytes;
    uint8_t* dirty = tags + lines;
    uint8_t* valid = dirty + lines;
    uint32_t read = 0;
    VOKAReturn_t const rc = target_->VOKACacheRead(address, lines, data, tags, dirty, valid, &read, sideEffects != 0);
    read = Call::clamp(read, lines);
    c.out.u32(read);
    c.out.raw(data, uint64_t(read) * info.cacheLineSize);
    for (uint32_t i = 0; i < read; ++i) {
        c.out.u8(tags[i]);
        c.out.u8(dirty[i]);
        c.out.u8(valid[i]);
    }
    c.out.u32(rc);
    return true;
}

bool VOKAServer::cacheWrite(Call& c)
{
    VOKALocation_t address{};
    uint32_t lines = 0;
    if (!callRecords().read(c.in, address) || !c.in.u32(&lines))
        return false;
    VOKACacheInfo_t info{};
    VOKAReturn_t const infoRc = target_->VOKAGetCacheInfo(address.spaceId, &info);
    if (infoRc != VOKA_STATUS_OK) {
        cannotGetCacheLineSize(c, infoRc);
        return true;
    }
    uint64_t const dataBytes = uint64_t(info.cacheLineSize) * lines;
    if (dataBytes + uint64_t(lines) * 3 > kMaxDataBytes) {
        cannotAllocate(c);
        return true;
    }
    if (dataBytes + uint64_t(lines) * 3 > c.in.remaining())
        return false;
    uint8_t const* data = c.in.position();
    c.in.skip(static_cast<size_t>(dataBytes));
    scratch_.assign(uint64_t(lines) * 3, 0);
    uint8_t* tags = scratch_.data();
    uint8_t* dirty = tags + lines;
    uint8_t* valid = dirty + lines;
    for (uint32_t i = 0; i < lines; ++i) {
        c.in.u8(&tags[i]);
        c.in.u8(&dirty[i]);
        c.in.u8(&valid[i]);
    }
    uint32_t sideEffects = 0;
    if (!c.in.u32(&sideEffects))
        return false;
    uint32_t written = 0;
    VOKAReturn_t const rc =
        target_->VOKACacheWrite(address, lines, data, tags, dirty, valid, &written, sideEffects != 0);
    c.out.u32(Call::clamp(written, lines));
    c.out.u32(rc);
    return true;
}

bool VOKAServer::getParameters(Call& c)
{
    return replyListCall<VOKAParameterInfo_t>(
        c, [this](uint32_t start, uint32_t n, uint32_t* actual, VOKAParameterInfo_t* out) {
            return target_->VOKAGetParameters(start, n, actual, out);
        });
}

bool VOKAServer::setParameters(Call& c)
{
    uint32_t count = 0;
    // Below 6.0 the values take no bytes, so the body cannot bound the count.
    if (!c.in.u32(&count) || count > kMaxListRecords)
        return false;
    std::vector<VOKAParameterValue_t> values(count);
    for (VOKAParameterValue_t& value : values) {
        value.parameterID = 0;
        if (!callRecords().read(c.in, value))
            return false;
    }
    auto error = std::make_unique<VOKAFactoryErrorMessage_t>();
    error->errorCode = 0;
    error->erroneousParameterId = 0xFFFFFFFF;
    error->errorMessage[0] = '\0';
    error->severity = 0;
    VOKAReturn_t const rc = target_->VOKASetParameters(count, values.data(), error.get());
    c.out.u8(1);
    c.out.u32(rc);
    return true;
}

bool VOKAServer::getParameterInfo(Call& c)
{
    std::string name;
    if (!c.in.sizedText(&name))
        return false;
    VOKAParameterInfo_t info;
    VOKAReturn_t const rc = target_->VOKAGetParameterInfo(name.c_str(), &info);
    callRecords().write(c.out, info);
    c.out.u32(rc);
    return true;
}

bool VOKAServer::getParameterValues(Call& c)
{
    uint32_t count = 0;
    if (!c.in.u32(&count))
        return false;
    std::vector<VOKAParameterValue_t> values(Call::bounded(count), VOKAParameterValue_t(0, VOKA_PARAM_INVALID, 0, ""));
    if (c.version > 0x70001) {
        for (VOKAParameterValue_t& value : values) {
            uint32_t type = 0;
            if (!c.in.u32(&value.parameterID) || !c.in.u32(&type))
                return false;
            value.dataType = static_cast<VOKAParamType_t>(type);
        }
    }
    uint32_t actual = 0;
    VOKAReturn_t const rc =
        target_->VOKAGetParameterValues(static_cast<uint32_t>(values.size()), &actual, values.data());
    replyList(c, rc, actual, values);
    return true;
}

}  // namespace vexal
