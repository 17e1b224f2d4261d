#include "debug/voka_server/TCPIPConnection.h"

#include "Framework/zg/support/OSProcess.h"
#include "debug/voka_server/MessageBuffer.h"
#include "debug/voka_server/Messages.h"
#include "debug/voka_server/VOKACommLog.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/socket.h>
#include <utility>

using vexal::CommLine;
using vexal::vokaCommLog;

namespace {

/// Process-wide channel ids: incremented before each accepted connection
/// takes its value, so the first is 1; never reused.
std::atomic<uint32_t> channelIdCounter{0};

/// The queue's storage is given back when it runs empty above this size.
constexpr size_t kKeptQueueCapacity = size_t(1) << 20;

/// A listener's failure: the format with a text (kListenNoSocket, kCouldNotResolve).
std::string withText(char const* format, std::string const& text)
{
    char reason[512];
    std::snprintf(reason, sizeof reason, format, text.c_str());
    return reason;
}

/// A listener's failure on a port (kListenPortFailed).
std::string withPort(char const* format, int port, std::string const& text)
{
    char reason[512];
    std::snprintf(reason, sizeof reason, format, port, text.c_str());
    return reason;
}

}  // namespace

TCPIPConnection::TCPIPConnection(os_socket_t handle, int port, std::string host, uint32_t channelId)
    : handle_(handle), port_(port), host_(std::move(host)), channelId_(channelId)
{
}

TCPIPConnection::~TCPIPConnection()
{
    close();
}

TCPIPConnection* TCPIPConnection::createListener(std::string const& host, int startPort, int endPort,
                                                 std::string* failure)
{
    auto fail = [failure](std::string reason) {
        if (failure != nullptr)
            *failure = std::move(reason);
        return nullptr;
    };
    os_socket_t socket = os_invalid_socket;
    if (os_socket_create_tcp(&socket) != os_socket_ok) {
        int const error = errno;
        vexal::vokaCommLogErrno(CommLine::error, error, vexal::msg::kAllocatingSocketFailed);
        return fail(withText(vexal::msg::kListenNoSocket, os_error_text(error)));
    }
    os_ipv4_address address = {{127, 0, 0, 1}};
    if (host != "localhost" && os_socket_resolve_ipv4(host.c_str(), &address) != os_socket_ok) {
        int const error = errno;
        os_socket_close(socket);
        vexal::vokaCommLogErrno(CommLine::detail, error, vexal::msg::kCouldNotResolve, host.c_str());
        return fail(withText(vexal::msg::kCouldNotResolve, host));
    }
    // Only the ports of the range that a port number holds are tried.
    int const first = std::max(startPort, 0);
    int const last = std::min(endPort, 65535);
    uint16_t port = 0;
    int error = 0;
    // A port whose earlier connections linger is free again; one that another
    // socket listens on stays taken.
    os_socket_status status = os_socket_address_in_use;
    if (first <= last)
        status = os_socket_listen_first_free(&socket, address, static_cast<uint16_t>(first),
                                             static_cast<uint16_t>(last), SOMAXCONN, &port, &error);
    if (status == os_socket_ok && os_socket_set_nonblocking(socket, true) != os_socket_ok) {
        error = errno;
        vexal::vokaCommLogErrno(CommLine::error, error, vexal::msg::kIoctlSocketFailed);
        os_socket_close(socket);
        return fail(withPort(vexal::msg::kListenPortFailed, port, os_error_text(error)));
    }
    if (status == os_socket_ok) {
        if (os_socket_set_nodelay(socket, true) != os_socket_ok)
            vokaCommLog(CommLine::error, vexal::msg::kNoDelayFailed);
        auto* const listener = new TCPIPConnection(socket, port, "localhost", 0);
        listener->address_ = address;
        return listener;
    }
    os_socket_close(socket);
    if (status == os_socket_address_not_available) {
        vexal::vokaCommLogErrno(CommLine::error, error, vexal::msg::kNoPortInRange);
        return fail(withPort(vexal::msg::kListenPortFailed, port, os_error_text(error)));
    }
    if (status == os_socket_address_in_use) {
        vexal::vokaCommLogErrno(CommLine::error, error, vexal::msg::kNoPortInRange);
        char reason[128];
        if (startPort == endPort)
            std::snprintf(reason, sizeof reason, vexal::msg::kListenPortInUse, startPort);
        else
            std::snprintf(reason, sizeof reason, vexal::msg::kListenPortsInUse, startPort, endPort);
        return fail(reason);
    }
    vexal::vokaCommLogErrno(CommLine::error, error, vexal::msg::kBindingFailed);
    return fail(withPort(vexal::msg::kListenPortFailed, port, os_error_text(error)));
}

TCPIPConnection* TCPIPConnection::accept(os_socket_status* status)
{
    os_socket_t accepted = os_invalid_socket;
    os_socket_status result = os_socket_interrupted;
    while (result == os_socket_interrupted)
        result = os_socket_accept(handle_, &accepted, nullptr, nullptr);
    *status = result;
    if (result != os_socket_ok)
        return nullptr;
    if (os_socket_set_nonblocking(accepted, true) != os_socket_ok) {
        vokaCommLog(CommLine::error, vexal::msg::kIoctlSocketFailed);
        os_socket_close(accepted);
        // Taken and closed: the listener goes on with the next one.
        *status = os_socket_aborted;
        return nullptr;
    }
    if (os_socket_set_nodelay(accepted, true) != os_socket_ok)
        vokaCommLog(CommLine::error, vexal::msg::kNoDelayFailed);
    return new TCPIPConnection(accepted, port_, host_, ++channelIdCounter);
}

void TCPIPConnection::close()
{
    std::lock_guard<std::mutex> guard(sendLock_);
    closed_ = true;
    if (handle_ != os_invalid_socket) {
        os_socket_close(handle_);
        handle_ = os_invalid_socket;
    }
}

void TCPIPConnection::shutdown()
{
    std::lock_guard<std::mutex> guard(sendLock_);
    if (handle_ != os_invalid_socket && port_ != 0) {
        port_ = 0;
        ::shutdown(handle_, SHUT_RDWR);
    }
}

bool TCPIPConnection::sendMessage(uint8_t const* payload, uint32_t size)
{
    std::lock_guard<std::mutex> guard(sendLock_);
    if (closed_ || handle_ == os_invalid_socket || sendFailed_.load(std::memory_order_relaxed))
        return false;
    size_t const held = queue_.size() - queueHead_;
    if (held + 4 + size_t(size) > kMaxQueuedBytes) {
        overflowed_.store(true, std::memory_order_release);
        return false;
    }
    uint8_t header[4];
    vexal::writeLE32(header, size);
    size_t sent = 0;
    if (held == 0) {
        queue_.clear();
        queueHead_ = 0;
        lastSendProgress_ = Clock::now();
        // Nothing waits before it: the frame goes straight from the caller's
        // bytes, and only what the socket did not take is queued.
        if (!sendDirect(header, payload, size, &sent))
            return false;
    }
    size_t const headerLeft = sent < 4 ? 4 - sent : 0;
    size_t const payloadSent = sent < 4 ? 0 : sent - 4;
    queue_.insert(queue_.end(), header + (4 - headerLeft), header + 4);
    queue_.insert(queue_.end(), payload + payloadSent, payload + size);
    pending_.store(queue_.size() - queueHead_, std::memory_order_release);
    return true;
}

bool TCPIPConnection::sendDirect(uint8_t const* header, uint8_t const* payload, uint32_t size, size_t* sent)
{
    size_t const total = 4 + size_t(size);
    while (*sent < total) {
        os_socket_piece pieces[2] = {{header, 4}, {payload, size}};
        size_t skip = *sent;
        size_t first = 0;
        for (; skip >= pieces[first].size; ++first)
            skip -= pieces[first].size;
        pieces[first].data = static_cast<uint8_t const*>(pieces[first].data) + skip;
        pieces[first].size -= skip;
        size_t now = 0;
        SendResult const result = afterSend(os_socket_send_pieces(handle_, pieces + first, 2 - first, &now), now);
        if (result == SendResult::failed)
            return false;
        if (result == SendResult::wouldBlock)
            break;
        *sent += now;
    }
    return true;
}

TCPIPConnection::SendResult TCPIPConnection::afterSend(os_socket_status status, size_t sent)
{
    if (status == os_socket_interrupted)
        return SendResult::again;
    if (status == os_socket_would_block)
        return SendResult::wouldBlock;
    if (status != os_socket_ok) {
        vokaCommLog(CommLine::detail, vexal::msg::kSendError, static_cast<int>(status));
        sendFailed_.store(true, std::memory_order_release);
        pending_.store(0, std::memory_order_release);
        return SendResult::failed;
    }
    if (sent != 0)
        lastSendProgress_ = Clock::now();
    return SendResult::again;
}

bool TCPIPConnection::sendQueued()
{
    while (queueHead_ < queue_.size()) {
        size_t sent = 0;
        SendResult const result =
            afterSend(os_socket_send(handle_, queue_.data() + queueHead_, queue_.size() - queueHead_, &sent), sent);
        if (result == SendResult::failed)
            return false;
        if (result == SendResult::wouldBlock)
            break;
        queueHead_ += sent;
    }
    if (queueHead_ == queue_.size()) {
        queueHead_ = 0;
        queue_.clear();
        if (queue_.capacity() > kKeptQueueCapacity)
            std::vector<uint8_t>().swap(queue_);
    } else if (queueHead_ > queue_.size() / 2) {
        queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(queueHead_));
        queueHead_ = 0;
    }
    return true;
}

TCPIPConnection::Step TCPIPConnection::flush()
{
    std::lock_guard<std::mutex> guard(sendLock_);
    if (handle_ == os_invalid_socket)
        return Step::failed;
    if (!sendQueued())
        return Step::failed;
    pending_.store(queue_.size() - queueHead_, std::memory_order_release);
    return Step::ok;
}

TCPIPConnection::Clock::time_point TCPIPConnection::lastSendProgress() const
{
    std::lock_guard<std::mutex> guard(sendLock_);
    return lastSendProgress_;
}

size_t TCPIPConnection::heldBytes() const
{
    std::lock_guard<std::mutex> guard(sendLock_);
    return queue_.capacity() + assembler_.capacity() + unread_.capacity();
}
