#include "debug/voka_server/VOKAServerCallback.h"

#include <algorithm>
#include <cstring>

namespace vexal {

namespace VOKAServerCallback_cpp {

constexpr size_t kPrefixRoom = 8;
constexpr uint32_t kCallError = 166;
constexpr uint32_t kCallSimMessage = 167;
constexpr uint32_t kCallSimShutdown = 168;
constexpr uint32_t kCallSimKilled = 169;
constexpr uint32_t kCallProfileResourceAccess = 150;
constexpr uint32_t kCallProfileRegisterHazard = 151;

}  // namespace VOKAServerCallback_cpp

using namespace VOKAServerCallback_cpp;

uint32_t ForwarderLink::version() const
{
    uint32_t const own = channel_->getIntAttribute();
    return own != 0 ? own : serverVersion_->load(std::memory_order_acquire);
}

WireWriter ForwarderLink::begin(uint32_t kind, uint32_t number)
{
    body_.assign(kPrefixRoom, 0);
    WireWriter out(body_, version());
    out.u32(kind);
    out.u32(number);
    return out;
}

WireReader ForwarderLink::finish(bool wait)
{
    Packet const packet{static_cast<uint32_t>(body_.size() - kPrefixRoom), body_.data() + kPrefixRoom, channel_};
    uint32_t const version = this->version();
    if (!wait) {
        sender_->send(packet, channel_);
        WireReader none(nullptr, 0, version);
        none.skip(1);
        return none;
    }
    answer_ = sender_->call(packet, channel_);
    WireReader in(answer_.data(), answer_.size(), version);
    if (answer_.empty()) {
        in.skip(1);
        return in;
    }
    uint32_t kind = 0;
    uint32_t number = 0;
    if (channel_->getIntAttribute() > kVOKASequencedAbove && answer_.size() >= 4 && answer_[0] == kVOKAKindSequence &&
        answer_[1] == 0 && answer_[2] == 0 && answer_[3] == 0)
        in.skip(8);
    in.u32(&kind);
    in.u32(&number);
    return in;
}

VOKAServerCallback::VOKAServerCallback(ForwarderLink const& link, uint8_t const* enable)
    : link_(link), createdAt_(link_.version())
{
    std::memcpy(enable_, enable, sizeof enable_);
    if (createdAt_ <= 0x70000)
        enable_[VOKA_CB_AppliInput] = 0;
}

Plexon* VOKAServerCallback::ObtainInterface(char const* /*name*/, uint32_t /*minRevision*/,
                                            uint32_t* /*actualRevision*/)
{
    return nullptr;
}

void VOKAServerCallback::acceptInput(std::string const& name)
{
    enable_[VOKA_CB_AppliInput] = 1;
    name_ = name;
}

uint32_t VOKAServerCallback::appliOpen(char const* sFileName, char const* mode)
{
    if (!enabled(VOKA_CB_AppliOpen))
        return 0;
    WireWriter out = link_.begin(kVOKAKindCallback, VOKA_CB_AppliOpen);
    out.sizedText(sFileName != nullptr ? sFileName : "");
    out.sizedText(mode != nullptr ? mode : "");
    WireReader in = link_.finish(true);
    uint32_t result = 0;
    return in.u32(&result) ? result : 0;
}

void VOKAServerCallback::appliInput(uint32_t streamId, uint32_t count, uint32_t* actualCount, char* buffer)
{
    if (!enabled(VOKA_CB_AppliInput))
        return;
    WireWriter out = link_.begin(kVOKAKindCallback, VOKA_CB_AppliInput);
    out.u32(streamId);
    out.u32(count);
    WireReader in = link_.finish(true);
    uint32_t n = 0;
    if (!in.u32(&n))
        return;
    if (n == 0 || n == 0xFFFFFFFF) {
        *actualCount = n;
        return;
    }
    // The target's buffer holds count bytes: never more, whatever the client says.
    uint32_t const kept = static_cast<uint32_t>(std::min<size_t>({n, count, in.remaining()}));
    in.raw(buffer, kept);
    *actualCount = kept;
}

void VOKAServerCallback::appliOutput(uint32_t streamId, uint32_t count, uint32_t* actualCount, char const* buffer)
{
    *actualCount = 0;
    if (!enabled(VOKA_CB_AppliOutput))
        return;
    WireWriter out = link_.begin(kVOKAKindCallback, VOKA_CB_AppliOutput);
    out.u32(streamId);
    out.u32(count);
    out.raw(buffer, count);
    WireReader in = link_.finish(true);
    uint32_t written = 0;
    if (in.u32(&written))
        *actualCount = written;
}

uint32_t VOKAServerCallback::appliClose(uint32_t streamID)
{
    if (!enabled(VOKA_CB_AppliClose))
        return 0;
    WireWriter out = link_.begin(kVOKAKindCallback, VOKA_CB_AppliClose);
    out.u32(streamID);
    WireReader in = link_.finish(true);
    uint32_t result = 0;
    return in.u32(&result) ? result : 0;
}

void VOKAServerCallback::doString(char const* stringArg)
{
    if (!enabled(VOKA_CB_String))
        return;
    WireWriter out = link_.begin(kVOKAKindCallback, VOKA_CB_String);
    out.zText(stringArg != nullptr ? stringArg : "");
    link_.finish(false);
}

void VOKAServerCallback::modeChange(uint32_t newMode, uint32_t bptNumber)
{
    if (!enabled(VOKA_CB_ModeChange))
        return;
    WireWriter out = link_.begin(kVOKAKindCallback, VOKA_CB_ModeChange);
    out.u32(newMode);
    out.u32(bptNumber);
    link_.finish(false);
}

void VOKAServerCallback::reset(uint32_t resetLevel)
{
    if (!enabled(VOKA_CB_Reset))
        return;
    WireWriter out = link_.begin(kVOKAKindCallback, VOKA_CB_Reset);
    out.u32(resetLevel);
    link_.finish(false);
}

void VOKAServerCallback::cycleTick()
{
    if (!enabled(VOKA_CB_CycleTick))
        return;
    link_.begin(kVOKAKindCallback, VOKA_CB_CycleTick);
    link_.finish(false);
}

void VOKAServerCallback::killInterface()
{
    link_.begin(kVOKAKindCallback, VOKA_CB_KillInterface);
    link_.finish(false);
    link_.channel()->disconnect();
}

uint32_t VOKAServerCallback::bypass(uint32_t commandLength, char const* command, uint32_t maxResponseLength,
                                    char* response)
{
    if (link_.version() <= 0x20000 || !enabled(VOKA_CB_Bypass))
        return 0;
    WireWriter out = link_.begin(kVOKAKindCallback, VOKA_CB_Bypass);
    out.u32(commandLength);
    out.raw(command, commandLength);
    out.u32(maxResponseLength);
    WireReader in = link_.finish(true);
    if (maxResponseLength != 0)
        in.text(response, maxResponseLength, maxResponseLength);
    return 0;
}

uint32_t VOKAServerCallback::lookupSymbol(uint32_t symbolLength, char const* symbol, uint32_t maxResponseLength,
                                          char* response)
{
    if (link_.version() <= 0x20000 || !enabled(VOKA_CB_LookupSymbol))
        return 0;
    WireWriter out = link_.begin(kVOKAKindCallback, VOKA_CB_LookupSymbol);
    out.u32(symbolLength);
    out.limitedText(symbol, symbolLength);
    out.u32(maxResponseLength);
    WireReader in = link_.finish(true);
    uint32_t result = 0;
    if (maxResponseLength == 0 || !in.text(response, maxResponseLength, maxResponseLength) || !in.u32(&result))
        return 0;
    return result;
}

void VOKAServerCallback::refresh(uint32_t refreshReason)
{
    if (link_.version() < 0x70000) {
        modeChange(0, 0);
        return;
    }
    if (!enabled(VOKA_CB_Refresh))
        return;
    WireWriter out = link_.begin(kVOKAKindCallback, VOKA_CB_Refresh);
    out.u32(refreshReason);
    link_.finish(false);
}

void VOKAServerCallback::profileResourceAccess(char const* name, uint32_t value)
{
    if (link_.version() < 0x70000)
        return;
    WireWriter out = link_.begin(kVOKAKindCall, kCallProfileResourceAccess);
    out.sizedText(name != nullptr ? name : "");
    if (out.version() >= 0x60000)
        out.u32(value);
    link_.finish(false);
}

void VOKAServerCallback::profileRegisterHazard(VOKAProfileHazardEntry_t const& entry)
{
    if (link_.version() < 0x70000)
        return;
    WireWriter out = link_.begin(kVOKAKindCall, kCallProfileRegisterHazard);
    out.u32(entry.kind);
    out.raw(entry.first, sizeof entry.first);
    out.raw(entry.second, sizeof entry.second);
    out.u32(0);
    out.u64(entry.cycles);
    link_.finish(false);
}

Plexon* VOKAServerErrorCallback::ObtainInterface(char const* /*name*/, uint32_t /*minRevision*/,
                                                 uint32_t* /*actualRevision*/)
{
    return nullptr;
}

void VOKAServerErrorCallback::Error(uint32_t severity, uint32_t errorCode, uint32_t erroneousParameterId,
                                    char const* message)
{
    WireWriter out = link_.begin(kVOKAKindCallback, kCallError);
    out.word(handle_);
    if (out.version() >= 0x60000) {
        out.u32(severity);
        out.u32(errorCode);
    }
    out.u32(erroneousParameterId);
    out.sizedText(message != nullptr ? message : "");
    link_.finish(false);
}

VOKAServerSimulationCallback::VOKAServerSimulationCallback(ForwarderLink const& link, uint64_t handle,
                                                           uint8_t const* flags)
    : link_(link), handle_(handle), flags_{flags[0] != 0, flags[1] != 0, flags[2] != 0}
{
}

Plexon* VOKAServerSimulationCallback::ObtainInterface(char const* /*name*/, uint32_t /*minRevision*/,
                                                      uint32_t* /*actualRevision*/)
{
    return nullptr;
}

void VOKAServerSimulationCallback::simMessage(char const* text)
{
    if (!flags_[0])
        return;
    WireWriter out = link_.begin(kVOKAKindCallback, kCallSimMessage);
    out.word(handle_);
    out.sizedText(text != nullptr ? text : "");
    link_.finish(false);
}

void VOKAServerSimulationCallback::simShutdown()
{
    if (!flags_[1])
        return;
    WireWriter out = link_.begin(kVOKAKindCallback, kCallSimShutdown);
    out.word(handle_);
    link_.finish(false);
}

void VOKAServerSimulationCallback::simKilled()
{
    if (!flags_[2])
        return;
    WireWriter out = link_.begin(kVOKAKindCallback, kCallSimKilled);
    out.word(handle_);
    link_.finish(false);
}

Plexon* VOKAServerDisassemblerCB::ObtainInterface(char const* /*name*/, uint32_t /*minRevision*/,
                                                  uint32_t* /*actualRevision*/)
{
    return nullptr;
}

void VOKAServerDisassemblerCB::ReceiveModeName(uint32_t mode, char const* modename)
{
    ++received;
    modes.push_back(mode);
    modeNames.emplace_back(modename != nullptr ? modename : "");
}

void VOKAServerDisassemblerCB::ReceiveSourceReference(VOKALocation_t const& addr, char const* sourceFile,
                                                      uint32_t sourceLine)
{
    ++received;
    address = addr;
    this->sourceFile = sourceFile != nullptr ? sourceFile : "";
    this->sourceLine = sourceLine;
}

void VOKAServerDisassemblerCB::ReceiveDisassembly(VOKALocation_t const& addr, char const* opcodes,
                                                  char const* disassembly)
{
    ++received;
    lines.push_back(Line{addr, opcodes != nullptr ? opcodes : "", disassembly != nullptr ? disassembly : ""});
}

}  // namespace vexal
