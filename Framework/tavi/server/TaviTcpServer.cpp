#include "Framework/tavi/server/TaviTcpServer.h"

#include "Framework/tavi/TaviErrorCode.h"
#include "Framework/tavi/TaviErrorException.h"
#include "Framework/tavi/TaviLogger.h"
#include "Framework/tavi/TaviOutgoingRequest.h"
#include "Framework/tavi/TextUtils.h"
#include "Framework/tavi/instance/TaviInstance.h"
#include "Framework/tavi/instance/TaviInterface.h"
#include "Framework/tavi/server/Messages.h"
#include "Framework/tavi/server/TaviConnectionParameters.h"
#include "Framework/tavi/server/TaviRpcAdapterTcp.h"
#include "Framework/zg/support/OSProcess.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <functional>
#include <utility>

namespace tavi {
namespace impl {

using q0lyn::E_ok;
using q0lyn::TaviErrorExceptionString;

namespace {
namespace tcp_server {

using Clock = std::chrono::steady_clock;

constexpr char const kEnvVerbose[] = "TAVI_TCP_SERVER_VERBOSE";
constexpr char const kEnvAllowRemote[] = "TAVI_ALLOW_REMOTE_CONNECTION";
constexpr uint64_t kPortLimit = 65535;
constexpr uint64_t kNoPort = ~0ull;
/// The simulation engine's instance.
constexpr uint64_t kSimulationEngineId = 1;

[[noreturn]] void throwError(int32_t code, std::string const& text)
{
    throw TaviErrorExceptionString(code, text, std::string());
}

}  // namespace tcp_server
}  // namespace

TaviTcpServer::TaviTcpServer(q0lyn::TaviConnectionInterface* connectionInterface)
    : logger_(msg::kTcpServerLoggerName), connectionInterface_(connectionInterface), listener_(&logger_, 0),
      socketSet_(&logger_, 0), verbose_(0)
{
    setVerbose(static_cast<uint32_t>(q0lyn::getEnvU64(tcp_server::kEnvVerbose, 0)));
    socketSet_.addSocket(&listener_);
}

TaviTcpServer::~TaviTcpServer()
{
    stopServer();
}

void TaviTcpServer::trace(char const* format, ...)
{
    va_list args;
    va_start(args, format);
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    logger_.logInfo("%s", text);
}

void TaviTcpServer::setVerbose(uint32_t verbose)
{
    verbose_.store(verbose);
    if (verbose != 0)
        trace(msg::kServerVerbose, static_cast<int>(verbose));
    listener_.setVerbose(verbose);
    socketSet_.setVerbose(verbose);
}

bool TaviTcpServer::isEventThread() const
{
    return eventThread_ != nullptr && eventThread_->isEventThread();
}

size_t TaviTcpServer::getConnectionCount() const
{
    std::lock_guard<zg::OrderedMutex> lock(connectionsMutex_);
    return connections_.size();
}

// ---- Starting ----

uint64_t TaviTcpServer::startServerWithSpec(std::string const& connectionSpec)
{
    TaviConnectionParameters parameters;
    parameters.parse(connectionSpec, ',');
    if (parameters.take("help"))
        tcp_server::throwError(q0lyn::E_help_message, msg::kSpecHelp);
    const uint64_t verbose = parameters.getUint("verbose", 0);
    if (verbose >= verbose_.load())
        setVerbose(static_cast<uint32_t>(std::min<uint64_t>(verbose, UINT32_MAX)));
    bool const tcpServer = parameters.take("tcpserver");
    bool const socketFd = parameters.take("socketfd");
    if (tcpServer == socketFd)
        tcp_server::throwError(q0lyn::E_not_connected, msg::kSpecExactlyOne);
    if (socketFd) {
        // Unread names are not reported in this mode.
        connectSocketFd(parameters.getUint("socketfd", 0));
        return tcp_server::kNoPort;
    }
    const uint64_t firstPort = parameters.getUint("port", kDefaultFirstPort);
    const uint64_t lastPort = parameters.getUint("endport", firstPort + kDefaultPortRange);
    bool const allowRemote = parameters.getBool("allowRemote", false);
    const std::string unused = parameters.describeUnused(msg::kSpecError);
    if (!unused.empty())
        tcp_server::throwError(q0lyn::E_not_connected, unused);
    if (firstPort > tcp_server::kPortLimit || lastPort > tcp_server::kPortLimit)
        tcp_server::throwError(q0lyn::E_data_size_error, msg::kSpecPortOutOfRange);
    std::string failure;
    const int32_t code =
        startServer(static_cast<uint16_t>(firstPort), static_cast<uint16_t>(lastPort), allowRemote, &failure);
    if (code != E_ok)
        tcp_server::throwError(code, msg::kServerStartFailed + failure);
    return port_.load();
}

int32_t TaviTcpServer::startServer(uint16_t firstPort, uint16_t lastPort, bool allowRemote, std::string* failure)
{
    if (listener_.hasHandle() || eventThread_ != nullptr)
        stopServer();
    allowRemote = allowRemote || q0lyn::getEnvU64(tcp_server::kEnvAllowRemote, 0) != 0;
    int32_t code = listener_.create();
    if (code != E_ok) {
        if (failure != nullptr) {
            char reason[256];
            std::snprintf(reason, sizeof reason, msg::kServerNoSocket, os_last_error_text().c_str());
            *failure = reason;
        }
        return code;
    }
    try {
        code = listener_.bindAndListen(firstPort, lastPort, allowRemote, failure);
    } catch (...) {
        listener_.close();
        throw;
    }
    if (code != E_ok) {
        listener_.close();
        return code;
    }
    port_.store(listener_.getLocalPort());
    socketSet_.addSocket(&listener_);
    acceptPause_.reset();
    reserve_.take();
    running_.store(true);
    if (verbose_.load() > 0)
        trace(msg::kServerStarted, static_cast<int>(port_.load()));
    if (allowRemote) {
        // Never silent: anyone who reaches the host may now drive the
        // simulation.
        auto const console = q0lyn::TaviLogger::lockConsole();
        std::fprintf(stderr, msg::kServerListensEverywhere, static_cast<int>(port_.load()));
        std::fflush(stderr);
    }
    eventThread_.reset(new TaviEventThread(this, msg::kTcpServerThreadLoggerName));
    return E_ok;
}

void TaviTcpServer::connectSocketFd(uint64_t socketFd)
{
    if (verbose_.load() > 0)
        trace(msg::kServerSocketFd, static_cast<unsigned long long>(socketFd));
    if (listener_.hasHandle())
        tcp_server::throwError(q0lyn::E_already_connected, msg::kServerAlreadyConnected);
    // An event thread left from a handed-over connection that has ended.
    if (eventThread_ != nullptr)
        stopServer();
    if (listener_.attachConnectedHandle(static_cast<os_socket_t>(socketFd)) != E_ok)
        tcp_server::throwError(q0lyn::E_already_connected, msg::kServerAlreadyConnected);
    socketSet_.addSocket(&listener_);
    // The connection joins the list before the event thread starts, so that
    // the list never changes beside it.
    std::unique_ptr<TaviRpcAdapterTcp> adapter(new TaviRpcAdapterTcp(&logger_));
    const int32_t code = adapter->attachServerSocket(&listener_, &socketSet_, connectionInterface_, verbose_.load());
    if (code != E_ok)
        tcp_server::throwError(code, msg::kServerSocketFdFailed);
    {
        std::lock_guard<zg::OrderedMutex> lock(connectionsMutex_);
        connections_.push_back(Connection{nullptr, &listener_, std::move(adapter)});
    }
    socketSet_.stopWaitForEvent();
    eventThread_.reset(new TaviEventThread(this, msg::kTcpServerThreadLoggerName));
}

// ---- The event thread ----

void TaviTcpServer::waitForEvent()
{
    const uint32_t verbose = verbose_.load();
    if (verbose > 0)
        trace("%s", msg::kServerWaitEnter);
    uint32_t timeoutMs = TaviTcpSocketSet::kInfinite;
    if (acceptPause_.resting())
        timeoutMs = acceptPause_.msLeft(tcp_server::Clock::now());
    // Time-outs of connections fall due without activity on their sockets.
    for (Connection const& connection : connections_)
        timeoutMs = std::min(timeoutMs, connection.adapter->msUntilDue());
    socketSet_.waitForEvent(timeoutMs);
    if (verbose > 0)
        trace("%s", msg::kServerWaitLeave);
}

void TaviTcpServer::stopWaitForEvent()
{
    if (verbose_.load() > 0)
        trace("%s", msg::kServerStopWait);
    socketSet_.stopWaitForEvent();
}

void TaviTcpServer::processEvents()
{
    const uint32_t verbose = verbose_.load();
    if (verbose > 0)
        trace("%s", msg::kServerProcessEnter);
    if (running_.load())
        acceptConnections();
    for (size_t index = 0; index < connections_.size();) {
        TaviRpcAdapterTcp& adapter = *connections_[index].adapter;
        adapter.processEventsServer();
        if (adapter.isClosed())
            removeConnection(index);
        else
            ++index;
    }
    reapRetired();
    if (verbose > 0)
        trace("%s", msg::kServerProcessLeave);
}

void TaviTcpServer::acceptConnections()
{
    if (acceptPause_.resting()) {
        if (!acceptPause_.over(tcp_server::Clock::now()))
            return;
        acceptPause_.resume();
        socketSet_.addSocket(&listener_);
    }
    const uint32_t verbose = verbose_.load();
    for (;;) {
        os_socket_status status = os_socket_ok;
        std::unique_ptr<TaviTcpSocket> socket = listener_.accept(&status);
        if (socket == nullptr) {
            if (status == os_socket_interrupted || status == os_socket_aborted)
                continue;
            if (status == os_socket_would_block)
                return;
            // No handle for the newcomer (or another failure that leaves it
            // queued): said once for the series, the newcomers waiting are
            // refused (closed) with the reserve's handle, and the listener,
            // which would wake the wait again at once, rests out of the set.
            int const error = errno;
            if (acceptPause_.failed(tcp_server::Clock::now()))
                logger_.logError(msg::kServerAcceptFailed, os_error_text(error).c_str(),
                                 static_cast<unsigned>(kAcceptPauseMs));
            reserve_.refuseWaiting(kRefusalsPerPass, [this] {
                os_socket_status refusal = os_socket_ok;
                // Closed as it goes.
                std::unique_ptr<TaviTcpSocket> const newcomer = listener_.accept(&refusal);
                if (newcomer != nullptr)
                    return zg::HandleReserve::Taken::refused;
                return refusal == os_socket_interrupted || refusal == os_socket_aborted
                           ? zg::HandleReserve::Taken::gone
                           : zg::HandleReserve::Taken::none;
            });
            socketSet_.removeSocket(&listener_);
            return;
        }
        acceptPause_.settled();
        reserve_.take();
        if (verbose > 0)
            trace(msg::kServerNewConnection, socket->getPeerAddressText().c_str());
        std::unique_ptr<TaviRpcAdapterTcp> adapter(new TaviRpcAdapterTcp(&logger_));
        if (adapter->attachServerSocket(socket.get(), &socketSet_, connectionInterface_, verbose) != E_ok)
            continue;
        socketSet_.addSocket(socket.get());
        TaviTcpSocket* raw = socket.get();
        std::lock_guard<zg::OrderedMutex> lock(connectionsMutex_);
        connections_.push_back(Connection{std::move(socket), raw, std::move(adapter)});
    }
}

void TaviTcpServer::removeConnection(size_t index)
{
    Connection connection;
    {
        std::lock_guard<zg::OrderedMutex> lock(connectionsMutex_);
        connection = std::move(connections_[index]);
        connections_.erase(connections_.begin() + static_cast<std::ptrdiff_t>(index));
    }
    if (verbose_.load() > 0)
        trace(msg::kServerRemoving, connection.socket->getPeerAddressText().c_str());
    // Answered before the channel goes, so the responses can still be routed;
    // a second cancel after the step's own answers nothing.
    connection.adapter->disconnectAndCancel();
    socketSet_.removeSocket(connection.socket);
    // The adapter's worker may still wait for an answer that only this
    // thread reads: it unregisters the channel (and asks for the shutdown
    // after a handed-over socket) when it is done, and wakes this thread.
    std::function<void()> afterRelease;
    if (connection.ownedSocket == nullptr)
        afterRelease = [this] { requestSimulationShutdown(); };
    connection.adapter->release(std::move(afterRelease));
    retiring_.push_back(std::move(connection));
}

void TaviTcpServer::reapRetired()
{
    retiring_.erase(std::remove_if(retiring_.begin(), retiring_.end(),
                                   [](Connection const& connection) { return connection.adapter->isReleased(); }),
                    retiring_.end());
}

void TaviTcpServer::destroyConnections(std::vector<Connection>& connections)
{
    // Every connection's requests in flight are answered before any adapter
    // waits for its worker, which may wait for one of those answers.
    for (Connection& connection : connections) {
        // What is queued (the answer to a tcpServer_stop, for one) leaves if
        // the peer takes it now; nothing waits for it.
        connection.socket->sendPendingData();
        connection.adapter->disconnectAndCancel();
        socketSet_.removeSocket(connection.socket);
    }
    for (Connection& connection : connections) {
        // A worker that does not end in time still uses its adapter and
        // socket: they stay, unreachable, until the process ends.
        if (!connection.adapter->stopWorker())
            TaviRpcAdapterTcp::keepUntilProcessEnd(std::move(connection.adapter), std::move(connection.ownedSocket));
        connection.adapter.reset();
    }
    connections.clear();
}

void TaviTcpServer::requestSimulationShutdown()
{
    if (verbose_.load() > 0)
        trace("%s", msg::kServerSocketFdClosed);
    try {
        q0lyn::TaviInstance instance(connectionInterface_, msg::kTcpServerShutdownInstance,
                                     q0lyn::TaviInstance::UNIQUIFY);
        q0lyn::TaviOutgoingRequest request;
        request.beginRequest(msg::kRequestShutdown, tcp_server::kSimulationEngineId);
        if (!instance.sendRequest(request, false))
            logger_.logError(msg::kServerShutdownFailed, instance.lastError().c_str());
    } catch (std::exception const& e) {
        logger_.logError(msg::kServerShutdownFailed, e.what());
    }
}

// ---- Stopping ----

void TaviTcpServer::stopServer()
{
    if (eventThread_ != nullptr) {
        eventThread_->stop(connectionInterface_, [this] {
            std::lock_guard<zg::OrderedMutex> lock(connectionsMutex_);
            for (Connection& connection : connections_) {
                connection.adapter->disconnectAndCancel();
            }
        });
        eventThread_.reset();
    }
    running_.store(false);
    std::vector<Connection> connections;
    {
        std::lock_guard<zg::OrderedMutex> lock(connectionsMutex_);
        connections.swap(connections_);
    }
    for (Connection& connection : retiring_)
        connections.push_back(std::move(connection));
    retiring_.clear();
    if (!listener_.hasHandle() && connections.empty())
        return;
    if (verbose_.load() > 0)
        trace("%s", msg::kServerStopping);
    destroyConnections(connections);
    if (listener_.hasHandle())
        listener_.close();
    socketSet_.removeSocket(&listener_);
    acceptPause_.reset();
    reserve_.release();
}

}  // namespace impl
}  // namespace tavi
