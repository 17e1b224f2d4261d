#ifndef TESTS_FRAMEWORK_TAVI_SERVER_SUPPORT_WIRETESTSERVER_H
#define TESTS_FRAMEWORK_TAVI_SERVER_SUPPORT_WIRETESTSERVER_H

#include "Framework/tavi/TaviLogger.h"
#include "Framework/tavi/server/TaviRpcAdapterTcp.h"
#include "Framework/tavi/server/TaviTcpSocket.h"
#include "Framework/tavi/server/TaviTcpSocketSet.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace tavi {
namespace q0lyn {
class TaviConnectionInterface;
}

namespace test {

/// The smallest owner of server-side connection adapters, for tests: it
/// listens on a free loopback port, accepts, and runs each adapter's
/// processing step on an event thread of its own until the adapter reports
/// itself closed, then destroys it. `configure` may change each new adapter's
/// settings before it is attached.
class WireTestServer
{
public:
    explicit WireTestServer(q0lyn::TaviConnectionInterface* connection,
                            std::function<void(impl::TaviRpcAdapterTcp&)> configure = {}, uint32_t verbose = 0);
    ~WireTestServer();

    uint16_t port() const { return port_; }
    /// Connections accepted so far, and those still open.
    size_t accepted() const { return accepted_.load(); }
    size_t open() const;
    /// Waits up to `timeout` until exactly `count` connections are open.
    bool waitForOpen(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

private:
    struct Connection
    {
        std::unique_ptr<impl::TaviTcpSocket> socket;
        std::unique_ptr<impl::TaviRpcAdapterTcp> adapter;
    };

    void run();

    q0lyn::TaviLogger logger_;
    q0lyn::TaviConnectionInterface* connection_;
    std::function<void(impl::TaviRpcAdapterTcp&)> configure_;
    uint32_t verbose_;
    impl::TaviTcpSocket listener_;
    impl::TaviTcpSocketSet set_;
    uint16_t port_ = 0;
    mutable std::mutex mutex_;  // guards connections_ against open()
    mutable std::condition_variable changed_;
    std::vector<Connection> connections_;
    std::atomic<size_t> accepted_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace test
}  // namespace tavi

#endif
