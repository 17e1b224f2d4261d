#ifndef FRAMEWORK_TAVI_SERVER_TAVITCPSERVER_H
#define FRAMEWORK_TAVI_SERVER_TAVITCPSERVER_H

#include "Framework/tavi/TaviLogger.h"
#include "Framework/tavi/server/TaviEventThread.h"
#include "Framework/tavi/server/TaviServerControl.h"
#include "Framework/tavi/server/TaviTcpSocket.h"
#include "Framework/tavi/server/TaviTcpSocketSet.h"
#include "Framework/zg/support/AcceptPause.h"
#include "Framework/zg/support/HandleReserve.h"
#include "Framework/zg/support/LockOrder.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tavi {
namespace q0lyn {
class TaviConnectionInterface;
}

namespace impl {

class TaviRpcAdapterTcp;

/// The protocol's TCP server: listens on the first free port of a range
/// (127.0.0.1 unless remote connections are allowed) and keeps one
/// connection adapter per accepted debugger; or serves one connected socket
/// handed to the process, and asks the simulation to shut down when that
/// peer goes away.
///
/// Threads: startServerWithSpec, startServer, connectSocketFd and stopServer
/// run on the caller's thread, one at a time (the global instance serialises
/// them). Accepting, handshakes, receiving, cancelling and removing
/// connections happen on the server's event thread ("VLM Tavi Events");
/// any thread may send through the adapters; a message whose handler may
/// wait for a peer runs on its connection's own worker thread. The
/// connection list changes
/// only on the event thread while it runs; stopServer touches the
/// connections only after that thread has finished. The server must not be
/// destroyed on its own event thread.
///
/// Stopping answers every request still in flight on a connection with
/// E_not_connected (the Connection-lost text) before the connection goes,
/// so that no caller waits for ever. When accepting fails for a reason other
/// than a connection that went away (no handles left, for example), the
/// failure is logged once with the system's reason until an accept takes a
/// connection again, the newcomers waiting are taken with a handle held in
/// reserve and closed, so that none waits unanswered, and the listener rests
/// for kAcceptPauseMs instead of waking the event thread again at once.
class TaviTcpServer : public TaviProcessEventsInterface, public TaviTcpServerControl
{
public:
    static constexpr uint16_t kDefaultFirstPort = 7100;
    static constexpr uint16_t kDefaultPortRange = 63;
    static constexpr uint32_t kAcceptPauseMs = 100;
    /// Newcomers closed per failed accept, so that a burst of them cannot
    /// starve the connections.
    static constexpr int kRefusalsPerPass = 64;

    /// Reads TAVI_TCP_SERVER_VERBOSE. Starts nothing. `connectionInterface`
    /// (the global instance's) must outlive the server.
    explicit TaviTcpServer(q0lyn::TaviConnectionInterface* connectionInterface);
    /// stopServer. Never on the event thread. A derived class that
    /// overrides the event thread's work stops the server in its own
    /// destructor.
    ~TaviTcpServer() override;
    TaviTcpServer(TaviTcpServer const&) = delete;
    TaviTcpServer& operator=(TaviTcpServer const&) = delete;

    /// Starts as the connection spec says ("tcpserver[,port=P][,endport=E]
    /// [,allowRemote]", "socketfd=FD", "help"; "verbose=N" with either);
    /// returns the port listened on, or all ones for socketfd. Throws
    /// TaviErrorException with the code and text of every failure.
    uint64_t startServerWithSpec(std::string const& connectionSpec) override;
    /// Listens on the first free port of [firstPort, lastPort] and starts
    /// the event thread; E_ok or the socket's error code, with the reason in
    /// *failure when given (a sentence that follows kServerStartFailed).
    /// Stops a running server first. TAVI_ALLOW_REMOTE_CONNECTION other than
    /// 0 also allows remote peers; a server that allows them says so, with
    /// its port, in one line on the standard error stream.
    int32_t startServer(uint16_t firstPort, uint16_t lastPort, bool allowRemote, std::string* failure = nullptr);
    /// Serves the connected socket `socketFd` (owned from now on) and starts
    /// the event thread. TaviErrorExceptionString E_already_connected when
    /// the server has a socket already.
    void connectSocketFd(uint64_t socketFd);
    /// Stops the event thread, answers the requests in flight, closes and
    /// removes every connection and the listener. Nothing when not started.
    void stopServer();

    uint16_t getPort() const override { return port_.load(); }
    bool isEventThread() const override;
    bool isRunning() const { return running_.load(); }
    uint32_t getVerbose() const { return verbose_.load(); }
    /// The connections open now.
    size_t getConnectionCount() const;

    // ---- The event thread's work ----
    void processEvents() override;
    void waitForEvent() override;
    void stopWaitForEvent() override;

private:
    struct Connection
    {
        /// Null for the handed-over socket, which is listener_.
        std::unique_ptr<TaviTcpSocket> ownedSocket;
        TaviTcpSocket* socket;
        std::unique_ptr<TaviRpcAdapterTcp> adapter;
    };

    void setVerbose(uint32_t verbose);
    /// Accepts until none waits; pauses the listener after a failure.
    void acceptConnections();
    /// Removes connections_[index]: cancels it and gives it up
    /// (TaviRpcAdapterTcp::release); it waits in retiring_ until released.
    void removeConnection(size_t index);
    /// Destroys the retiring connections whose adapters are released.
    void reapRetired();
    /// Answers what is in flight on every connection, then destroys them
    /// all; not on the event thread while it runs.
    void destroyConnections(std::vector<Connection>& connections);
    /// A handed-over connection ended: asks instance 1 to shut down.
    void requestSimulationShutdown();
    void trace(char const* format, ...) __attribute__((format(printf, 2, 3)));

    q0lyn::TaviLogger logger_;
    q0lyn::TaviConnectionInterface* connectionInterface_;
    std::atomic<uint16_t> port_{0};
    TaviTcpSocket listener_;
    std::atomic<bool> running_{false};
    TaviTcpSocketSet socketSet_;
    /// Changed only by the event thread while it runs (and by the caller's
    /// thread before it starts or after it finished), always under
    /// connectionsMutex_; the event thread reads it without the lock. A stop
    /// whose event thread does not end answers the connections' requests in
    /// flight under it, so that none of them goes meanwhile.
    std::vector<Connection> connections_;
    mutable zg::OrderedMutex connectionsMutex_{"TaviTcpServer connections", zg::LockRank::TaviServerConnections};
    /// Removed connections whose adapters still finish their work on a
    /// thread of their own; the event thread's (and stopServer's once that
    /// thread has finished).
    std::vector<Connection> retiring_;
    std::atomic<uint32_t> verbose_;
    std::unique_ptr<TaviEventThread> eventThread_;

    /// Accepting rests after a failure; the failure is logged once until an
    /// accept takes a connection (event thread only).
    zg::AcceptPause acceptPause_{std::chrono::milliseconds(kAcceptPauseMs)};
    /// Held while listening; the event thread's (and the starting or
    /// stopping thread's while that one does not run).
    zg::HandleReserve reserve_;
};

}  // namespace impl
}  // namespace tavi

#endif
