#include "debug/voka_server/IPCReceiver.h"

#include "Framework/zg/support/OSSync.h"
#include "debug/voka_server/ChannelInfo.h"
#include "debug/voka_server/MessageBuffer.h"
#include "debug/voka_server/Messages.h"
#include "debug/voka_server/TCPIPConnection.h"
#include "debug/voka_server/VOKACommLog.h"

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <shared_mutex>
#include <system_error>

namespace vexal {

namespace {

constexpr uint32_t kWelcome = 123456;
constexpr uint32_t kRefused = 123457;
/// Connections taken per pass, so that a burst of newcomers cannot starve
/// the channels.
constexpr int kAcceptsPerPass = 64;

bool sendIdFrame(TCPIPConnection& connection, uint32_t word)
{
    uint8_t frame[8];
    writeLE32(frame, word);
    writeLE32(frame + 4, connection.channelId());
    return connection.sendMessage(frame, sizeof frame);
}

}  // namespace

IPCReceiver::IPCReceiver() : scratch_(new uint8_t[kReceiveChunk]) {}

IPCReceiver::~IPCReceiver()
{
    try {
        stop();
    } catch (std::system_error const&) {
        // Destroyed on its own thread (a caller's fault: a receiver is
        // destroyed only after stop has joined it): it cannot be joined.
        thread_.detach();
    }
    if (poller_ != nullptr)
        os_socket_poller_destroy(poller_);
}

bool IPCReceiver::initialize(TCPIPConnection* listener)
{
    listener_.reset(listener);
    if (poller_ == nullptr && os_socket_poller_create(&poller_) != os_socket_ok) {
        vokaCommLog(CommLine::error, msg::kInitFailed);
        return false;
    }
    reserve_.take();
    return true;
}

void IPCReceiver::start()
{
    shutdown_ = false;
    thread_ = std::thread([this] { run(); });
    threadId_ = thread_.get_id();
    os_thread_t const handle = thread_.native_handle();
    os_set_thread_name(&handle, "VLM VOKA Server");
}

bool IPCReceiver::stop()
{
    shutdown_ = true;
    wake();
    if (thread_.joinable()) {
        if (isReceiverThread())
            throw std::system_error(std::make_error_code(std::errc::resource_deadlock_would_occur));
        thread_.join();
    }
    listener_.reset();
    std::set<ChannelInfo*> channels;
    {
        std::lock_guard<ChannelLock> guard(channelLock_);
        channels.swap(channels_);
    }
    for (ChannelInfo* channel : channels) {
        channel->disconnect();
        delete channel;
    }
    return true;
}

void IPCReceiver::setAccepting(bool accepting)
{
    accepting_ = accepting;
    wake();
}

void IPCReceiver::wake()
{
    if (poller_ != nullptr)
        os_socket_poller_wake(poller_);
}

int IPCReceiver::port() const
{
    return listener_ ? listener_->port() : 0;
}

size_t IPCReceiver::channelCount()
{
    std::shared_lock<ChannelLock> guard(channelLock_);
    return channels_.size();
}

bool IPCReceiver::send(uint8_t const* data, uint32_t size, IChannel* channel)
{
    std::shared_lock<ChannelLock> guard(channelLock_);
    vokaCommLog(CommLine::trace, msg::kSendingData, static_cast<int>(size),
                channel != nullptr ? static_cast<int>(channel->getChannelId()) : 0);
    if (channel != nullptr) {
        auto found = channels_.find(static_cast<ChannelInfo*>(channel));
        if (found == channels_.end() || (*found)->isClosed())
            return false;
        TCPIPConnection& connection = (*found)->connection();
        bool const sent = connection.sendMessage(data, size);
        // Bytes left over are sent by the thread once it watches for room.
        if ((!sent || connection.hasPendingSend()) && !isReceiverThread())
            wake();
        return sent;
    }
    for (ChannelInfo* each : channels_) {
        if (each->isClosed() || each->getUserData() == nullptr)
            continue;
        TCPIPConnection& connection = each->connection();
        bool const sent = connection.sendMessage(data, size);
        if ((!sent || connection.hasPendingSend()) && !isReceiverThread())
            wake();
    }
    return true;
}

void IPCReceiver::run()
{
    try {
        loop();
    } catch (std::exception const&) {
        // The thread ends; stop still joins it and frees the channels.
        vokaPlainPrint("%s", msg::kTcpCrash);
    }
}

void IPCReceiver::loop()
{
    while (!shutdown_) {
        Clock::time_point const now = Clock::now();
        Clock::time_point deadline = Clock::time_point::max();
        auto const stall = std::chrono::milliseconds(stallTimeoutMs_);

        os_socket_poller_clear(poller_);
        size_t listenerIndex = SIZE_MAX;
        if (listener_ && accepting_) {
            if (acceptPause_.over(now))
                acceptPause_.resume();
            if (!acceptPause_.resting())
                listenerIndex = os_socket_poller_add_interest(poller_, listener_->handle(), os_socket_ready_read);
            else
                deadline = acceptPause_.resumeAt();
        }
        watches_.clear();
        for (ChannelInfo* channel : channels_) {
            TCPIPConnection& connection = channel->connection();
            if (channel->isClosed() || connection.overflowed() || connection.sendFailed()) {
                deadline = now;
                continue;
            }
            unsigned interest = 0;
            if (connection.pendingSendBytes() <= TCPIPConnection::kReadPauseBytes) {
                interest |= os_socket_ready_read;
                // Requests received but not taken yet need no readiness.
                if (connection.hasUnread())
                    deadline = now;
            }
            if (connection.hasPendingSend()) {
                interest |= os_socket_ready_write;
                deadline = std::min(deadline, connection.lastSendProgress() + stall);
            }
            if (connection.inFrame())
                deadline = std::min(deadline, connection.frameStart() + stall);
            watches_.push_back({channel, os_socket_poller_add_interest(poller_, connection.handle(), interest)});
        }

        long long timeoutUs = -1;
        if (deadline != Clock::time_point::max())
            timeoutUs = std::max<long long>(
                0, std::chrono::duration_cast<std::chrono::microseconds>(deadline - now).count() + 1000);
        vokaCommLog(CommLine::trace, msg::kBeforeSelect);
        bool woken = false;
        os_socket_status const waited = os_socket_poller_wait_us(poller_, timeoutUs, &woken);
        if (shutdown_) {
            vokaCommLog(CommLine::trace, msg::kShutdownDetected);
            return;
        }
        if (waited != os_socket_ok && waited != os_socket_timed_out && waited != os_socket_interrupted) {
            vokaCommLog(CommLine::trace, msg::kSelectFailed);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        vokaCommLog(CommLine::trace, msg::kAfterSelect);

        Clock::time_point const after = Clock::now();
        Clock::time_point const sliceEnd = after + kServeSlice;
        if (listenerIndex != SIZE_MAX && os_socket_poller_ready(poller_, listenerIndex) != 0) {
            vokaCommLog(CommLine::trace, msg::kSignalOnListener);
            acceptConnections(after);
        }
        {
            std::shared_lock<ChannelLock> guard(channelLock_);
            busy_.clear();
            for (Watch const& watch : watches_)
                if (serveChannel(watch.channel, os_socket_poller_ready(poller_, watch.index), after, sliceEnd))
                    busy_.push_back(watch.channel);
            for (int round = 1; round < kRoundsPerWait && !busy_.empty() && !shutdown_ && Clock::now() < sliceEnd;
                 ++round) {
                stillBusy_.clear();
                for (ChannelInfo* channel : busy_)
                    if (serveChannel(channel, os_socket_ready_read, after, sliceEnd))
                        stillBusy_.push_back(channel);
                busy_.swap(stillBusy_);
            }
        }
        // Channels closed from elsewhere or overflowed since the list was made.
        for (ChannelInfo* channel : channels_) {
            TCPIPConnection& connection = channel->connection();
            if ((channel->isClosed() || connection.overflowed() || connection.sendFailed()) &&
                std::find(removals_.begin(), removals_.end(), channel) == removals_.end()) {
                if (connection.overflowed())
                    vokaCommLog(CommLine::detail, msg::kSendQueueFull, static_cast<int>(channel->getChannelId()),
                                static_cast<unsigned>(TCPIPConnection::kMaxQueuedBytes));
                removals_.push_back(channel);
            }
        }
        removeChannels();
    }
}

void IPCReceiver::acceptConnections(Clock::time_point now)
{
    for (int i = 0; i < kAcceptsPerPass; ++i) {
        os_socket_status status = os_socket_ok;
        TCPIPConnection* accepted = listener_->accept(&status);
        if (accepted == nullptr) {
            if (status == os_socket_aborted)
                continue;
            if (status == os_socket_would_block)
                return;
            // No handle for the newcomer (or another failure that leaves it
            // queued): said once for the series, the newcomers waiting are
            // refused, and the listener rests rather than waking the thread
            // again at once.
            int const error = errno;
            if (acceptPause_.failed(now))
                vokaCommLogErrno(CommLine::error, error, msg::kAcceptFailed);
            reserve_.refuseWaiting(kAcceptsPerPass, [this] {
                os_socket_status refusal = os_socket_ok;
                TCPIPConnection* const newcomer = listener_->accept(&refusal);
                if (newcomer != nullptr) {
                    refuse(newcomer);
                    return zg::HandleReserve::Taken::refused;
                }
                return refusal == os_socket_aborted ? zg::HandleReserve::Taken::gone : zg::HandleReserve::Taken::none;
            });
            return;
        }
        acceptPause_.settled();
        reserve_.take();
        if (channels_.size() + 1 < kMaxChannels + 1) {
            auto* channel = new ChannelInfo(accepted, this);
            if (!sendIdFrame(*accepted, kWelcome)) {
                delete channel;
                continue;
            }
            {
                std::lock_guard<ChannelLock> guard(channelLock_);
                channels_.insert(channel);
            }
            vokaCommLog(CommLine::trace, msg::kNewClient, static_cast<int>(accepted->channelId()));
            if (connectionCB_ != nullptr)
                connectionCB_->onConnect(channel);
        } else {
            refuse(accepted);
        }
    }
}

void IPCReceiver::refuse(TCPIPConnection* accepted)
{
    vokaCommLog(CommLine::trace, msg::kRefusingClient, static_cast<int>(accepted->channelId()));
    sendIdFrame(*accepted, kRefused);
    delete accepted;
}

bool IPCReceiver::serveChannel(ChannelInfo* channel, unsigned ready, Clock::time_point now, Clock::time_point sliceEnd)
{
    TCPIPConnection& connection = channel->connection();
    int const id = static_cast<int>(connection.channelId());
    auto const stall = std::chrono::milliseconds(stallTimeoutMs_);
    if (channel->isClosed())
        return false;
    if ((ready & os_socket_ready_error) != 0)
        vokaCommLog(CommLine::detail, msg::kExceptionOnSocket, id);
    if (connection.hasPendingSend() && (ready & (os_socket_ready_write | os_socket_ready_error)) != 0) {
        if (connection.flush() != TCPIPConnection::Step::ok) {
            vokaCommLog(CommLine::trace, msg::kClientDisconnected, id);
            removals_.push_back(channel);
            return false;
        }
    }
    bool full = false;
    if (((ready & (os_socket_ready_read | os_socket_ready_closed | os_socket_ready_error)) != 0 ||
         connection.hasUnread()) &&
        connection.pendingSendBytes() <= TCPIPConnection::kReadPauseBytes) {
        MessageBuffer message;
        TCPIPConnection::Step const step = connection.receiveStep(
            scratch_.get(), kReceiveChunk,
            [&](uint8_t const* payload, uint32_t size) {
                vokaCommLog(CommLine::trace, msg::kReceivedData, id);
                message.view(payload, size);
                if (messageCB_ != nullptr)
                    messageCB_->onMessage(channel, message);
                // A peer that does not read its answers gets no further
                // request taken until they go: one receive may hold a
                // thousand requests, each answered with a mebibyte. Nor
                // does one past the slice: a receive may hold thousands of
                // requests, each costly to serve.
                return !channel->isClosed() && !connection.overflowed() && !connection.sendFailed() &&
                       connection.pendingSendBytes() <= TCPIPConnection::kReadPauseBytes && Clock::now() < sliceEnd;
            },
            &full);
        switch (step) {
        case TCPIPConnection::Step::ok:
        case TCPIPConnection::Step::stopped:
            break;
        case TCPIPConnection::Step::closed:
            vokaCommLog(CommLine::trace, msg::kRecvZero);
            vokaCommLog(CommLine::trace, msg::kClientDisconnected, id);
            removals_.push_back(channel);
            return false;
        case TCPIPConnection::Step::failed:
            vokaCommLog(CommLine::detail, msg::kRecvFailed, errno);
            vokaCommLog(CommLine::trace, msg::kClientDisconnected, id);
            removals_.push_back(channel);
            return false;
        case TCPIPConnection::Step::tooLong:
            vokaCommLog(CommLine::detail, msg::kFrameTooLong, id, connection.tooLongClaim(),
                        FrameAssembler::kMaxFrameLength);
            removals_.push_back(channel);
            return false;
        }
    }
    if (connection.inFrame() && now - connection.frameStart() >= stall) {
        vokaCommLog(CommLine::detail, msg::kFrameStalled, id, stallTimeoutMs_);
        removals_.push_back(channel);
        return false;
    }
    if (connection.hasPendingSend() && now - connection.lastSendProgress() >= stall) {
        vokaCommLog(CommLine::detail, msg::kSendStalled, id, stallTimeoutMs_);
        removals_.push_back(channel);
        return false;
    }
    return full && !channel->isClosed() && !connection.overflowed() && !connection.sendFailed();
}

void IPCReceiver::removeChannels()
{
    if (removals_.empty())
        return;
    {
        std::lock_guard<ChannelLock> guard(channelLock_);
        for (ChannelInfo* channel : removals_)
            channels_.erase(channel);
    }
    for (ChannelInfo* channel : removals_) {
        channel->connection().close();
        if (connectionCB_ != nullptr)
            connectionCB_->onDisconnect(channel);
        delete channel;
    }
    removals_.clear();
}

}  // namespace vexal
