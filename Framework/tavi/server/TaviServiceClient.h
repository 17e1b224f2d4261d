#ifndef FRAMEWORK_TAVI_SERVER_TAVISERVICECLIENT_H
#define FRAMEWORK_TAVI_SERVER_TAVISERVICECLIENT_H

#include "Framework/tavi/TaviLogger.h"
#include "Framework/tavi/server/TaviEventThread.h"
#include "Framework/tavi/server/TaviServerControl.h"
#include "Framework/tavi/server/TaviTcpSocketSet.h"
#include "Framework/zg/support/LockOrder.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tavi {
namespace q0lyn {
class TaviConnectionInterface;
}

namespace impl {

class TaviRpcAdapterTcp;
class TaviTcpSocket;

/// Connects this process to other protocol servers ("services") by host
/// name and port, one connection adapter per connection, keyed
/// "host:port". Its event thread ("VLM Tavi Events") runs from construction
/// to destruction and receives, cancels and removes closed connections.
///
/// Threads: connectService and disconnectService run on the caller's
/// thread, also on the event thread itself (from a handler of a message that
/// arrived there). The connection map is guarded by a mutex that is never
/// held while a message is delivered or while a thread waits: the event
/// thread steps through a copy of the entries, and only the event thread (or
/// the destructor, after it) removes entries, so the copied ones stay valid
/// for its round. A connect only reserves its host and port under it.
/// The destructor answers the requests still in flight with E_not_connected
/// before the connections go.
class TaviServiceClient : public TaviProcessEventsInterface, public TaviServiceClientControl
{
public:
    /// Reads TAVI_TCP_CLIENT_VERBOSE and starts the event thread.
    /// `connectionInterface` (the global instance's) must outlive the client.
    explicit TaviServiceClient(q0lyn::TaviConnectionInterface* connectionInterface);
    /// Never on the event thread.
    ~TaviServiceClient() override;
    TaviServiceClient(TaviServiceClient const&) = delete;
    TaviServiceClient& operator=(TaviServiceClient const&) = delete;

    /// Connects and runs the client handshake, each within `timeoutMs`.
    /// E_already_connected for a host and port connected already (until the
    /// event thread has removed a closed one); otherwise the code of the
    /// connect or the handshake, with the handshake's explanation in
    /// `errorText`. Connects to different services run at once; a connect
    /// to a host and port that another caller is connecting waits for that
    /// outcome. Waits as a zg::ThreadWait: the caller holds no ordered lock.
    int connectService(std::string const& hostname, uint16_t port, uint32_t timeoutMs, std::string& errorText) override;
    /// Closes the connection; the event thread removes it at its next step.
    /// E_not_connected for an unknown host and port.
    int disconnectService(std::string const& hostname, uint16_t port) override;
    /// The connections in the map now.
    size_t getConnectionCount() const;

    // ---- The event thread's work ----
    void processEvents() override;
    void waitForEvent() override;
    void stopWaitForEvent() override;

private:
    struct Connection
    {
        std::unique_ptr<TaviTcpSocket> socket;
        std::unique_ptr<TaviRpcAdapterTcp> adapter;
    };
    using Map = std::unordered_map<std::string, Connection>;

    static std::string makeKey(std::string const& hostname, uint16_t port);
    /// Reserves `key` for the calling connect: E_ok, or E_already_connected
    /// when it is connected. Waits while another caller holds it.
    int32_t reserve(std::string const& key);
    /// Connects `connection` and runs the handshake; no lock held.
    int32_t open(Connection& connection, std::string const& hostname, uint16_t port, uint32_t timeoutMs,
                 std::string& errorText);
    /// Gives up the reservation of `key`, adding `connection` (moved from)
    /// to the map when it is given.
    void publish(std::string const& key, Connection* connection);
    /// Closes a connection that has left the map and answers its requests
    /// in flight.
    void closeConnection(Connection& connection);
    void trace(char const* format, ...) __attribute__((format(printf, 2, 3)));

    q0lyn::TaviLogger logger_;
    q0lyn::TaviConnectionInterface* connectionInterface_;
    TaviTcpSocketSet socketSet_;
    uint32_t verbose_;
    /// The destructor answers the requests in flight under it when the event
    /// thread does not end, so that no connection goes meanwhile.
    mutable zg::OrderedMutex mapMutex_{"TaviServiceClient connections", zg::LockRank::TaviClientConnections};
    Map connections_;
    /// The keys that a connectService is connecting, in none of connections_.
    std::unordered_set<std::string> connecting_;
    /// Signalled, with mapMutex_, when a key leaves connecting_.
    zg::OrderedCondition connectDone_;
    /// The entries of the current round (event thread only; keeps its capacity).
    std::vector<Map::value_type*> round_;
    /// Closed connections whose adapters still finish their work on a
    /// thread of their own (TaviRpcAdapterTcp::release); the event thread's,
    /// and the destructor's once that thread has finished.
    std::vector<Connection> retiring_;
    std::unique_ptr<TaviEventThread> eventThread_;
};

}  // namespace impl
}  // namespace tavi

#endif
