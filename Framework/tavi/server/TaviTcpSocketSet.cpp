#include "Framework/tavi/server/TaviTcpSocketSet.h"

#include "Framework/tavi/TaviErrorCode.h"
#include "Framework/tavi/TaviErrorException.h"
#include "Framework/tavi/TaviLogger.h"
#include "Framework/tavi/server/Messages.h"
#include "Framework/tavi/server/TaviTcpSocket.h"

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdio>

namespace tavi {
namespace impl {

TaviTcpSocketSet::TaviTcpSocketSet(q0lyn::TaviLogger* logger, uint32_t verbose) : logger_(logger), verbose_(verbose)
{
    if (os_socket_poller_create(&poller_) != os_socket_ok)
        throw q0lyn::TaviErrorExceptionCString(q0lyn::E_socket_error, msg::kSocketSetCreateFailed);
}

TaviTcpSocketSet::~TaviTcpSocketSet()
{
    os_socket_poller_destroy(poller_);
}

void TaviTcpSocketSet::trace(char const* format, ...) const
{
    if (logger_ == nullptr)
        return;
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    logger_->logInfo("%s", text);
}

void TaviTcpSocketSet::addSocket(TaviTcpSocket* socket)
{
    std::lock_guard<zg::OrderedMutex> lock(membersMutex_);
    if (std::find(sockets_.begin(), sockets_.end(), socket) == sockets_.end())
        sockets_.push_back(socket);
}

void TaviTcpSocketSet::removeSocket(TaviTcpSocket* socket)
{
    std::lock_guard<zg::OrderedMutex> lock(membersMutex_);
    sockets_.erase(std::remove(sockets_.begin(), sockets_.end(), socket), sockets_.end());
}

bool TaviTcpSocketSet::containsSocket(TaviTcpSocket const* socket) const
{
    std::lock_guard<zg::OrderedMutex> lock(membersMutex_);
    return std::find(sockets_.begin(), sockets_.end(), socket) != sockets_.end();
}

size_t TaviTcpSocketSet::size() const
{
    std::lock_guard<zg::OrderedMutex> lock(membersMutex_);
    return sockets_.size();
}

int32_t TaviTcpSocketSet::waitForEvent(uint32_t timeoutMs)
{
    const uint32_t verbose = verbose_.load(std::memory_order_relaxed);
    {
        std::lock_guard<zg::OrderedMutex> lock(membersMutex_);
        os_socket_poller_clear(poller_);
        for (TaviTcpSocket* socket : sockets_) {
            const os_socket_t handle = socket->getHandleForWait();
            if (handle != os_invalid_socket)
                os_socket_poller_add(poller_, handle, socket->hasPendingSendData(), !socket->isReceivePaused());
        }
    }
    if (verbose > 2)
        trace("%s", msg::kSocketSetConfiguring);
    int const wait = timeoutMs == kInfinite ? -1 : static_cast<int>(std::min<uint32_t>(timeoutMs, INT_MAX));
    bool woken = false;
    os_socket_status status;
    {
        // Peers and the threads that wake the wait.
        zg::ThreadWait waiting(msg::kWaitForSocketActivity);
        status = os_socket_poller_wait(poller_, wait, &woken);
    }
    if (verbose > 2 && status == os_socket_ok)
        trace(msg::kSocketSetWaitDone, woken ? 0 : 1);
    if (status == os_socket_timed_out) {
        if (verbose > 2)
            trace("%s", msg::kSocketSetTimeout);
        return q0lyn::E_timeout;
    }
    if (status != os_socket_ok) {
        if (verbose > 2)
            trace("%s", msg::kSocketSetError);
        return q0lyn::E_socket_error;
    }
    if (woken && verbose > 2)
        trace("%s", msg::kSocketSetWoken);
    return q0lyn::E_ok;
}

void TaviTcpSocketSet::stopWaitForEvent()
{
    if (verbose_.load(std::memory_order_relaxed) > 1)
        trace("%s", msg::kSocketSetStopWait);
    os_socket_poller_wake(poller_);
}

}  // namespace impl
}  // namespace tavi
