#include "Framework/tavi/server/TaviTcpSocket.h"

#include "Framework/tavi/TaviErrorCode.h"
#include "Framework/tavi/TaviErrorException.h"
#include "Framework/tavi/TaviLogger.h"
#include "Framework/tavi/server/Messages.h"
#include "Framework/zg/support/OSProcess.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <sys/socket.h>

namespace tavi {
namespace impl {

using q0lyn::TaviInternalError;

int32_t taviSocketErrorCode(os_socket_status status)
{
    switch (status) {
    case os_socket_ok:
        return q0lyn::E_ok;
    case os_socket_timed_out:
        return q0lyn::E_timeout;
    case os_socket_refused:
        return q0lyn::E_connection_refused;
    default:
        return q0lyn::E_socket_error;
    }
}

TaviTcpSocket::TaviTcpSocket(q0lyn::TaviLogger* logger, uint32_t verbose) : logger_(logger), verbose_(verbose) {}

TaviTcpSocket::~TaviTcpSocket()
{
    const os_socket_t handle = handle_.exchange(os_invalid_socket);
    if (handle != os_invalid_socket)
        os_socket_close(handle);
}

void TaviTcpSocket::trace(char const* format, ...) const
{
    if (logger_ == nullptr)
        return;
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    logger_->logInfo("%s", text);
}

int32_t TaviTcpSocket::create()
{
    if (hasHandle())
        throw TaviInternalError(msg::kSocketAlreadyCreated);
    os_socket_t handle = os_invalid_socket;
    const os_socket_status status = os_socket_create_tcp(&handle);
    if (status != os_socket_ok)
        return taviSocketErrorCode(status);
    os_socket_set_nodelay(handle, true);
    if (os_socket_set_nonblocking(handle, true) != os_socket_ok) {
        os_socket_close(handle);
        return q0lyn::E_socket_error;
    }
    handle_.store(handle);
    return q0lyn::E_ok;
}

int32_t TaviTcpSocket::connect(std::string const& host, uint16_t port, uint32_t timeoutMs)
{
    const os_socket_t handle = handle_.load();
    if (handle == os_invalid_socket)
        throw TaviInternalError(msg::kSocketConnectNotCreated);
    if (isConnected())
        throw TaviInternalError(msg::kSocketAlreadyConnected);
    os_ipv4_address address;
    os_socket_status status = os_socket_resolve_ipv4(host.c_str(), &address);
    if (status != os_socket_ok)
        return taviSocketErrorCode(status);
    status = os_socket_connect(handle, address, port);
    if (status == os_socket_would_block)
        status = os_socket_wait_connected(handle, timeoutMs);
    if (status != os_socket_ok)
        return taviSocketErrorCode(status);
    connected_.exchange(true);
    return q0lyn::E_ok;
}

int32_t TaviTcpSocket::close()
{
    if (getVerbose() > 2)
        trace("%s", msg::kSocketCloseTrace);
    std::lock_guard<zg::OrderedMutex> sending(sendMutex_);
    std::lock_guard<zg::OrderedMutex> receiving(receiveMutex_);
    const os_socket_t handle = handle_.exchange(os_invalid_socket);
    connected_.exchange(false);
    if (handle == os_invalid_socket)
        return q0lyn::E_socket_error;
    return taviSocketErrorCode(os_socket_close(handle));
}

int32_t TaviTcpSocket::sendPendingData()
{
    if (!isConnected()) {
        if (getVerbose() > 2)
            trace("%s", msg::kSocketSendNotConnected);
        return q0lyn::E_not_connected;
    }
    os_socket_status status = os_socket_ok;
    {
        std::lock_guard<zg::OrderedMutex> lock(sendMutex_);
        if (pendingSendData_.empty())
            return q0lyn::E_ok;
        const os_socket_t handle = handle_.load();
        if (handle == os_invalid_socket)
            return q0lyn::E_not_connected;
        size_t sent = 0;
        status =
            os_socket_send(handle, pendingSendData_.data(), std::min(pendingSendData_.size(), kMaxSendChunk), &sent);
        pendingSendData_.consume(sent);
        if (getVerbose() > 2) {
            trace(msg::kSocketSendTrace, status == os_socket_ok ? static_cast<int>(sent) : -1, static_cast<int>(status),
                  static_cast<unsigned long long>(pendingSendData_.size()));
        }
        if (status == os_socket_ok || status == os_socket_would_block || status == os_socket_interrupted)
            return q0lyn::E_ok;
    }
    // Closing takes both mutexes; the handle is still this socket's until then.
    close();
    return taviSocketErrorCode(status);
}

int32_t TaviTcpSocket::sendReceive()
{
    const int32_t sendResult = sendPendingData();
    if (sendResult != q0lyn::E_ok)
        return sendResult;
    os_socket_status status = os_socket_ok;
    bool peerClosed = false;
    {
        std::lock_guard<zg::OrderedMutex> lock(receiveMutex_);
        const os_socket_t handle = handle_.load();
        if (handle == os_invalid_socket)
            return q0lyn::E_not_connected;
        for (size_t taken = 0; taken < kMaxReceivePerCall;) {
            char* room = pendingReceivedData_.prepareAppend(kReceiveChunk);
            size_t received = 0;
            status = os_socket_receive(handle, room, kReceiveChunk, &received);
            if (getVerbose() > 2)
                trace(msg::kSocketReceiveTrace, status == os_socket_ok ? static_cast<int>(received) : -1,
                      static_cast<int>(status));
            if (status == os_socket_interrupted)
                continue;
            if (status != os_socket_ok)
                break;
            if (received == 0) {
                peerClosed = true;
                break;
            }
            pendingReceivedData_.commitAppend(received);
            taken += received;
            if (received < kReceiveChunk)
                break;
        }
    }
    if (peerClosed) {
        if (getVerbose() > 2)
            trace("%s", msg::kSocketReceiveClosed);
        close();
        return q0lyn::E_ok;
    }
    switch (status) {
    case os_socket_ok:
    case os_socket_would_block:
        return q0lyn::E_ok;
    case os_socket_aborted:
        if (getVerbose() > 2)
            trace("%s", msg::kSocketReceiveAborted);
        close();
        return q0lyn::E_socket_error;
    case os_socket_reset:
        if (getVerbose() > 2)
            trace("%s", msg::kSocketReceiveReset);
        close();
        return q0lyn::E_socket_error;
    default:
        return taviSocketErrorCode(status);
    }
}

void TaviTcpSocket::appendPendingSendData(std::string_view bytes)
{
    std::lock_guard<zg::OrderedMutex> lock(sendMutex_);
    pendingSendData_.append(bytes);
}

void TaviTcpSocket::appendPendingSendData(std::string_view const* pieces, size_t count)
{
    std::lock_guard<zg::OrderedMutex> lock(sendMutex_);
    for (size_t i = 0; i < count; ++i)
        pendingSendData_.append(pieces[i]);
}

void TaviTcpSocket::sendOrAppendPendingSendData(std::string_view const* pieces, size_t count)
{
    constexpr size_t kMaxPieces = 4;
    std::lock_guard<zg::OrderedMutex> lock(sendMutex_);
    size_t sent = 0;
    os_socket_t const handle = handle_.load();
    if (pendingSendData_.empty() && handle != os_invalid_socket && count <= kMaxPieces) {
        size_t total = 0;
        for (size_t i = 0; i < count; ++i)
            total += pieces[i].size();
        while (sent < total) {
            os_socket_piece rest[kMaxPieces];
            size_t used = 0;
            size_t skip = sent;
            for (size_t i = 0; i < count; ++i) {
                if (skip >= pieces[i].size()) {
                    skip -= pieces[i].size();
                    continue;
                }
                rest[used++] = {pieces[i].data() + skip, pieces[i].size() - skip};
                skip = 0;
            }
            size_t now = 0;
            os_socket_status const status = os_socket_send_pieces(handle, rest, used, &now);
            if (status == os_socket_interrupted)
                continue;
            if (status != os_socket_ok)
                break;
            sent += now;
        }
    }
    for (size_t i = 0; i < count; ++i) {
        size_t const skip = std::min(sent, pieces[i].size());
        pendingSendData_.append(pieces[i].substr(skip));
        sent -= skip;
    }
}

uint64_t TaviTcpSocket::getPendingSendDataSize() const
{
    std::lock_guard<zg::OrderedMutex> lock(sendMutex_);
    return pendingSendData_.size();
}

bool TaviTcpSocket::hasPendingSendData() const
{
    std::lock_guard<zg::OrderedMutex> lock(sendMutex_);
    return !pendingSendData_.empty();
}

std::string TaviTcpSocket::peekPendingReceivedData() const
{
    std::lock_guard<zg::OrderedMutex> lock(receiveMutex_);
    return std::string(pendingReceivedData_.view());
}

size_t TaviTcpSocket::getPendingReceivedDataSize() const
{
    std::lock_guard<zg::OrderedMutex> lock(receiveMutex_);
    return pendingReceivedData_.size();
}

void TaviTcpSocket::consumeReceivedData(size_t count)
{
    std::lock_guard<zg::OrderedMutex> lock(receiveMutex_);
    pendingReceivedData_.consume(count);
}

void TaviTcpSocket::takeReceivedData(TaviByteQueue& out)
{
    std::lock_guard<zg::OrderedMutex> lock(receiveMutex_);
    pendingReceivedData_.moveTo(out);
}

int32_t TaviTcpSocket::bindAndListen(uint16_t firstPort, uint16_t lastPort, bool allowRemote, std::string* failure)
{
    os_socket_t handle = handle_.load();
    if (handle == os_invalid_socket)
        throw TaviInternalError(msg::kSocketListenNotCreated);
    if (firstPort == 0 || firstPort > lastPort)
        throw TaviInternalError(msg::kSocketInvalidPorts);
    const os_ipv4_address address = allowRemote ? os_ipv4_address{{0, 0, 0, 0}} : os_ipv4_address{{127, 0, 0, 1}};
    uint16_t port = 0;
    int error = 0;
    const os_socket_status status =
        os_socket_listen_first_free(&handle, address, firstPort, lastPort, SOMAXCONN, &port, &error);
    // The search may have put a new handle in place of the one it began with.
    handle_.store(handle);
    char reason[256];
    if (status == os_socket_ok) {
        os_socket_set_nodelay(handle, true);
        if (os_socket_set_nonblocking(handle, true) == os_socket_ok) {
            localPort_ = port;
            serverSocket_ = true;
            return q0lyn::E_ok;
        }
        error = errno;
        std::snprintf(reason, sizeof reason, msg::kServerPortFailed, static_cast<unsigned>(port),
                      os_error_text(error).c_str());
    } else if (status == os_socket_address_in_use && firstPort == lastPort) {
        std::snprintf(reason, sizeof reason, msg::kServerPortInUse, static_cast<unsigned>(firstPort));
    } else if (status == os_socket_address_in_use) {
        std::snprintf(reason, sizeof reason, msg::kServerPortsInUse, static_cast<unsigned>(firstPort),
                      static_cast<unsigned>(lastPort));
    } else {
        std::snprintf(reason, sizeof reason, msg::kServerPortFailed, static_cast<unsigned>(port),
                      os_error_text(error).c_str());
    }
    if (failure != nullptr)
        *failure = reason;
    return status == os_socket_ok ? q0lyn::E_socket_error : taviSocketErrorCode(status);
}

std::unique_ptr<TaviTcpSocket> TaviTcpSocket::accept(os_socket_status* status)
{
    if (!serverSocket_)
        throw TaviInternalError(msg::kSocketAcceptNotServer);
    os_socket_t accepted = os_invalid_socket;
    os_ipv4_address peer;
    uint16_t peerPort = 0;
    const os_socket_status result = os_socket_accept(handle_.load(), &accepted, &peer, &peerPort);
    if (status != nullptr)
        *status = result;
    if (result != os_socket_ok)
        return nullptr;
    std::unique_ptr<TaviTcpSocket> socket(new TaviTcpSocket(logger_, getVerbose()));
    os_socket_set_nonblocking(accepted, true);
    os_socket_set_nodelay(accepted, true);
    socket->handle_.store(accepted);
    socket->peerAddress_ = peer;
    socket->peerPort_ = peerPort;
    socket->connected_.exchange(true);
    return socket;
}

int32_t TaviTcpSocket::attachConnectedHandle(os_socket_t handle)
{
    if (hasHandle())
        return q0lyn::E_already_connected;
    os_socket_set_nonblocking(handle, true);
    handedOver_ = true;
    handle_.store(handle);
    connected_.exchange(true);
    return q0lyn::E_ok;
}

std::string TaviTcpSocket::getPeerAddressText() const
{
    char text[32];
    std::snprintf(text, sizeof text, msg::kPeerAddressFormat, peerAddress_.bytes[0], peerAddress_.bytes[1],
                  peerAddress_.bytes[2], peerAddress_.bytes[3], static_cast<int>(peerPort_));
    return text;
}

bool TaviTcpSocket::isPeerLoopback() const
{
    return handedOver_ || peerAddress_.bytes[0] == 127;
}

}  // namespace impl
}  // namespace tavi
