#ifndef DEBUG_VOKA_SERVER_MESSAGES_H
#define DEBUG_VOKA_SERVER_MESSAGES_H

// Every text of the remote server's wire layers, in one place. Log-line texts
// go through vexal::vokaCommLog, which adds "server:VOKAComm: " in front and,
// for errors, ", GetLastError = " and the error number behind.

namespace vexal {
namespace msg {

// Transport: sockets and the listener.
constexpr char const kAllocatingSocketFailed[] = "Allocating socket failed!";
constexpr char const kIoctlSocketFailed[] = "ioctlsocket() failed";
constexpr char const kNoDelayFailed[] = "Could not setsockopt(NO_DELAY)";
constexpr char const kCouldNotResolve[] = "Could not resolve address of host: %s";
constexpr char const kBindingFailed[] = "Binding socket failed";
constexpr char const kNoPortInRange[] = "Failed to connect to any port in range";
// Why no listener was made, for the plug-in's error line: the system's text;
// the range's first and last port; its one port; the port and the system's
// text.
constexpr char const kListenNoSocket[] = "no socket: %s";
constexpr char const kListenPortsInUse[] = "every port from %d to %d is in use";
constexpr char const kListenPortInUse[] = "port %d is in use";
constexpr char const kListenPortFailed[] = "port %d: %s";
constexpr char const kAcceptFailed[] = "accept on socket failed";
constexpr char const kRecvFailed[] = "recv on connection failed, %d";
constexpr char const kRecvZero[] = "recv returned 0 size, client closed gracefully";
constexpr char const kSendError[] = "error during send, %d";
constexpr char const kInitFailed[] = "init() failed";

// Transport: the receiver thread.
constexpr char const kSelectFailed[] = "select failed!";
constexpr char const kBeforeSelect[] = "Before select on all sockets";
constexpr char const kAfterSelect[] = "After select, received signal on socket(s)";
constexpr char const kShutdownDetected[] = "After select, shutdown detected exiting loop";
constexpr char const kSignalOnListener[] = "Received signal on listener socket";
constexpr char const kNewClient[] = "New client connected, Channel ID = %d";
constexpr char const kRefusingClient[] =
    "Refusing new client connection attempt due to connection limit, Channel ID = %d";
constexpr char const kReceivedData[] = "Received data on Channel ID = %d";
constexpr char const kClientDisconnected[] = "Client Disconnected, channel id = %d";
constexpr char const kDisconnecting[] = "Disconnecting channel id = %d";
constexpr char const kSendingData[] = "Sending data size %d on channel %d";
constexpr char const kExceptionOnSocket[] = "Exception Received on socket, channel id: %d";
// Plain line on the standard output when an exception ends the thread.
constexpr char const kTcpCrash[] = "tcp crash\n";

// Transport: why a channel that would hold up the others is closed (level 1).
constexpr char const kFrameTooLong[] = "Closing channel id = %d: frame length %u above the limit of %u bytes";
constexpr char const kFrameStalled[] = "Closing channel id = %d: frame not completed within %u ms";
constexpr char const kSendStalled[] = "Closing channel id = %d: peer took no byte for %u ms";
constexpr char const kSendQueueFull[] = "Closing channel id = %d: more than %u bytes waiting to be sent";

// Connection server.
constexpr char const kWSAStartupFailed[] = "WSAStartup failed!";
constexpr char const kConnServerInitialized[] = "ConnServer initialized successfully";
constexpr char const kCreateListenerFailed[] =
    "conn = TCPIPConnection::createListener(m_listenAddress, m_startPort, m_endPort) failed";
constexpr char const kServerListening[] = "Server listening on port = %d";
constexpr char const kReceiverInitializeFailed[] = "m_ipcReceiver->initialize(conn) failed";
constexpr char const kReceiverStartFailed[] = "m_ipcReceiver->start() failed";
constexpr char const kConnServerStarted[] = "ConnServer started successfully";
constexpr char const kReceiverStopFailed[] = "m_ipcReceiver->stop() failed";
constexpr char const kConnServerNotRunning[] = "ConnServer wasn't running";
constexpr char const kConnServerStopped[] = "ConnServer stopped";
constexpr char const kBindUnknownName[] = "Channel id = %d left unbound: no target named \"%s\"";

// Call channel.
constexpr char const kCondTimeout[] = "cond timeout\n";
constexpr char const kOutOfSequence[] = "VOKAServer error:  Discard out-of-sequence response message %d %d\n";
constexpr char const kMalformedCallback[] = "VOKAServer: Dropping malformed CALLBACK packet\n";
constexpr char const kMalformedPacket[] = "VOKAServer warning: Dropping malformed packet\n";
constexpr char const kUnexpectedResponse[] = "VOKACallSender: Received unexpected response; discarding\n";
constexpr char const kSendingCall[] = "sending %d %d %d %d %s\n";
constexpr char const kResponseDebug[] = "response x[0]:%d x[1]:%d x[2]:%d x[3]:%d %s x[4]:%d / seq:%d\n";

// Per-target server.
constexpr char const kCannotAllocate[] = "VOKAServer::handleRequest: cannot allocate data buffer";
constexpr char const kCannotGetCacheLineSize[] = "VOKAServer::handleRequest: cannot get cache len size";
// One of the two above and its reason (the system's error text or the
// target's return code), on the standard error stream.
constexpr char const kRequestErrorLine[] = "%s: %s\n";
constexpr char const kVersionCommand[] = "TROX_VERSION ";
constexpr char const kAcceptsInputCommand[] = "AcceptsAppliInput";
constexpr char const kDefaultInputClient[] = "Debugger";

// Connection server.
constexpr char const kConnServerDebug[] = "VOKAConnServer: enable debug messages (vlevel=%d).\n";
constexpr char const kConnRequestDebug[] = "QEDIConnServer::handleRequest: %s\n";
constexpr char const kConnInvalidRequest[] = "VOKAConnServer::handleRequest: invalid request id '%d'\n";
constexpr char const kGetTargets[] = "QEDI_CONN_GET_TARGETS";
constexpr char const kHeartbeat[] = "QEDI_CONN_HEARTBEAT";
constexpr char const kShutdownRequest[] = "QEDI_CONN_SHUTDOWN";
constexpr char const kGetFeatures[] = "QEDI_CONN_GET_FEATURES";
constexpr char const kGetFactories[] = "QEDI_CONN_GET_FACTORIES";
constexpr char const kFactoryFeature[] = "SUPPORTS_VOKA20_FACTORY";

// Target registry.
constexpr char const kRegistryDebug[] = "VOKAServer: TCP-only-version p0\n";
constexpr char const kListeningPort[] = "VOKA server started listening to port %d\n";
// On the standard error stream whenever the server listens beyond loopback:
// the port; the address (its four bytes) and the port.
constexpr char const kListensEverywhere[] =
    "Warning: the remote VOKA server listens on every interface, port %d: debuggers on other hosts can connect, and "
    "the protocol has no authentication\n";
constexpr char const kListensBeyondLoopback[] =
    "Warning: the remote VOKA server listens on %u.%u.%u.%u, port %d: debuggers on other hosts can connect, and the "
    "protocol has no authentication\n";
constexpr char const kWrapperNotFound[] = "VOKAServer: wrapper not found\n";
constexpr char const kBrokerService[] = "_BROKER_CHANNEL_";
constexpr char const kDescriptionFile[] = "target.xml";
constexpr char const kEntryPort[] = "6666";

// Remote-connection plug-in.
constexpr char const kPluginName[] = "VOKAIPCRemoteConnection";
constexpr char const kPluginType[] = "REMOTE_CONNECTION";
constexpr char const kErrorLine[] = "Error: %s: %s%s\n";
constexpr char const kNoComponentRegistry[] = "cannot get ComponentRegistry interface";
constexpr char const kNoSimulationComponent[] = "cannot get vokaSimulation component";
constexpr char const kNoSimulation[] = "cannot get VOKASimulation interface";
constexpr char const kNoTargetInfos[] = "error: cannot GetTargetInfos";
constexpr char const kNoTargetVOKA[] = "error: failed to get VOKA interface for target ";
constexpr char const kNoTargetCallback[] = "error: failed to set VOKA callback for target ";
constexpr char const kNoBrokerComponent[] = "cannot get vokaBroker component";
constexpr char const kNoBroker[] = "cannot get VOKABroker interface";
constexpr char const kBindSpecified[] = "failed to bind to specified port (";
constexpr char const kBindAny[] = "failed to bind to any port in range";
// Between either bind message and the listener's reason (kListenPortsInUse...).
constexpr char const kBindReasonSeparator[] = ": ";
constexpr char const kSimulationComponent[] = "vokaSimulation";
constexpr char const kLoopback[] = "127.0.0.1";

// Call names.
constexpr char const kUnknownCallType[] = "Unknown Call Type";
constexpr char const kUnknownCall[] = "Unknown Call";

}  // namespace msg
}  // namespace vexal

#endif
