#include "debug/voka_server/VOKACallChannel.h"

#include "Framework/zg/support/VLMEnvironmentVariables.h"
#include "debug/voka_server/MessageBuffer.h"
#include "debug/voka_server/Messages.h"
#include "debug/voka_server/VOKACommLog.h"
#include "debug/voka_server/VOKAMarshaller.h"

#include <atomic>
#include <cerrno>

namespace vexal {

namespace {

std::atomic<bool> callDebug{false};

bool sequenced(IChannel* channel)
{
    return channel != nullptr && channel->getIntAttribute() > kVOKASequencedAbove;
}

/// The i-th word of the packet, 0 past its end (debug lines only).
uint32_t wordAt(Packet const& packet, uint32_t i)
{
    return packet.size >= 4 * (size_t(i) + 1) ? readLE32(packet.data + 4 * size_t(i)) : 0;
}

char const* nameOf(VOKAMarshaller const* marshaller, Packet const& packet)
{
    if (marshaller == nullptr)
        return "";
    uint32_t const words[4] = {wordAt(packet, 0), wordAt(packet, 1), wordAt(packet, 2), wordAt(packet, 3)};
    return marshaller->messageName(words);
}

}  // namespace

bool vokaCallDebug()
{
    return callDebug.load(std::memory_order_relaxed);
}

VOKACallSender::VOKACallSender(int timeoutMs, VOKAMarshaller const* marshaller)
    : timeoutMs_(timeoutMs), marshaller_(marshaller)
{
}

VOKACallSender::~VOKACallSender()
{
    std::lock_guard<std::mutex> guard(callLock_);
    VOKAAnswer().swap(answer_);
}

Packet VOKACallSender::prefixed(Packet const& packet, IChannel* channel) const
{
    if (!sequenced(channel))
        return packet;
    writeLE32(packet.data - 8, kVOKAKindSequence);
    writeLE32(packet.data - 4, sequence_);
    return Packet{packet.size + 8, packet.data - 8, packet.channel};
}

VOKAAnswer VOKACallSender::call(Packet const& packet, IChannel* channel)
{
    std::lock_guard<std::mutex> callGuard(callLock_);
    std::unique_lock<std::mutex> state(stateLock_);
    Packet const out = prefixed(packet, channel);
    if (vokaCallDebug())
        vokaPlainPrint(msg::kSendingCall, wordAt(out, 0), wordAt(out, 1), wordAt(out, 2), wordAt(out, 3),
                       nameOf(marshaller_, out));
    {
        std::lock_guard<std::mutex> answerGuard(answerLock_);
        answer_.clear();
    }
    awaiting_ = true;
    // A failed send is not told apart here: the call then ends by time-out.
    if (channel != nullptr)
        channel->send(out.data, out.size);
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs_);
    bool const arrived = timeoutMs_ > 0 && answered_.wait_until(state, deadline, [this] { return !awaiting_; });
    VOKAAnswer result;
    if (arrived) {
        std::lock_guard<std::mutex> answerGuard(answerLock_);
        result.swap(answer_);
    } else {
        awaiting_ = false;
        vokaCommLog(CommLine::error, "%s", msg::kCondTimeout);
    }
    ++sequence_;
    return result;
}

bool VOKACallSender::send(Packet const& packet, IChannel* channel)
{
    std::lock_guard<std::mutex> callGuard(callLock_);
    Packet out;
    {
        std::lock_guard<std::mutex> state(stateLock_);
        out = prefixed(packet, channel);
    }
    return channel != nullptr && channel->send(out.data, out.size);
}

void VOKACallSender::onResponse(Packet const& packet, IChannel* channel)
{
    std::lock_guard<std::mutex> state(stateLock_);
    if (!awaiting_) {
        vokaPlainPrint("%s", msg::kUnexpectedResponse);
        return;
    }
    if (sequenced(channel) && packet.size >= 8 && readLE32(packet.data) == kVOKAKindSequence) {
        uint32_t const number = readLE32(packet.data + 4);
        if (vokaCallDebug())
            vokaPlainPrint(msg::kResponseDebug, wordAt(packet, 0), wordAt(packet, 1), wordAt(packet, 2),
                           wordAt(packet, 3), nameOf(marshaller_, packet), wordAt(packet, 4), sequence_);
        if (number != sequence_) {
            vokaCommLog(CommLine::detail, msg::kOutOfSequence, static_cast<int>(number), static_cast<int>(sequence_));
            return;
        }
    }
    VOKAAnswer copy(packet.data, packet.data + packet.size);
    {
        std::lock_guard<std::mutex> answerGuard(answerLock_);
        answer_.swap(copy);
    }
    awaiting_ = false;
    answered_.notify_all();
}

void VOKACallSender::interrupt()
{
    std::lock_guard<std::mutex> state(stateLock_);
    answered_.notify_all();
}

uint32_t VOKACallSender::sequenceNumber() const
{
    std::lock_guard<std::mutex> state(stateLock_);
    return sequence_;
}

VOKAConnectionCB::VOKAConnectionCB(ICallSender* sender, IRequestServer* requestReceiver,
                                   VOKAMarshaller const* /*marshaller*/)
    : sender_(sender), requestReceiver_(requestReceiver)
{
    if (VLMEnvironmentVariables::is_env_present("VOKA_CALL_DEBUG"))
        callDebug = true;
}

void VOKAConnectionCB::handlePacket(Packet const& packet, IChannel* channel)
{
    // A packet too short for its kind words is dropped like one of no kind.
    uint32_t kind = UINT32_MAX;
    if (packet.size >= 4)
        kind = readLE32(packet.data);
    if (kind == kVOKAKindSequence && sequenced(channel))
        kind = packet.size >= 12 ? readLE32(packet.data + 8) : UINT32_MAX;
    switch (kind) {
    case kVOKAKindCall:
        if (serverSide_)
            requestReceiver_->handleRequest(packet);
        else
            sender_->onResponse(packet, channel);
        return;
    case kVOKAKindCallback:
        if (serverSide_)
            vokaPlainPrint("%s", msg::kMalformedCallback);
        else
            requestReceiver_->handleRequest(packet);
        return;
    case kVOKAKindAnswer:
        sender_->onResponse(packet, channel);
        return;
    default:
        if (vokaCallDebug())
            vokaPlainPrint("%s", msg::kMalformedPacket);
        return;
    }
}

void VOKAConnectionCB::channelClosed(IChannel* channel)
{
    requestReceiver_->channelClosed(channel);
}

void VOKACallReceiver::handleRequest(Packet const& packet)
{
    auto* server = static_cast<IRequestServer*>(packet.channel->getUserData());
    if (server != nullptr)
        server->handleRequest(packet);
}

void VOKACallReceiver::channelClosed(IChannel* channel)
{
    auto* server = static_cast<IRequestServer*>(channel->getUserData());
    if (server != nullptr)
        server->channelClosed(channel);
}

void VOKACallReceiver::sendResponse(Packet const& packet)
{
    packet.channel->send(packet.data, packet.size);
}

void VOKAFrontEndCallReceiver::handleRequest(Packet const& packet)
{
    if (hook_ != nullptr)
        hook_->handleRequest(packet, &receiver_);
    else
        receiver_.handleRequest(packet);
}

void VOKAFrontEndCallReceiver::channelClosed(IChannel* channel)
{
    receiver_.channelClosed(channel);
}

}  // namespace vexal
