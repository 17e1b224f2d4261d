#include "Framework/tavi/server/TaviServiceClient.h"

#include "Framework/tavi/TaviErrorCode.h"
#include "Framework/tavi/TextUtils.h"
#include "Framework/tavi/server/Messages.h"
#include "Framework/tavi/server/TaviRpcAdapterTcp.h"
#include "Framework/tavi/server/TaviTcpSocket.h"
#include "Framework/zg/support/LockOrder.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace tavi {
namespace impl {

using q0lyn::E_ok;

namespace {
namespace service_client {

constexpr char const kEnvVerbose[] = "TAVI_TCP_CLIENT_VERBOSE";

}  // namespace service_client
}  // namespace

TaviServiceClient::TaviServiceClient(q0lyn::TaviConnectionInterface* connectionInterface)
    : logger_(msg::kServiceClientLoggerName), connectionInterface_(connectionInterface), socketSet_(&logger_, 0),
      verbose_(static_cast<uint32_t>(q0lyn::getEnvU64(service_client::kEnvVerbose, 0)))
{
    if (verbose_ != 0) {
        trace(msg::kClientVerbose, static_cast<int>(verbose_));
        socketSet_.setVerbose(verbose_);
    }
    eventThread_.reset(new TaviEventThread(this, msg::kServiceClientThreadLoggerName));
}

TaviServiceClient::~TaviServiceClient()
{
    if (verbose_ > 0)
        trace("%s", msg::kClientStopping);
    if (!eventThread_->isEventThread()) {
        eventThread_->stop(connectionInterface_, [this] {
            std::lock_guard<zg::OrderedMutex> lock(mapMutex_);
            for (Map::value_type& entry : connections_) {
                entry.second.adapter->disconnectAndCancel();
            }
        });
    }
    eventThread_.reset();
    Map connections;
    {
        std::lock_guard<zg::OrderedMutex> lock(mapMutex_);
        connections.swap(connections_);
    }
    for (Map::value_type& entry : connections)
        retiring_.push_back(std::move(entry.second));
    // Every connection's requests in flight are answered before any adapter
    // waits for its worker, which may wait for one of those answers.
    for (Connection& connection : retiring_)
        closeConnection(connection);
    for (Connection& connection : retiring_) {
        // A worker that does not end in time still uses its adapter and
        // socket: they stay, unreachable, until the process ends.
        if (!connection.adapter->stopWorker())
            TaviRpcAdapterTcp::keepUntilProcessEnd(std::move(connection.adapter), std::move(connection.socket));
        connection.adapter.reset();
    }
    retiring_.clear();
}

void TaviServiceClient::trace(char const* format, ...)
{
    va_list args;
    va_start(args, format);
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    logger_.logInfo("%s", text);
}

std::string TaviServiceClient::makeKey(std::string const& hostname, uint16_t port)
{
    return hostname + ":" + std::to_string(port);
}

size_t TaviServiceClient::getConnectionCount() const
{
    std::lock_guard<zg::OrderedMutex> lock(mapMutex_);
    return connections_.size();
}

int TaviServiceClient::connectService(std::string const& hostname, uint16_t port, uint32_t timeoutMs,
                                      std::string& errorText)
{
    if (verbose_ > 0)
        trace(msg::kClientConnectEnter, hostname.c_str(), static_cast<unsigned>(port),
              static_cast<unsigned>(timeoutMs));
    // Waits for the peer, or for another caller's connect, unless it fails at once.
    zg::ThreadWait::check(msg::kWaitForServicePeer);
    const std::string key = makeKey(hostname, port);
    int32_t code = reserve(key);
    if (code == E_ok) {
        Connection connection;
        try {
            code = open(connection, hostname, port, timeoutMs, errorText);
        } catch (...) {
            publish(key, nullptr);
            throw;
        }
        publish(key, code == E_ok ? &connection : nullptr);
        // A failed connection goes now, without a lock: its adapter goes
        // first and unregisters its channel, which refers to nothing else.
        connection.adapter.reset();
        connection.socket.reset();
    }
    if (verbose_ > 0)
        trace(msg::kClientConnectLeave, q0lyn::getErrorCodeName(code));
    return code;
}

int32_t TaviServiceClient::reserve(std::string const& key)
{
    for (;;) {
        {
            std::lock_guard<zg::OrderedMutex> lock(mapMutex_);
            if (connections_.count(key) != 0)
                return q0lyn::E_already_connected;
            if (connecting_.insert(key).second)
                return E_ok;
        }
        // Another caller connects to the same service: the outcome of its
        // attempt decides whether this one makes its own.
        zg::ThreadWait waiting(msg::kWaitForServiceConnect);
        std::unique_lock<zg::OrderedMutex> lock(mapMutex_);
        connectDone_.wait(lock, [&] { return connecting_.count(key) == 0; });
    }
}

int32_t TaviServiceClient::open(Connection& connection, std::string const& hostname, uint16_t port, uint32_t timeoutMs,
                                std::string& errorText)
{
    connection.socket.reset(new TaviTcpSocket(&logger_, verbose_));
    int32_t code = connection.socket->create();
    if (code == E_ok) {
        zg::ThreadWait waiting(msg::kWaitForServicePeer);
        code = connection.socket->connect(hostname, port, timeoutMs);
    }
    if (code != E_ok)
        return code;
    connection.adapter.reset(new TaviRpcAdapterTcp(&logger_));
    code = connection.adapter->attachClientSocket(connection.socket.get(), &socketSet_, connectionInterface_, verbose_);
    if (code == E_ok) {
        zg::ThreadWait waiting(msg::kWaitForServicePeer);
        code = connection.adapter->handshakeClient(errorText, timeoutMs);
    }
    return code;
}

void TaviServiceClient::publish(std::string const& key, Connection* connection)
{
    bool const added = connection != nullptr;
    {
        std::lock_guard<zg::OrderedMutex> lock(mapMutex_);
        connecting_.erase(key);
        if (added) {
            // In the set before anyone can find the entry, which the event
            // thread may remove and destroy from then on.
            socketSet_.addSocket(connection->socket.get());
            connections_.emplace(key, std::move(*connection));
        }
    }
    connectDone_.notify_all();
    if (added)
        socketSet_.stopWaitForEvent();
}

int TaviServiceClient::disconnectService(std::string const& hostname, uint16_t port)
{
    const std::string key = makeKey(hostname, port);
    std::lock_guard<zg::OrderedMutex> lock(mapMutex_);
    auto it = connections_.find(key);
    if (it == connections_.end())
        return q0lyn::E_not_connected;
    Connection& connection = it->second;
    int32_t code = E_ok;
    if (connection.adapter->getState() == TaviRpcAdapterTcp::Connected)
        code = connection.adapter->disconnect();
    if (connection.socket->isConnected())
        code = connection.socket->close();
    socketSet_.stopWaitForEvent();
    return code;
}

// ---- The event thread ----

void TaviServiceClient::waitForEvent()
{
    if (verbose_ > 0)
        trace("%s", msg::kClientWaitEnter);
    // Time-outs of connections fall due without activity on their sockets.
    uint32_t timeoutMs = TaviTcpSocketSet::kInfinite;
    {
        std::lock_guard<zg::OrderedMutex> lock(mapMutex_);
        for (Map::value_type const& entry : connections_)
            timeoutMs = std::min(timeoutMs, entry.second.adapter->msUntilDue());
    }
    socketSet_.waitForEvent(timeoutMs);
    if (verbose_ > 0)
        trace("%s", msg::kClientWaitLeave);
}

void TaviServiceClient::stopWaitForEvent()
{
    if (verbose_ > 0)
        trace("%s", msg::kClientStopWait);
    socketSet_.stopWaitForEvent();
}

void TaviServiceClient::processEvents()
{
    if (verbose_ > 0)
        trace("%s", msg::kClientProcessEnter);
    round_.clear();
    {
        std::lock_guard<zg::OrderedMutex> lock(mapMutex_);
        for (Map::value_type& entry : connections_)
            round_.push_back(&entry);
    }
    // Without the lock: the steps deliver messages, whose handlers may
    // connect or disconnect services. Entries leave the map only here.
    for (Map::value_type* entry : round_) {
        TaviRpcAdapterTcp& adapter = *entry->second.adapter;
        adapter.processEventsClient();
        if (!adapter.isClosed())
            continue;
        Connection connection;
        {
            std::lock_guard<zg::OrderedMutex> lock(mapMutex_);
            auto it = connections_.find(entry->first);
            connection = std::move(it->second);
            connections_.erase(it);
        }
        if (verbose_ > 0)
            trace("%s", msg::kClientRemoving);
        closeConnection(connection);
        // Its worker may still wait for an answer that only this thread
        // reads: it unregisters the channel when done and wakes this thread.
        connection.adapter->release(nullptr);
        retiring_.push_back(std::move(connection));
    }
    round_.clear();
    retiring_.erase(std::remove_if(retiring_.begin(), retiring_.end(),
                                   [](Connection const& connection) { return connection.adapter->isReleased(); }),
                    retiring_.end());
    if (verbose_ > 0)
        trace("%s", msg::kClientProcessLeave);
}

void TaviServiceClient::closeConnection(Connection& connection)
{
    if (connection.socket->isConnected())
        connection.socket->close();
    // Answered before the channel goes, so the responses can still be
    // routed; after the step's own cancel this answers nothing.
    connection.adapter->disconnectAndCancel();
    socketSet_.removeSocket(connection.socket.get());
}

}  // namespace impl
}  // namespace tavi
