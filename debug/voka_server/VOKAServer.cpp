#include "debug/voka_server/VOKAServer.h"

#include "debug/voka_server/VOKAHostInterface.h"
#include "debug/voka_server/VOKAServerCall.h"
#include "debug/voka_server/VOKAServerCallback.h"
#include "debug/voka_server/VOKAServerRelay.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace vexal {

namespace VOKAServer_cpp {

constexpr uint32_t kSequencedFrom = 0x70001;

/// The relays handed out so far; freed at process end, when no broker or
/// target is left to call them.
struct Relays
{
    std::mutex lock;
    std::vector<std::unique_ptr<VOKAServerRelay>> all;
};

Relays& relays()
{
    static Relays instance;
    return instance;
}

VOKAServerRelay* makeRelay(VOKAServer* server)
{
    Relays& pool = relays();
    std::lock_guard<std::mutex> guard(pool.lock);
    pool.all.push_back(std::make_unique<VOKAServerRelay>(server));
    return pool.all.back().get();
}

/// Gives a request's buffer back when it grew above what a server keeps, so
/// that no client can leave a large one behind in each server.
template <typename Buffer>
void releaseIfLarge(Buffer& buffer)
{
    if (buffer.capacity() * sizeof(typename Buffer::value_type) > VOKAServer::kKeptBufferBytes)
        Buffer().swap(buffer);
}

}  // namespace VOKAServer_cpp

using namespace VOKAServer_cpp;

/// What a call needs of its server before its fields are read.
enum class CallNeeds : uint8_t
{
    nothing,
    target,
    broker,
};

struct VOKAServerCallTable
{
    struct Row
    {
        uint32_t number;
        CallNeeds needs;
        VOKAServer::Handler handler;
    };

    static constexpr uint32_t kCount = 172;

    static std::array<Row const*, kCount> const& index();
};

std::array<VOKAServerCallTable::Row const*, VOKAServerCallTable::kCount> const& VOKAServerCallTable::index()
{
    using S = VOKAServer;
    using N = CallNeeds;
    static Row const rows[] = {
        {0, N::target, &S::addRef},
        {1, N::target, &S::release},
        {2, N::target, &S::getFeatures},
        {3, N::target, &S::getError},
        {4, N::target, &S::addCallback},
        {5, N::nothing, &S::removeCallback},
        {6, N::nothing, &S::xfaceBypass},
        {7, N::target, &S::bptGetList},
        {8, N::target, &S::bptSet},
        {9, N::target, &S::bptClear},
        {10, N::target, &S::bptConfigure},
        {11, N::target, &S::execGetModes},
        {12, N::target, &S::execGetResetLevels},
        {13, N::target, &S::execSetMode},
        {14, N::target, &S::execGetMode},
        {15, N::target, &S::execSingleStep},
        {16, N::target, &S::execReset},
        {17, N::target, &S::execContinue},
        {18, N::target, &S::execStop},
        {19, N::target, &S::execGetExceptions},
        {20, N::target, &S::execAssertException},
        {21, N::target, &S::execGetPipeStages},
        {22, N::target, &S::memGetSpaces},
        {23, N::target, &S::memGetBlocks},
        {24, N::target, &S::memWrite},
        {25, N::target, &S::memRead},
        {26, N::target, &S::memGetOverlays},
        {27, N::target, &S::regGetGroups},
        {28, N::target, &S::regGetMap},
        {29, N::target, &S::regGetCompound},
        {30, N::target, &S::regWrite},
        {31, N::target, &S::regRead},
        {32, N::nothing, &S::profileSetup},
        {33, N::nothing, &S::profileControl},
        {34, N::nothing, &S::profileTraceControl},
        {35, N::nothing, &S::profileGetExecution},
        {36, N::nothing, &S::profileGetExecution},
        {37, N::nothing, &S::profileGetTrace},
        {98, N::target, &S::cacheGetInfo},
        {99, N::target, &S::cacheRead},
        {100, N::target, &S::cacheWrite},
        {102, N::target, &S::getParameters},
        {103, N::target, &S::setParameters},
        {104, N::nothing, &S::semiHostingGetInputChannels},
        {105, N::nothing, &S::semiHostingSendInput},
        {106, N::nothing, &S::semiHostingGetInputChannels},
        {107, N::nothing, &S::consoleNotifyInput},
        {108, N::nothing, &S::execToWhile},
        {109, N::nothing, &S::execToWhile},
        {110, N::target, &S::execGetPipeStageFields},
        {111, N::target, &S::execSetApplication},
        {112, N::nothing, &S::execSetApplicationParameters},
        {113, N::target, &S::execGetInstructionCount},
        {114, N::target, &S::execGetCycleCount},
        {115, N::target, &S::getPC},
        {116, N::target, &S::getPC2},
        {117, N::target, &S::virtualToPhysical},
        {118, N::target, &S::physicalToVirtual},
        {119, N::nothing, &S::profileGetRegAccesses},
        {120, N::nothing, &S::profileSetRegAccesses},
        {121, N::nothing, &S::profileGetMemAccesses},
        {122, N::nothing, &S::profileSetMemAccesses},
        {123, N::nothing, &S::profileGetAddrExecutionFrequency},
        {124, N::nothing, &S::profileSetAddrExecutionFrequency},
        {125, N::nothing, &S::getNumberOfInstructions},
        {126, N::nothing, &S::profileInitInstructionResultArray},
        {127, N::nothing, &S::profileGetInstructionExecutionFrequency},
        {128, N::nothing, &S::profileSetInstructionExecutionFrequency},
        {129, N::nothing, &S::getDisassemblerCall},
        {138, N::target, &S::bptRead},
        {139, N::target, &S::execGetLoadedApplications},
        {140, N::target, &S::execLoadApplication},
        {141, N::target, &S::execUnloadApplication},
        {142, N::target, &S::getCommitedPCs},
        {143, N::target, &S::getParameterInfo},
        {144, N::target, &S::getParameterValues},
        {145, N::target, &S::getTargetInfo},
        {146, N::nothing, &S::registerProfileResourceAccess},
        {147, N::nothing, &S::unregisterProfileResourceAccess},
        {148, N::nothing, &S::profileRegisterCallBack},
        {149, N::nothing, &S::profileUnregisterCallBack},
        {152, N::nothing, &S::disasmGetType},
        {153, N::nothing, &S::disasmGetModeCount},
        {154, N::nothing, &S::disasmGetModeNames},
        {155, N::nothing, &S::disasmGetCurrentMode},
        {156, N::nothing, &S::disasmGetSourceReference},
        {157, N::nothing, &S::disasmGetAddressForSource},
        {158, N::nothing, &S::disasmGetDisassembly},
        {159, N::nothing, &S::disasmGetInstructionType},
        {161, N::nothing, &S::shutdownCall},
        {163, N::broker, &S::selectSimulation},
        {164, N::nothing, &S::simulationGetTargetInfos},
        {165, N::nothing, &S::simulationRelease},
        {170, N::nothing, &S::factoryGetParameterInfos},
        {171, N::nothing, &S::factoryInstantiate},
    };
    static std::array<Row const*, kCount> const table = [] {
        std::array<Row const*, kCount> byNumber{};
        for (Row const& row : rows)
            byNumber[row.number] = &row;
        return byNumber;
    }();
    return table;
}

VOKAServer::VOKAServer(IResponseReceiver* replyPath, ICallSender* sender)
    : interfaces_("vexal::VOKAServer", true), replyPath_(replyPath), sender_(sender), relay_(makeRelay(this)),
      command_(kMaxCommandLength)
{
    interfaces_.RegisterInterface(VOKACallbackObj::IFNAME(), 0, static_cast<VOKACallbackObj*>(this));
    interfaces_.RegisterInterface(VOKAProfilingCallbacks::IFNAME(), 0, static_cast<VOKAProfilingCallbacks*>(this));
    interfaces_.RegisterInterface(VOKAErrorCallback::IFNAME(), 0, static_cast<VOKAErrorCallback*>(this));
    interfaces_.RegisterInterface(VOKASimulationCallback::IFNAME(), 0, static_cast<VOKASimulationCallback*>(this));
    reply_.reserve(4096);
}

VOKAServer::~VOKAServer()
{
    relay_->detach();
    std::unique_lock<std::mutex> guard(lock_);
    stopping_ = true;
    inputWake_.notify_all();
    idle_.wait(guard, [this] { return busy_ == 0; });
    if (simulation_ != nullptr)
        simulation_->RemoveCallbackObject(relay_);
    clientCallbacks_.clear();
    errorCallbacks_.clear();
    simulationCallbacks_.clear();
}

Plexon* VOKAServer::ObtainInterface(char const* name, uint32_t minRevision, uint32_t* actualRevision)
{
    return interfaces_.ObtainInterface(name, minRevision, actualRevision);
}

void VOKAServer::connectToTarget(VOKA* target, VOKAWrapperHostInterface* entry)
{
    target_ = target;
    entry_ = entry;
    uint8_t all[VOKA_CB_Last];
    std::memset(all, 1, sizeof all);
    callbackRegistered_ = target->VOKAXfaceAddCallback(static_cast<VOKACallbackObj*>(this), all) == VOKA_STATUS_OK;
    profiling_ = static_cast<VOKAProfiling*>(target->ObtainInterface(VOKAProfiling::IFNAME(), 0, nullptr));
}

void VOKAServer::disconnectFromTarget()
{
    std::lock_guard<std::mutex> guard(lock_);
    if (target_ != nullptr && callbackRegistered_) {
        target_->VOKAXfaceRemoveCallback(static_cast<VOKACallbackObj*>(this));
        callbackRegistered_ = false;
    }
}

void VOKAServer::setBroker(VOKABroker* broker)
{
    broker_ = broker;
    target_ = nullptr;
}

void VOKAServer::handleRequest(Packet const& packet)
{
    IChannel* channel = packet.channel;
    uint32_t const own = channel->getIntAttribute();
    uint32_t const version = own != 0 ? own : version_.load(std::memory_order_acquire);
    reply_.clear();
    Call c{WireReader(packet.data, packet.size, version), WireWriter(reply_, version), channel, 0, version, 0};
    uint32_t kind = 0;
    if (!c.in.u32(&kind))
        return;
    bool sequenced = false;
    uint32_t sequence = 0;
    if (own >= kSequencedFrom && kind == kVOKAKindSequence) {
        if (!c.in.u32(&sequence) || !c.in.u32(&kind))
            return;
        sequenced = true;
    }
    if (!c.in.u32(&c.number))
        return;
    if (sequenced) {
        c.out.u32(kVOKAKindSequence);
        c.out.u32(sequence);
    }
    c.out.u32(0);
    c.out.u32(c.number);
    c.header = reply_.size();
    VOKAServerCallTable::Row const* row =
        c.number < VOKAServerCallTable::kCount ? VOKAServerCallTable::index()[c.number] : nullptr;
    if (row == nullptr)
        c.only(VOKA_STATUS_UnknownCommand);
    else if ((row->needs == CallNeeds::target && target_ == nullptr) ||
             (row->needs == CallNeeds::broker && broker_ == nullptr))
        c.only(VOKA_STATUS_CmdNotSupported);
    else if (!(this->*row->handler)(c))
        c.only(VOKA_STATUS_IllegalArgument);
    if (c.reply)
        replyPath_->sendResponse(Packet{static_cast<uint32_t>(reply_.size()), reply_.data(), channel});
    releaseIfLarge(reply_);
    releaseIfLarge(scratch_);
    releaseIfLarge(regs_);
    if (c.reply && c.releaseLegacy && entry_ != nullptr)
        entry_->releaseLegacy();
}

void VOKAServer::channelClosed(IChannel* channel)
{
    std::lock_guard<std::mutex> guard(lock_);
    removeChannelLocked(channel);
}

void VOKAServer::removeChannelLocked(IChannel* channel)
{
    auto const ofChannel = [channel](auto const& object) { return object->channel() == channel; };
    clientCallbacks_.erase(std::remove_if(clientCallbacks_.begin(), clientCallbacks_.end(), ofChannel),
                           clientCallbacks_.end());
    errorCallbacks_.erase(std::remove_if(errorCallbacks_.begin(), errorCallbacks_.end(), ofChannel),
                          errorCallbacks_.end());
    simulationCallbacks_.erase(std::remove_if(simulationCallbacks_.begin(), simulationCallbacks_.end(), ofChannel),
                               simulationCallbacks_.end());
    inputWake_.notify_all();
}

bool VOKAServer::channelHasClientLocked(IChannel* channel) const
{
    for (auto const& object : clientCallbacks_) {
        if (object->channel() == channel)
            return true;
    }
    return false;
}

uint32_t VOKAServer::appliOpen(char const* sFileName, char const* mode)
{
    std::lock_guard<std::mutex> guard(lock_);
    uint32_t result = 0xFFFFFFFF;
    for (auto const& object : clientCallbacks_)
        result = object->appliOpen(sFileName, mode);
    return result;
}

void VOKAServer::appliInput(uint32_t streamId, uint32_t count, uint32_t* actualCount, char* buffer)
{
    if (streamId == 0) {
        readConsoleInput(count, actualCount, buffer);
        return;
    }
    std::lock_guard<std::mutex> guard(lock_);
    for (auto const& object : clientCallbacks_)
        object->appliInput(streamId, count, actualCount, buffer);
}

void VOKAServer::readConsoleInput(uint32_t count, uint32_t* actualCount, char* buffer)
{
    std::unique_lock<std::mutex> guard(lock_);
    VOKAServerCallback* taker = nullptr;
    for (auto const& object : clientCallbacks_) {
        if (object->enabled(VOKA_CB_AppliInput)) {
            taker = object.get();
            break;
        }
    }
    if (taker != nullptr && !stopping_) {
        IChannel* const channel = taker->channel();
        consoleInputAvailable_ = false;
        taker->appliInput(0, count, actualCount, buffer);
        ++busy_;
        // The notice of input comes without the lock (the receiver thread
        // must not wait behind a notification), so the wait looks again now
        // and then rather than rely on the wake-up alone.
        while (!consoleInputAvailable_ && !stopping_ && channelHasClientLocked(channel))
            inputWake_.wait_for(guard, std::chrono::milliseconds(50));
        --busy_;
        idle_.notify_all();
        if (stopping_) {
            *actualCount = 0;
            return;
        }
        if (channelHasClientLocked(channel)) {
            for (auto const& object : clientCallbacks_) {
                if (object.get() == taker) {
                    taker->appliInput(0, count, actualCount, buffer);
                    return;
                }
            }
            for (auto const& object : clientCallbacks_) {
                if (object->channel() == channel) {
                    object->appliInput(0, count, actualCount, buffer);
                    return;
                }
            }
        }
    }
    if (stopping_) {
        *actualCount = 0;
        return;
    }
    guard.unlock();
    if (entry_ != nullptr)
        entry_->readInput(0, count, actualCount, buffer);
    else
        *actualCount = 0;
}

void VOKAServer::appliOutput(uint32_t streamId, uint32_t count, uint32_t* actualCount, char const* buffer)
{
    {
        std::lock_guard<std::mutex> guard(lock_);
        bool taken = false;
        for (auto const& object : clientCallbacks_) {
            if (object->enabled(VOKA_CB_AppliOutput)) {
                object->appliOutput(streamId, count, actualCount, buffer);
                taken = true;
            }
        }
        if (taken)
            return;
        std::string const text(buffer, count);
        for (auto const& object : clientCallbacks_) {
            if (object->enabled(VOKA_CB_String)) {
                object->doString(text.c_str());
                taken = true;
            }
        }
        if (taken) {
            *actualCount = count;
            return;
        }
    }
    // Every byte goes out, zero bytes included; the count says how many did.
    size_t const written = std::fwrite(buffer, 1, count, stdout);
    std::fflush(stdout);
    *actualCount = static_cast<uint32_t>(written);
}

uint32_t VOKAServer::appliClose(uint32_t streamID)
{
    std::lock_guard<std::mutex> guard(lock_);
    uint32_t result = 0xFFFFFFFF;
    for (auto const& object : clientCallbacks_)
        result = object->appliClose(streamID);
    return result;
}

void VOKAServer::doString(char const* stringArg)
{
    std::lock_guard<std::mutex> guard(lock_);
    for (auto const& object : clientCallbacks_)
        object->doString(stringArg);
}

void VOKAServer::modeChange(uint32_t newMode, uint32_t bptNumber)
{
    std::lock_guard<std::mutex> guard(lock_);
    for (auto const& object : clientCallbacks_)
        object->modeChange(newMode, bptNumber);
}

void VOKAServer::reset(uint32_t resetLevel)
{
    std::lock_guard<std::mutex> guard(lock_);
    for (auto const& object : clientCallbacks_)
        object->reset(resetLevel);
}

void VOKAServer::cycleTick()
{
    std::lock_guard<std::mutex> guard(lock_);
    for (auto const& object : clientCallbacks_)
        object->cycleTick();
}

void VOKAServer::killInterface()
{
    std::lock_guard<std::mutex> guard(lock_);
    callbackRegistered_ = false;
    std::vector<IChannel*> notified;
    for (auto const& object : clientCallbacks_) {
        object->killInterface();
        notified.push_back(object->channel());
    }
    for (IChannel* channel : notified)
        removeChannelLocked(channel);
}

uint32_t VOKAServer::bypass(uint32_t commandLength, char const* command, uint32_t maxResponseLength, char* response)
{
    std::lock_guard<std::mutex> guard(lock_);
    uint32_t result = 0;
    for (auto const& object : clientCallbacks_)
        result = object->bypass(commandLength, command, maxResponseLength, response);
    return result;
}

uint32_t VOKAServer::lookupSymbol(uint32_t symbolLength, char const* symbol, uint32_t maxResponseLength, char* response)
{
    std::lock_guard<std::mutex> guard(lock_);
    uint32_t result = 0;
    for (auto const& object : clientCallbacks_)
        result = object->lookupSymbol(symbolLength, symbol, maxResponseLength, response);
    return result;
}

void VOKAServer::refresh(uint32_t refreshReason)
{
    std::lock_guard<std::mutex> guard(lock_);
    for (auto const& object : clientCallbacks_)
        object->refresh(refreshReason);
}

VOKADisassembler* VOKAServer::getDisassembler()
{
    return target_ != nullptr ? target_->VOKAGetDisassembler() : nullptr;
}

void VOKAServer::profileResourceAccess(char const* name, uint32_t value)
{
    std::lock_guard<std::mutex> guard(lock_);
    for (auto const& object : clientCallbacks_)
        object->profileResourceAccess(name, value);
}

void VOKAServer::profileRegisterHazard(VOKAProfileHazardEntry_t const& entry)
{
    std::lock_guard<std::mutex> guard(lock_);
    for (auto const& object : clientCallbacks_)
        object->profileRegisterHazard(entry);
}

void VOKAServer::Error(uint32_t severity, uint32_t errorCode, uint32_t erroneousParameterId, char const* message)
{
    std::lock_guard<std::mutex> guard(lock_);
    for (auto const& object : errorCallbacks_)
        object->Error(severity, errorCode, erroneousParameterId, message);
}

void VOKAServer::simMessage(char const* text)
{
    std::lock_guard<std::mutex> guard(lock_);
    for (auto const& object : simulationCallbacks_)
        object->simMessage(text);
}

void VOKAServer::simShutdown()
{
    std::lock_guard<std::mutex> guard(lock_);
    if (target_ != nullptr && callbackRegistered_) {
        target_->VOKAXfaceRemoveCallback(static_cast<VOKACallbackObj*>(this));
        callbackRegistered_ = false;
    }
    for (auto const& object : simulationCallbacks_)
        object->simShutdown();
}

void VOKAServer::simKilled()
{
    std::lock_guard<std::mutex> guard(lock_);
    for (auto const& object : simulationCallbacks_)
        object->simKilled();
}

}  // namespace vexal
