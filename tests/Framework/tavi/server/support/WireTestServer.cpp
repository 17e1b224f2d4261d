/*
 * Runs server-side adapters on one event thread, which sleeps in set_ until a socket has an event
 * or an adapter's time is due, then accepts new connections and processes every open one. The
 * test's threads see connections_ only under mutex_, and changed_ tells them when its size
 * changes. The destructor stops and joins the thread before it takes down what is still open.
 */
#include "support/WireTestServer.h"

#include "Framework/tavi/TaviErrorCode.h"

#include <algorithm>
#include <stdexcept>

namespace tavi {
namespace test {

namespace {

// A range far from the server's default ports, so that tests running
// beside a real server do not take its ports.
constexpr uint16_t kFirstPort = 27100;
constexpr uint16_t kLastPort = 27999;

}  // namespace

WireTestServer::WireTestServer(q0lyn::TaviConnectionInterface* connection,
                               std::function<void(impl::TaviRpcAdapterTcp&)> configure, uint32_t verbose)
    : logger_("framework.TcpServer"), connection_(connection), configure_(std::move(configure)), verbose_(verbose),
      listener_(&logger_, verbose), set_(&logger_, verbose)
{
    if (listener_.create() != q0lyn::E_ok || listener_.bindAndListen(kFirstPort, kLastPort, false) != q0lyn::E_ok)
        throw std::runtime_error("WireTestServer: no free port");
    port_ = listener_.getLocalPort();
    set_.addSocket(&listener_);
    // Started last, because run uses the listener and the socket set at once.
    thread_ = std::thread([this] { run(); });
}

WireTestServer::~WireTestServer()
{
    stop_.store(true);
    // Wakes a wait that may have no time limit; stop_ is already set, so the thread leaves its
    // loop.
    set_.stopWaitForEvent();
    thread_.join();
    std::lock_guard<std::mutex> lock(mutex_);
    for (Connection& c : connections_) {
        c.adapter->disconnectAndCancel();
        set_.removeSocket(c.socket.get());
    }
    connections_.clear();
}

size_t WireTestServer::open() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return connections_.size();
}

bool WireTestServer::waitForOpen(size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return connections_.size() == count; });
}

void WireTestServer::run()
{
    while (!stop_.load()) {
        uint32_t timeoutMs = impl::TaviTcpSocketSet::kInfinite;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // The earliest due time wins: adapters due in 50 and 200 ms give a wait of 50.
            for (Connection const& c : connections_)
                timeoutMs = std::min(timeoutMs, c.adapter->msUntilDue());
        }
        set_.waitForEvent(timeoutMs);
        if (stop_.load())
            break;
        std::lock_guard<std::mutex> lock(mutex_);
        // One wake may stand for several waiting clients, so this accepts until none is left.
        while (std::unique_ptr<impl::TaviTcpSocket> socket = listener_.accept()) {
            Connection c;
            c.adapter.reset(new impl::TaviRpcAdapterTcp(&logger_));
            // Runs on the event thread with mutex_ held, so configure_ must not call open or
            // waitForOpen.
            if (configure_)
                configure_(*c.adapter);
            c.adapter->attachServerSocket(socket.get(), &set_, connection_, verbose_);
            set_.addSocket(socket.get());
            // Moves only the ownership; the socket object stays where it is, and the pointers
            // given to the adapter and set_ remain good.
            c.socket = std::move(socket);
            connections_.push_back(std::move(c));
            ++accepted_;
            changed_.notify_all();
        }
        for (auto it = connections_.begin(); it != connections_.end();) {
            it->adapter->processEventsServer();
            if (it->adapter->isClosed()) {
                it->adapter->disconnectAndCancel();
                // Has to come before the erase, which destroys the socket that set_ still points
                // to.
                set_.removeSocket(it->socket.get());
                it = connections_.erase(it);
                changed_.notify_all();
            } else {
                ++it;
            }
        }
    }
}

}  // namespace test
}  // namespace tavi
