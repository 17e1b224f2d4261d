#include "debug/voka_server/ConnServer.h"

#include "Framework/zg/support/VLMEnvironmentVariables.h"
#include "debug/voka_server/IPCReceiver.h"
#include "debug/voka_server/MessageBuffer.h"
#include "debug/voka_server/Messages.h"
#include "debug/voka_server/TCPIPConnection.h"
#include "debug/voka_server/VOKACallChannel.h"
#include "debug/voka_server/VOKACommLog.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <system_error>

namespace vexal {

namespace {

constexpr uint32_t kConnectionRequest = 0;
constexpr uint32_t kBind = 7;
/// Characters of a client's name that a log line shows at most.
constexpr size_t kShownNameLength = 200;

/// A name as a log line shows it: cut, and every byte that is not a
/// printable ASCII character shown as '?', so that no client can write
/// lines of its own into the log.
std::string shownName(char const* name, uint32_t length)
{
    std::string shown(name, std::min<size_t>(length, kShownNameLength));
    for (char& c : shown) {
        if (c < 0x20 || c > 0x7E)
            c = '?';
    }
    return shown;
}

}  // namespace

ConnServer::ConnServer() : stallTimeoutMs_(IPCReceiver::kDefaultStallTimeoutMs) {}

ConnServer::~ConnServer()
{
    // Nothing can report from here: a stop whose log line cannot be made
    // still ends the server.
    try {
        stop();
    } catch (...) {
    }
}

bool ConnServer::initialize(std::string const& listenAddress, int startPort, int endPort, IConnectionCB* connectionCB)
{
    m_listenAddress = listenAddress;
    m_startPort = startPort;
    m_endPort = endPort;
    connectionCB_ = connectionCB;
    std::string level;
    if (VLMEnvironmentVariables::get_env_if_present("VOKA_COMM_LOG", level, true)) {
        char* end = nullptr;
        long const value = std::strtol(level.c_str(), &end, 10);
        if (end != level.c_str() && *end == '\0' && value >= 0 && value <= 3)
            setCommLogLevel(static_cast<int>(value));
    }
    vokaCommLog(CommLine::trace, msg::kConnServerInitialized);
    return true;
}

void ConnServer::registerService(std::string const& name, IRequestServer* server)
{
    services_[name] = server;
}

bool ConnServer::start()
{
    if (receiver_)
        return true;
    startFailure_.clear();
    TCPIPConnection* conn = TCPIPConnection::createListener(m_listenAddress, m_startPort, m_endPort, &startFailure_);
    if (conn == nullptr) {
        vokaCommLog(CommLine::error, msg::kCreateListenerFailed);
        return false;
    }
    vokaCommLog(CommLine::trace, msg::kServerListening, conn->port());
    listenedAddress_ = conn->address();
    receiver_ = std::make_unique<IPCReceiver>();
    if (!receiver_->initialize(conn)) {
        vokaCommLog(CommLine::error, msg::kReceiverInitializeFailed);
        startFailure_ = msg::kReceiverInitializeFailed;
        receiver_.reset();
        return false;
    }
    receiver_->setMessageCallback(this);
    receiver_->setConnectionCallback(this);
    receiver_->setStallTimeoutMs(stallTimeoutMs_);
    try {
        receiver_->start();
    } catch (std::system_error const&) {
        vokaCommLog(CommLine::error, msg::kReceiverStartFailed);
        startFailure_ = msg::kReceiverStartFailed;
        receiver_.reset();
        return false;
    }
    vokaCommLog(CommLine::trace, msg::kConnServerStarted);
    return true;
}

bool ConnServer::stop()
{
    if (!receiver_) {
        vokaCommLog(CommLine::trace, msg::kConnServerNotRunning);
        return true;
    }
    if (!receiver_->stop()) {
        vokaCommLog(CommLine::error, msg::kReceiverStopFailed);
        return false;
    }
    receiver_.reset();
    vokaCommLog(CommLine::trace, msg::kConnServerStopped);
    return true;
}

void ConnServer::setAccepting(bool accepting)
{
    if (receiver_)
        receiver_->setAccepting(accepting);
}

int ConnServer::port() const
{
    return receiver_ ? receiver_->port() : 0;
}

void ConnServer::onMessage(IChannel* channel, MessageBuffer& message)
{
    if (channel->getUserData() != nullptr) {
        if (connectionCB_ != nullptr)
            connectionCB_->handlePacket(Packet{message.size(), message.mutableData(), channel}, channel);
        return;
    }
    uint32_t word = 0;
    if (!message.readWord(&word))
        return;
    if (word == kConnectionRequest) {
        if (requests_ == nullptr)
            return;
        WireBytes const reply = requests_->handleConnectionRequest(channel, message.data(), message.size());
        if (!reply.empty())
            channel->send(reply.data(), static_cast<uint32_t>(reply.size()));
        return;
    }
    if (word != kBind)
        return;
    char const* name = nullptr;
    uint32_t length = 0;
    if (!message.readText(&name, &length))
        return;
    auto found = services_.find(std::string(name, length));
    if (found == services_.end()) {
        // Not answered: the client waits for its own time-out.
        vokaCommLogErrno(CommLine::error, 0, msg::kBindUnknownName, static_cast<int>(channel->getChannelId()),
                         shownName(name, length).c_str());
        return;
    }
    channel->setUserData(found->second);
    uint8_t bound[8];
    writeLE32(bound, kBind);
    writeLE32(bound + 4, 0);
    channel->send(bound, sizeof bound);
}

void ConnServer::onConnect(IChannel* /*channel*/) {}

void ConnServer::onDisconnect(IChannel* channel)
{
    if (channel->getUserData() != nullptr && connectionCB_ != nullptr)
        connectionCB_->channelClosed(channel);
}

}  // namespace vexal
