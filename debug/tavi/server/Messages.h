#ifndef DEBUG_TAVI_SERVER_MESSAGES_H
#define DEBUG_TAVI_SERVER_MESSAGES_H

// Every text that the Tavi server code prints or returns, in one place, one
// block per part of the library. Format strings take printf arguments in the
// order their comment gives.

namespace tavi {
namespace msg {

// ---- TCP transport: sockets, socket sets, wire protocol and connection
// adapter. ----

// Sockets. Programming errors (TaviInternalError):
constexpr char const kSocketAlreadyCreated[] = "TaviTcpSocket::create(): Socket was already created.";
constexpr char const kSocketConnectNotCreated[] = "TaviTcpSocket::connect(): Socket not yet created.";
constexpr char const kSocketAlreadyConnected[] = "TaviTcpSocket::connect(): Socket already connected.";
constexpr char const kSocketListenNotCreated[] = "TaviTcpSocket::bindAndListen(): Socket not yet created.";
constexpr char const kSocketInvalidPorts[] = "TaviTcpSocket::bindAndListen(): Invalid ports specified";
constexpr char const kSocketAcceptNotServer[] =
    "TaviTcpSocket::accept(): Socket must be a server socket (call bindAndListen() before accepting connections).";
// Traces of sockets.
constexpr char const kSocketCloseTrace[] = "TaviTcpSocket::close()\n";
constexpr char const kSocketSendNotConnected[] = "TaviTcpSocket::sendPendingData(): E_not_connected\n";
// Bytes sent (-1 on failure), the failure's number, bytes still queued.
constexpr char const kSocketSendTrace[] =
    "TaviTcpSocket::sendPendingData(): send() numBytes=%d, getLastError()=%d, pendingSendData.length()=%llu\n";
// Bytes received (-1 on failure), the failure's number.
constexpr char const kSocketReceiveTrace[] = "TaviTcpSocket::sendReceive(): recv() numBytes=%d, getLastError()=%d\n";
constexpr char const kSocketReceiveAborted[] = "TaviTcpSocket::sendReceive(): Connection aborted. Closing socket.\n";
constexpr char const kSocketReceiveReset[] = "TaviTcpSocket::sendReceive(): Peer closed connection on error "
                                             "WSAECONNRESET. Closing our side as well.\n";
constexpr char const kSocketReceiveClosed[] =
    "TaviTcpSocket::sendReceive(): Read 0 bytes: Peer closed connection. Closing our side as well.\n";
constexpr char const kPeerAddressFormat[] = "%u.%u.%u.%u:%d";  // four address bytes, port

// Socket sets.
constexpr char const kSocketSetCreateFailed[] = "TaviTcpSocketSet: Error creating event.";
constexpr char const kSocketSetStopWait[] = "TaviTcpSocketSet::stopWaitForEvent()\n";
constexpr char const kSocketSetConfiguring[] =
    "TaviTcpSocketSet::waitForEvent(): configuring WSAWaitForMultipleEvents()\n";
// 0 when the wake-up ended the wait, 1 when a socket did.
constexpr char const kSocketSetWaitDone[] =
    "TaviTcpSocketSet::waitForEvent(): WSAWaitForMultipleEvents() done. index=%d)\n";
constexpr char const kSocketSetTimeout[] = "TaviTcpSocketSet::waitForEvent(): E_timeout\n";
constexpr char const kSocketSetError[] = "TaviTcpSocketSet::waitForEvent(): E_socket_error\n";
constexpr char const kSocketSetWoken[] = "TaviTcpSocketSet::waitForEvent(): woken up by stopWaitForEvent()\n";

// Handshake: the client's request, then the server's replies.
constexpr char const kConnectRequestHead[] = "CONNECT / TaviRpc/1.0\r\nSupported-Formats: ";  // then the tokens and:
constexpr char const kHeaderEnd[] = "\r\n\r\n";
constexpr char const kReplyMissingStartLine[] = "TaviRpc/1.0 400 Bad Request (missing start-line)\r\n\r\n";
constexpr char const kReplyInvalidStartLine[] = "TaviRpc/1.0 400 Bad Request (invalid start-line)\r\n\r\n";
constexpr char const kReplyNotFound[] = "TaviRpc/1.0 404 Not found (please always specify '/' as path)\r\n\r\n";
constexpr char const kReplyOnlyTaviRpc[] = "TaviRpc/1.0 505 Only supporting TaviRpc protocol\r\n\r\n";
constexpr char const kReplyVersionNotSupported[] = "TaviRpc/1.0 505 TaviRpc version not supported\r\n\r\n";
constexpr char const kReplyHttpVersion[] = "TaviRpc/1.0 400 HTTP version not supported\r\n\r\n";
constexpr char const kReplyMethodNotAllowed[] =
    "TaviRpc/1.0 405 Method Not Allowed (please specify CONNECT)\r\nAllow: CONNECT\r\n\r\n";
constexpr char const kReplyNoCommonFormat[] = "TaviRpc/1.0 501 Not implemented (server does not support any of the "
                                              "formats supported by the client)\r\n\r\n";
constexpr char const kReplyOk[] =
    "TaviRpc/1.0 200 OK\r\nSupported-Formats: TaviU64Json, TaviJson, JsonRpcOverHttp\r\n\r\n";
constexpr char const kReplySwitchingProtocols[] =
    "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: upgrade\r\nSec-WebSocket-Accept: ";
// After the accept value: "\r\n", the protocol line of the format, "\r\n".
constexpr char const kReplyProtocolU64Json[] = "Sec-WebSocket-Protocol: TaviU64Json\r\n";
constexpr char const kReplyProtocolJson[] = "Sec-WebSocket-Protocol: TaviJson\r\n";
constexpr char const kWebSocketGuid[] = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
// A warning line; the logger adds nothing, so the caller ends it.
constexpr char const kWebSocketWithoutSha1[] = "WebSockets connection requested but SHA-1 algorithm is not available";

// Frame heads written by the sender.
constexpr char const kTaviJsonHeadFormat[] = "TaviJson:%lld:";  // the JSON text's byte length
constexpr char const kHttpRequestHead[] =
    "POST / HTTP/1.1\r\nAccept: application/json-rpc\r\nContent-Type: application/json-rpc\r\n";
constexpr char const kHttpResponseHead[] = "HTTP/1.1 200 OK\r\nContent-Type: application/json-rpc\r\n";
constexpr char const kHttpContentLengthFormat[] = "Content-Length: %lld\r\n\r\n";  // the body's byte length

// Receiving. Error lines, except where marked as information, each after the prefix.
constexpr char const kReceivePrefix[] = "TaviTcpServer::handleIncomingMessagesFromClient(): ";
constexpr char const kReceiveJsonLengthError[] = "Parse error in parsing length of TaviJson message.\n";
constexpr char const kReceiveImplausibleSize[] =
    "Received message of with implausible size (%llu). Ignoring.\n";  // the claimed size
constexpr char const kReceiveJsonMissingLf[] = "TaviJson: Missing trailing LF after message.\n";
constexpr char const kReceiveJsonParseError[] = "TaviJson: Error while parsing JSON:\n%s\n";  // the parser's text
constexpr char const kReceiveU64JsonMissingLf[] = "TaviU64Json: Missing trailing LF after message.\n";
// A frame whose bytes are no whole number of words, or shorter than the message they start.
constexpr char const kReceiveU64JsonBadLength[] = "TaviU64Json: Frame does not hold one whole message.\n";
constexpr char const kReceiveGarbage[] = "Skipping %d bytes of received garbage. Re-syncing.\n";  // bytes skipped
constexpr char const kReceiveHttpHeaderError[] = "Parse error in parsing HTTP header.\n";
constexpr char const kReceiveWaitingForContent[] = "Waiting for full content.\n";  // information
// The start line after its first nine characters, the body.
constexpr char const kReceiveHttpError[] = "Receive HTTP error code %s\nMessage: %s";
// An HTTP header that grew past the limit (bytes) without "\r\n\r\n"; the connection closes.
constexpr char const kReceiveHeaderTooLong[] = "HTTP header longer than %llu bytes without its end. Closing "
                                               "connection.\n";
constexpr char const kReceiveWaitingForWebSocket[] = "Waiting for full WebSockets frame (set).\n";  // information
constexpr char const kReceiveWebSocketMixed[] =
    "Received combination of text and binary data from WebSockets socket.\n";
constexpr char const kReceiveWebSocketContinuation[] = "Received continuation frame without text/binary frame.\n";
constexpr char const kReceiveWebSocketUnexpected[] = "Received unexpected WebSockets frame type %u.\n";  // the opcode
// A WebSocket message whose frames announce more than the limit; the connection closes.
constexpr char const kReceiveWebSocketTooLarge[] =
    "Received WebSockets message of implausible size (%llu). Closing connection.\n";  // the announced size
// Texts of WebSocket close frames.
constexpr char const kCloseMixed[] = "1002 Mixed binary/text data";
constexpr char const kCloseContinuation[] = "1002 Unexpected continuation frame";
constexpr char const kCloseRequested[] = "1000 Client close requested";
constexpr char const kCloseUnexpectedType[] = "1002 Unexpected frame type";
constexpr char const kCloseTooLarge[] = "1009 Message too big";

// Connection adapter.
constexpr char const kNotConnectedResponse[] = "Tavi TCP client/server is not connected to a server/client.";
constexpr char const kJsonConversionFailed[] = "Error converting from U64JSON to JSON.";
// The request id in hexadecimal, the caller's instance id.
constexpr char const kConnectionLost[] =
    "Connection lost while waiting for a response (requestId=0x%llx, callerInstId=%llu)";
constexpr char const kAdapterSendingTrace[] =
    "TaviRpcAdapterTcp::taviHandleMessage(): sending over TCP (message=%s)\n";  // the message, annotated
constexpr char const kAdapterSendingJsonTrace[] =
    "TaviRpcAdapterTcp::taviHandleMessage(): sending JSON '%s'\n";  // the JSON text
// Bytes pending, the limit.
constexpr char const kAdapterThrottling[] =
    "TaviRpcAdapterTcp: pendingSendDataSize (%llu) exceeds limit %llu, throttling\n";
// Bytes pending, the limit, milliseconds waited, the peer's address.
constexpr char const kAdapterThrottleTimeout[] = "TaviRpcAdapterTcp: pendingSendDataSize (%llu) still exceeds limit "
                                                 "%llu after %llu ms, closing connection to %s\n";
constexpr char const kAdapterReceiveEnter[] = "TaviRpcAdapterTcp::handleIncomingMessages(): enter\n";
constexpr char const kAdapterReceiveTooFew[] = "TaviRpcAdapterTcp::handleIncomingMessages(): leave (because less than "
                                               "20 bytes of received data available)\n";
constexpr char const kAdapterReceiveData[] = "TaviRpcAdapterTcp::handleIncomingMessages(): data='%s'\n";  // escaped
constexpr char const kAdapterReceiveLeave[] = "TaviRpcAdapterTcp::handleIncomingMessages(): leave\n";
constexpr char const kAdapterMalformatted[] = "TaviRpcAdapterTcp::handleIncomingMessage(): Ignoring malformatted "
                                              "message.\n";
constexpr char const kAdapterIncomingTrace[] =
    "TaviRpcAdapterTcp::handleIncomingMessage(message=%s)\n";  // the message, annotated
// The response's request id.
constexpr char const kAdapterUnknownResponse[] = "TaviRpcAdapterTcp::handleIncomingMessage(): Dropping response "
                                                 "(requestId=0x%llx): no such request was sent on this connection.\n";
constexpr char const kAdapterRegistrationNotification[] =
    "TaviRpcAdapterTcp::handleIncomingMessage(): Dropping instanceRegistry_registerInstance sent as a "
    "notification.\n";
// The peer's address.
constexpr char const kAdapterRemoteNotification[] = "TaviRpcAdapterTcp::handleIncomingMessage(): Dropping "
                                                    "notification to instance 0 from remote peer %s.\n";
// What the failure said.
constexpr char const kAdapterDroppedMessage[] =
    "TaviRpcAdapterTcp::handleIncomingMessage(): Dropping message that could not be delivered: %s\n";
// A processing step that failed; what the failure said. The connection closes.
constexpr char const kAdapterStepFailed[] = "TaviRpcAdapterTcp: processing step failed, closing connection: %s\n";
// Answer to a request whose request id names a caller the connection may not speak for: the caller's id.
constexpr char const kAdapterForeignCaller[] =
    "Request id names caller instance %llu, which is not registered through this connection.";
constexpr char const kAdapterServerEnter[] =
    "TaviRpcAdapterTcp::tryToEstablishConnectionFromServerSide(): enter (state=%d)\n";
constexpr char const kAdapterServerState[] = "TaviRpcAdapterTcp::tryToEstablishConnectionFromServerSide(): state=%d\n";
// The result's name, the escaped reply.
constexpr char const kAdapterServerParsed[] =
    "TaviRpcAdapterTcp::tryToEstablishConnectionFromServerSide(): parseHeader()=%s, errorResponse='%s'\n";
constexpr char const kAdapterServerLeave[] =
    "TaviRpcAdapterTcp::tryToEstablishConnectionFromServerSide(): leave (state=%d)\n";
// A handshake that grew past the limit (bytes) without its end; the peer's address.
constexpr char const kAdapterHandshakeTooLong[] = "TaviRpcAdapterTcp::tryToEstablishConnectionFromServerSide(): "
                                                  "handshake header longer than %llu bytes from %s. Closing "
                                                  "connection.\n";
constexpr char const kAdapterClientWaiting[] =
    "TaviRpcAdapterTcp::handshakeClient(): sending CONNECT and waiting for response\n";
constexpr char const kAdapterClientConnected[] =
    "TaviRpcAdapterTcp::handshakeClient(): connected (effectiveSendingFormat=%d)\n";
// The time-out, the escaped bytes received.
constexpr char const kAdapterClientTimeoutTrace[] =
    "TaviClient::handshakeClient(): timeout (no response for %d ms, peekPendingReceivedData()='%s')\n";
constexpr char const kHandshakeNotConnected[] = "Not connected.";
constexpr char const kHandshakeTimeoutHead[] = "Timeout during handshake with server: No response for ";
constexpr char const kHandshakeTimeoutTail[] = " ms.";
constexpr char const kAdapterCancelTrace[] =
    "TaviRpcAdapterTcp::cancelInFlightRequests(): in_flight_requests.size() = %d\n";
constexpr char const kAdapterProcessServerEnter[] = "TaviRpcAdapterTcp::processEventsServer(): enter (state=%d)\n";
constexpr char const kAdapterProcessServerLeave[] = "TaviRpcAdapterTcp::processEventsServer(): leave (state=%d)\n";
constexpr char const kAdapterProcessClientEnter[] = "TaviRpcAdapterTcp::processEventsClient(): enter (state=%d)\n";
constexpr char const kAdapterProcessClientLeave[] = "TaviRpcAdapterTcp::processEventsClient(): leave (state=%d)\n";

}  // namespace msg
}  // namespace tavi

#endif
