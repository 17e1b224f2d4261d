/*
 * Gives the server code its wording as named character arrays: error texts, log traces, handshake
 * and frame heads, and JSON descriptions of functions. A part of them is protocol rather than
 * prose, since peers parse the handshake lines, format tokens and event names, so changing such a
 * text changes what a client must understand. Longer messages are cut into heads and tails that
 * the caller joins around a run-time value, and the pieces fit only in the stated order. Format
 * strings fix both the order and the width of their arguments, so %llu needs an unsigned long long
 * and %s a null-terminated string. The arrays are constexpr at namespace scope and so have
 * internal linkage, which lets many source files include the header without clashing definitions.
 */
#ifndef FRAMEWORK_TAVI_SERVER_MESSAGES_H
#define FRAMEWORK_TAVI_SERVER_MESSAGES_H

// Every text that the Tavi server code prints or returns, in one place, one
// block per part of the library. Format strings take printf arguments in the
// order their comment gives.

namespace tavi {
namespace msg {

// ---- TCP transport: sockets, socket sets, wire protocol and connection
// adapter. ----

// Sockets. Programming errors (TaviInternalError):
constexpr char const kSocketAlreadyCreated[] = "TaviTcpSocket::create(): Socket was already created.";
// Tells a socket that has not been created from one that is already connected, which has the next
// text. Like the other programming errors here it ends without a line break, because it becomes
// the text of an error and not a log line.
constexpr char const kSocketConnectNotCreated[] = "TaviTcpSocket::connect(): Socket not yet created.";
constexpr char const kSocketAlreadyConnected[] = "TaviTcpSocket::connect(): Socket already connected.";
constexpr char const kSocketListenNotCreated[] = "TaviTcpSocket::bindAndListen(): Socket not yet created.";
// Covers the port arguments as such. A port that is valid but taken is a different failure, for
// which the server has kServerPortInUse and kServerPortsInUse.
constexpr char const kSocketInvalidPorts[] = "TaviTcpSocket::bindAndListen(): Invalid ports specified";
constexpr char const kSocketAcceptNotServer[] =
    "TaviTcpSocket::accept(): Socket must be a server socket (call bindAndListen() before accepting connections).";
// Traces of sockets.
constexpr char const kSocketCloseTrace[] = "TaviTcpSocket::close()\n";
// Ends in its own line break, as the traces do, because the logger adds none. Without it the next
// trace would continue on the same line.
constexpr char const kSocketSendNotConnected[] = "TaviTcpSocket::sendPendingData(): E_not_connected\n";
// Bytes sent (-1 on failure), the failure's number, bytes still queued.
constexpr char const kSocketSendTrace[] =
    "TaviTcpSocket::sendPendingData(): send() numBytes=%d, getLastError()=%d, pendingSendData.length()=%llu\n";
// Bytes received (-1 on failure), the failure's number.
constexpr char const kSocketReceiveTrace[] = "TaviTcpSocket::sendReceive(): recv() numBytes=%d, getLastError()=%d\n";
constexpr char const kSocketReceiveAborted[] = "TaviTcpSocket::sendReceive(): Connection aborted. Closing socket.\n";
// Joined by the compiler into one literal, so the log shows a single line. WSAECONNRESET is the
// Winsock code for a connection that the other side reset, as opposed to one it ended in order.
constexpr char const kSocketReceiveReset[] = "TaviTcpSocket::sendReceive(): Peer closed connection on error "
                                             "WSAECONNRESET. Closing our side as well.\n";
// A recv() that returns 0 on a stream socket means that the peer has finished sending in an
// orderly way. It is no failure, and no error number belongs to it, so it has a text apart from
// the -1 cases.
constexpr char const kSocketReceiveClosed[] =
    "TaviTcpSocket::sendReceive(): Read 0 bytes: Peer closed connection. Closing our side as well.\n";
constexpr char const kPeerAddressFormat[] = "%u.%u.%u.%u:%d";  // four address bytes, port

// Socket sets.
constexpr char const kSocketSetCreateFailed[] = "TaviTcpSocketSet: Error creating event.";
// Traces the request to end a wait, whereas kSocketSetWoken traces the waiting side noticing it.
// The pair shows in a log whether a wake-up reached the waiting thread.
constexpr char const kSocketSetStopWait[] = "TaviTcpSocketSet::stopWaitForEvent()\n";
constexpr char const kSocketSetConfiguring[] =
    "TaviTcpSocketSet::waitForEvent(): configuring WSAWaitForMultipleEvents()\n";
// 0 when the wake-up ended the wait, 1 when a socket did.
constexpr char const kSocketSetWaitDone[] =
    "TaviTcpSocketSet::waitForEvent(): WSAWaitForMultipleEvents() done. index=%d)\n";
// Running out of time is an ordinary end of a wait and is kept apart from kSocketSetError, where
// the wait itself failed.
constexpr char const kSocketSetTimeout[] = "TaviTcpSocketSet::waitForEvent(): E_timeout\n";
constexpr char const kSocketSetError[] = "TaviTcpSocketSet::waitForEvent(): E_socket_error\n";
// Belongs to the case that kSocketSetWaitDone shows as index 0: the wait ended through the wake-up
// and not through traffic on a socket.
constexpr char const kSocketSetWoken[] = "TaviTcpSocketSet::waitForEvent(): woken up by stopWaitForEvent()\n";

// Handshake: the client's request, then the server's replies.
constexpr char const kConnectRequestHead[] = "CONNECT / TaviRpc/1.0\r\nSupported-Formats: ";  // then the tokens and:
// The first line break ends the last header line and the second forms the empty line that ends the
// header. With one token the request reads "CONNECT / TaviRpc/1.0", then "Supported-Formats:
// TaviJson", then an empty line. The text is four bytes long but sizeof gives 5, as it counts the
// terminator.
constexpr char const kHeaderEnd[] = "\r\n\r\n";
// Already holds its closing empty line, as the other error replies do, so it is complete as it
// stands. A client that reads up to the empty line can then take a refusal the same way as an
// acceptance.
constexpr char const kReplyMissingStartLine[] = "TaviRpc/1.0 400 Bad Request (missing start-line)\r\n\r\n";
// Shares status 400 with the reply above; the words in brackets are what separates a start line
// that is absent from one that cannot be understood.
constexpr char const kReplyInvalidStartLine[] = "TaviRpc/1.0 400 Bad Request (invalid start-line)\r\n\r\n";
constexpr char const kReplyNotFound[] = "TaviRpc/1.0 404 Not found (please always specify '/' as path)\r\n\r\n";
// Status 505 serves both a foreign protocol and, in the next reply, an unsupported version of the
// right one. A client that needs to tell them apart has to look at the text after the number.
constexpr char const kReplyOnlyTaviRpc[] = "TaviRpc/1.0 505 Only supporting TaviRpc protocol\r\n\r\n";
constexpr char const kReplyVersionNotSupported[] = "TaviRpc/1.0 505 TaviRpc version not supported\r\n\r\n";
// Sent under a TaviRpc start line although it concerns an HTTP request. It uses status 400, unlike
// the unsupported TaviRpc version above, which gets 505.
constexpr char const kReplyHttpVersion[] = "TaviRpc/1.0 400 HTTP version not supported\r\n\r\n";
// HTTP requires a 405 reply to name the permitted methods, hence the extra Allow line before the
// empty line. The method appears twice in the text, and both places must agree.
constexpr char const kReplyMethodNotAllowed[] =
    "TaviRpc/1.0 405 Method Not Allowed (please specify CONNECT)\r\nAllow: CONNECT\r\n\r\n";
// Answers a client whose Supported-Formats list has no entry in common with the server's. The
// request was well formed, so this is a 501 and not one of the 400 replies.
constexpr char const kReplyNoCommonFormat[] = "TaviRpc/1.0 501 Not implemented (server does not support any of the "
                                              "formats supported by the client)\r\n\r\n";
// A constant, so the client receives the same three names whatever it offered. When the server
// gains or loses a format, this list has to change with it, or clients will choose from a wrong
// list.
constexpr char const kReplyOk[] =
    "TaviRpc/1.0 200 OK\r\nSupported-Formats: TaviU64Json, TaviJson, JsonRpcOverHttp\r\n\r\n";
// Stops right after "Sec-WebSocket-Accept: " because the value follows on the same line. That
// value is the Base64 form of a 20-byte SHA-1 digest and so has 28 characters. The header is
// complete only once the value, a line break, a protocol line and a final line break have been
// added.
constexpr char const kReplySwitchingProtocols[] =
    "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: upgrade\r\nSec-WebSocket-Accept: ";
// After the accept value: "\r\n", the protocol line of the format, "\r\n".
constexpr char const kReplyProtocolU64Json[] = "Sec-WebSocket-Protocol: TaviU64Json\r\n";
// The line break here ends just this header line; the one the caller adds afterwards makes the
// empty line. The token must be one that the client offered, as a WebSocket client drops a
// connection that answers with a protocol it did not ask for.
constexpr char const kReplyProtocolJson[] = "Sec-WebSocket-Protocol: TaviJson\r\n";
// Fixed by the WebSocket protocol. The server appends these 36 characters to the client's key as
// text, hashes the result with SHA-1 and returns the digest in Base64. Clients compute the same
// value, so a single changed character, even in letter case, makes them refuse the connection.
constexpr char const kWebSocketGuid[] = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
// A warning line; the logger adds nothing, so the caller ends it.
constexpr char const kWebSocketWithoutSha1[] = "WebSockets connection requested but SHA-1 algorithm is not available";

// Frame heads written by the sender.
constexpr char const kTaviJsonHeadFormat[] = "TaviJson:%lld:";  // the JSON text's byte length
// Leaves the header open: kHttpContentLengthFormat must follow, as it supplies the length and the
// empty line. Sent without it, the receiver would take the body for further header lines.
constexpr char const kHttpRequestHead[] =
    "POST / HTTP/1.1\r\nAccept: application/json-rpc\r\nContent-Type: application/json-rpc\r\n";
// The counterpart for messages that travel as a response, completed in the same way by
// kHttpContentLengthFormat.
constexpr char const kHttpResponseHead[] = "HTTP/1.1 200 OK\r\nContent-Type: application/json-rpc\r\n";
// For a body of 17 bytes this writes "Content-Length: 17" and the empty line, after which the body
// starts at once. The number counts bytes and not characters, so a letter that takes two bytes in
// UTF-8 counts twice; too small a number would leave the rest of the body to be read as the next
// message.
constexpr char const kHttpContentLengthFormat[] = "Content-Length: %lld\r\n\r\n";  // the body's byte length

// Receiving. Error lines, except where marked as information, each after the prefix.
constexpr char const kReceivePrefix[] = "TaviTcpServer::handleIncomingMessagesFromClient(): ";
// The length stands between the two colons of the frame head, as in "TaviJson:2:". If it cannot be
// read, the receiver does not know where the message ends.
constexpr char const kReceiveJsonLengthError[] = "Parse error in parsing length of TaviJson message.\n";
constexpr char const kReceiveImplausibleSize[] =
    "Received message of with implausible size (%llu). Ignoring.\n";  // the claimed size
// A line feed follows the JSON text, as in "TaviJson:2:{}" and then LF. Finding it in place
// confirms that the announced length matched the text; when it is absent, the length or the text
// was wrong.
constexpr char const kReceiveJsonMissingLf[] = "TaviJson: Missing trailing LF after message.\n";
constexpr char const kReceiveJsonParseError[] = "TaviJson: Error while parsing JSON:\n%s\n";  // the parser's text
constexpr char const kReceiveU64JsonMissingLf[] = "TaviU64Json: Missing trailing LF after message.\n";
// A frame whose bytes are no whole number of words, or shorter than the message they start.
constexpr char const kReceiveU64JsonBadLength[] = "TaviU64Json: Frame does not hold one whole message.\n";
// Re-syncing means looking for the start of a frame further on in the data instead of giving up
// the connection. The argument is an int, so a count held as size_t has to be converted before the
// call.
constexpr char const kReceiveGarbage[] = "Skipping %d bytes of received garbage. Re-syncing.\n";  // bytes skipped
constexpr char const kReceiveHttpHeaderError[] = "Parse error in parsing HTTP header.\n";
// Describes a normal state: the header has arrived but the body has not fully done so, as a stream
// socket may deliver a message in several pieces.
constexpr char const kReceiveWaitingForContent[] = "Waiting for full content.\n";  // information
// The start line after its first nine characters, the body.
constexpr char const kReceiveHttpError[] = "Receive HTTP error code %s\nMessage: %s";
// An HTTP header that grew past the limit (bytes) without "\r\n\r\n"; the connection closes.
constexpr char const kReceiveHeaderTooLong[] = "HTTP header longer than %llu bytes without its end. Closing "
                                               "connection.\n";
// The WebSocket counterpart of kReceiveWaitingForContent: a frame may be spread over several
// reads.
constexpr char const kReceiveWaitingForWebSocket[] = "Waiting for full WebSockets frame (set).\n";  // information
// The local log line for this violation; kCloseMixed is the text that goes to the peer. The frames
// of one WebSocket message share the type of the first frame, so text and binary data cannot be
// combined.
constexpr char const kReceiveWebSocketMixed[] =
    "Received combination of text and binary data from WebSockets socket.\n";
// A continuation frame carries no type of its own and takes that of the text or binary frame that
// began the message. With no such beginning its data cannot be interpreted. The peer's text for
// this is kCloseContinuation.
constexpr char const kReceiveWebSocketContinuation[] = "Received continuation frame without text/binary frame.\n";
// An opcode fills four bits of the frame head, so the number printed lies in 0..15.
// kCloseUnexpectedType is the matching text for the peer.
constexpr char const kReceiveWebSocketUnexpected[] = "Received unexpected WebSockets frame type %u.\n";  // the opcode
// A WebSocket message whose frames announce more than the limit; the connection closes.
constexpr char const kReceiveWebSocketTooLarge[] =
    "Received WebSockets message of implausible size (%llu). Closing connection.\n";  // the announced size
// Texts of WebSocket close frames.
constexpr char const kCloseMixed[] = "1002 Mixed binary/text data";
// The payload of a WebSocket control frame may not exceed 125 bytes, which bounds the length of
// the texts in this group. In the WebSocket protocol 1002 stands for a protocol error.
constexpr char const kCloseContinuation[] = "1002 Unexpected continuation frame";
// The one text of this group that reports no error: 1000 is the WebSocket code for a normal
// closure.
constexpr char const kCloseRequested[] = "1000 Client close requested";
constexpr char const kCloseUnexpectedType[] = "1002 Unexpected frame type";
// Goes with the log line kReceiveWebSocketTooLarge, which also gives the announced size; the peer
// gets only the reason. 1009 is the WebSocket code for a message too big to process.
constexpr char const kCloseTooLarge[] = "1009 Message too big";

// Connection adapter.
constexpr char const kNotConnectedResponse[] = "Tavi TCP client/server is not connected to a server/client.";
constexpr char const kJsonConversionFailed[] = "Error converting from U64JSON to JSON.";
// The request id in hexadecimal, the caller's instance id.
constexpr char const kConnectionLost[] =
    "Connection lost while waiting for a response (requestId=0x%llx, callerInstId=%llu)";
constexpr char const kAdapterSendingTrace[] =
    "TaviRpcAdapterTcp::taviHandleMessage(): sending over TCP (message=%s)\n";  // the message, annotated
// Shows the JSON text, while kAdapterSendingTrace shows the annotated message. A log that holds
// both lets the message be compared with its converted form.
constexpr char const kAdapterSendingJsonTrace[] =
    "TaviRpcAdapterTcp::taviHandleMessage(): sending JSON '%s'\n";  // the JSON text
// Bytes pending, the limit.
constexpr char const kAdapterThrottling[] =
    "TaviRpcAdapterTcp: pendingSendDataSize (%llu) exceeds limit %llu, throttling\n";
// Bytes pending, the limit, the bytes allowed beyond it, the peer's address.
constexpr char const kAdapterSendQueueFull[] = "TaviRpcAdapterTcp: pendingSendDataSize (%llu) exceeds limit %llu by "
                                               "more than %llu bytes, closing connection to %s\n";
// Milliseconds waited, the peer's address.
constexpr char const kAdapterWorkerStuck[] =
    "TaviRpcAdapterTcp: the connection's worker did not end within %llu ms; the connection to %s is left to it until "
    "the process ends\n";
// Bytes pending, the limit, milliseconds waited, the peer's address.
constexpr char const kAdapterThrottleTimeout[] = "TaviRpcAdapterTcp: pendingSendDataSize (%llu) still exceeds limit "
                                                 "%llu after %llu ms, closing connection to %s\n";
constexpr char const kAdapterReceiveEnter[] = "TaviRpcAdapterTcp::handleIncomingMessages(): enter\n";
// The 20 is part of the text and not an argument, so it must be edited along with the threshold in
// the code that prints it. The case is no error: the few bytes stay pending until more arrive.
constexpr char const kAdapterReceiveTooFew[] = "TaviRpcAdapterTcp::handleIncomingMessages(): leave (because less than "
                                               "20 bytes of received data available)\n";
// Received data may contain zero bytes, at which %s would stop, and line breaks, which would split
// the log line. Escaping the data first keeps all of it visible on one line.
constexpr char const kAdapterReceiveData[] = "TaviRpcAdapterTcp::handleIncomingMessages(): data='%s'\n";  // escaped
constexpr char const kAdapterReceiveLeave[] = "TaviRpcAdapterTcp::handleIncomingMessages(): leave\n";
constexpr char const kAdapterMalformatted[] = "TaviRpcAdapterTcp::handleIncomingMessage(): Ignoring malformatted "
                                              "message.\n";
constexpr char const kAdapterIncomingTrace[] =
    "TaviRpcAdapterTcp::handleIncomingMessage(message=%s)\n";  // the message, annotated
// The response's request id.
constexpr char const kAdapterUnknownResponse[] = "TaviRpcAdapterTcp::handleIncomingMessage(): Dropping response "
                                                 "(requestId=0x%llx): no such request was sent on this connection.\n";
// A notification carries no request id and gets no response. The sender could therefore never
// learn the instance id assigned to it, so such a registration is dropped instead of carried out.
constexpr char const kAdapterRegistrationNotification[] =
    "TaviRpcAdapterTcp::handleIncomingMessage(): Dropping instanceRegistry_registerInstance sent as a "
    "notification.\n";
// The peer's address.
constexpr char const kAdapterRemoteNotification[] = "TaviRpcAdapterTcp::handleIncomingMessage(): Dropping "
                                                    "notification to instance 0 from remote peer %s.\n";
// What the failure said.
constexpr char const kAdapterDroppedMessage[] =
    "TaviRpcAdapterTcp::handleIncomingMessage(): Dropping message that could not be delivered: %s\n";
// A request refused, or a notification dropped, behind a call in progress.
constexpr char const kAdapterWorkerFull[] =
    "a connection may have at most 4096 messages (32 MiB) waiting for a call in progress";
// A processing step that failed; what the failure said. The connection closes.
constexpr char const kAdapterStepFailed[] = "TaviRpcAdapterTcp: processing step failed, closing connection: %s\n";
// Answer to a request whose request id names a caller the connection may not speak for: the caller's id.
constexpr char const kAdapterForeignCaller[] =
    "Request id names caller instance %llu, which is not registered through this connection.";
// The state is printed as an int. An enum class value does not convert by itself when passed to a
// printf-like function, so it would need a cast.
constexpr char const kAdapterServerEnter[] =
    "TaviRpcAdapterTcp::tryToEstablishConnectionFromServerSide(): enter (state=%d)\n";
constexpr char const kAdapterServerState[] = "TaviRpcAdapterTcp::tryToEstablishConnectionFromServerSide(): state=%d\n";
// The result's name, the escaped reply.
constexpr char const kAdapterServerParsed[] =
    "TaviRpcAdapterTcp::tryToEstablishConnectionFromServerSide(): parseHeader()=%s, errorResponse='%s'\n";
// Printed with the state on the way out; compared with the enter line it shows whether this call
// moved the handshake forward.
constexpr char const kAdapterServerLeave[] =
    "TaviRpcAdapterTcp::tryToEstablishConnectionFromServerSide(): leave (state=%d)\n";
// A handshake that grew past the limit (bytes) without its end; the peer's address.
constexpr char const kAdapterHandshakeTooLong[] = "TaviRpcAdapterTcp::tryToEstablishConnectionFromServerSide(): "
                                                  "handshake header longer than %llu bytes from %s. Closing "
                                                  "connection.\n";
// The peer's address, the time-out in milliseconds.
constexpr char const kAdapterHandshakeTimeout[] =
    "TaviRpcAdapterTcp: no handshake from %s within %llu ms, closing connection\n";
constexpr char const kAdapterClientWaiting[] =
    "TaviRpcAdapterTcp::handshakeClient(): sending CONNECT and waiting for response\n";
// The number is the sending format in effect once the handshake is over, which depends on what
// both sides support and not on the client's wish alone.
constexpr char const kAdapterClientConnected[] =
    "TaviRpcAdapterTcp::handshakeClient(): connected (effectiveSendingFormat=%d)\n";
// The time-out, the escaped bytes received.
constexpr char const kAdapterClientTimeoutTrace[] =
    "TaviClient::handshakeClient(): timeout (no response for %d ms, peekPendingReceivedData()='%s')\n";
constexpr char const kHandshakeNotConnected[] = "Not connected.";
// Ends in a space because the number comes next. With 5000 and the tail the text reads "Timeout
// during handshake with server: No response for 5000 ms."
constexpr char const kHandshakeTimeoutHead[] = "Timeout during handshake with server: No response for ";
constexpr char const kHandshakeTimeoutTail[] = " ms.";
// Printed as an int, so a container's size() has to be converted first; on a 64-bit platform
// size_t is wider than %d expects.
constexpr char const kAdapterCancelTrace[] =
    "TaviRpcAdapterTcp::cancelInFlightRequests(): in_flight_requests.size() = %d\n";
constexpr char const kAdapterProcessServerEnter[] = "TaviRpcAdapterTcp::processEventsServer(): enter (state=%d)\n";
constexpr char const kAdapterProcessServerLeave[] = "TaviRpcAdapterTcp::processEventsServer(): leave (state=%d)\n";
constexpr char const kAdapterProcessClientEnter[] = "TaviRpcAdapterTcp::processEventsClient(): enter (state=%d)\n";
constexpr char const kAdapterProcessClientLeave[] = "TaviRpcAdapterTcp::processEventsClient(): leave (state=%d)\n";

// ---- Global instance: registry, routing, global functions and events,
// plug-ins, event thread. ----

// Identity of instance 0.
constexpr char const kGlobalInstanceVersion[] = "11.23.1";
constexpr char const kGlobalInstanceComponentName[] = "TaviGlobalInstance";
constexpr char const kGlobalLoggerName[] = "TaviGI";
// Follows the naming rules that kInfoRegisterInstance describes: dots separate the levels, the
// first level is one of component, client or framework, and each element is a C identifier.
constexpr char const kSimulationEngineName[] = "framework.SimulationEngine";
// Ordinary characters between quotes. The compiler does not evaluate the expression, so the text
// stays the same whatever the type is.
constexpr char const kGlobalTypeText[] = "std::remove_pointer<decltype(this)>::type";
constexpr char const kLogMessagesVariable[] = "TAVI_GLOBAL_INSTANCE_LOG_MESSAGES";

// Registry and routing.
// What a thread waits for, when the lock discipline ends the process: a
// channel's removal, a server's, worker's or event thread's end, the start
// of an event thread, the thread that destroys a server stopped on one of
// its own threads, a proxy's replacement, a service's connection, activity
// on a server's sockets.
constexpr char const kWaitForDeliveries[] = "the deliveries to a channel being removed";
// A lower-case phrase without a full stop, like the others of this group, so that it can follow
// words such as "waiting for" within a sentence.
constexpr char const kWaitForServerThread[] = "a server's thread to end";
constexpr char const kWaitForEventThreadStart[] = "an event thread to start";
constexpr char const kWaitForRetiredServer[] = "the destruction of a stopped server to end";
constexpr char const kWaitForSocketActivity[] = "activity on a server's sockets";
constexpr char const kWaitForProxyCalls[] = "the calls inside a proxy being replaced";
constexpr char const kWaitForServicePeer[] = "a service's answer to a connection";
constexpr char const kWaitForServiceConnect[] = "another caller's connection to the same service";
constexpr char const kInvalidChannelId[] = "Invalid channelId";
// A taken name "client.dbg" with the counter at 2 becomes "client.dbg_2". An underscore and digits
// keep the last element a C identifier, as instance names require; a dot would add a hierarchy
// level instead.
constexpr char const kUniquifySuffix[] = "_%llu";  // the counter
constexpr char const kRegisteredNewInstance[] =
    "TaviGlobalInstance: registered new instance '%s' with instId=%llu\n";  // name, id
constexpr char const kUnknownInstanceLine[] = "TaviGlobalInstance::taviHandleMessage(): unknown instance id %llu\n";
// The caller's text for the same event as the log line above. It has no line break and leaves out
// the id, which the caller put into the request itself.
constexpr char const kUnknownInstanceResponse[] =
    "unknown instance id in taviHandleMessage(), instance id not registered in instance registry";
constexpr char const kUnregisterEntered[] =
    "TaviGlobalInstance:unregisterInstanceAndGenerateEvent entered with aInstId=%llu\n";  // id
// Pairs with kUnregisterEntered. An entry without its exit in the log points to an unregistration
// that has not finished.
constexpr char const kUnregisterExit[] = "TaviGlobalInstance:unregisterInstanceAndGenerateEvent exit\n";
constexpr char const kDroppedInRouting[] =
    "TaviGlobalInstance::taviHandleMessage(): message for instance id %llu dropped: %s\n";      // id, exception text
constexpr char const kEventFailed[] = "TaviGlobalInstance: sending the event %s failed: %s\n";  // source, text

// Global functions.
constexpr char const kInvalidChannelLine[] =
    "TaviGlobalInstance::instanceRegistry_registerInstance(): channelId is not a valid channel\n";
// Ends with the opening quote, and the suffix starts with the closing one. The name "client.dbg"
// gives: instance "client.dbg" already registered and uniquify=false.
constexpr char const kAlreadyRegisteredPrefix[] = "instance \"";  // then the name and:
constexpr char const kAlreadyRegisteredSuffix[] = "\" already registered and uniquify=false";
constexpr char const kFailedToAddInstance[] = "failed to add instance";
// The limit is spelled out in the text, so it has to be changed together with the number that the
// check uses.
constexpr char const kTooManyInstancesOnConnection[] = "a connection may register at most 1024 instances";
// Names under this prefix belong to the adapter of the simulation's components.
constexpr char const kReservedInstancePrefix[] = "component.";
// Repeats the prefix inside the sentence, so a change to kReservedInstancePrefix is needed here as
// well. The dot belongs to the prefix: "component.root" begins with it, "components.root" does
// not.
constexpr char const kReservedInstanceName[] =
    "instance names beginning with \"component.\" are reserved for the components of the simulation";
constexpr char const kInstIdNotRegistered[] = "instance with this id is not registered in the instance registry";
constexpr char const kFailedToUnregister[] = "failed to unregister instance";
// The global instance answers the instanceRegistry functions. Without it no other instance could
// be registered, unregistered or looked up.
constexpr char const kGlobalInstanceStays[] = "the global instance cannot be unregistered";
// An unregistration over a connection of an instance registered elsewhere: the id; the log line adds the peer.
constexpr char const kUnregisterNotOwned[] =
    "instance %llu was not registered through this connection: a connection may unregister only its own instances";
constexpr char const kUnregisterRefusedLine[] =
    "TaviGlobalInstance: refused instanceRegistry_unregisterInstance (aInstId=%llu) from %s\n";
// A notification names no caller: the id, the peer.
constexpr char const kUnregisterNotificationDropped[] =
    "TaviGlobalInstance: dropped instanceRegistry_unregisterInstance (aInstId=%llu) sent as a notification by %s\n";
constexpr char const kErrorGettingProperties[] = "error while getting properties";
constexpr char const kNameNotRegistered[] = "instance with this name is not registered in the instance registry";
// Concerns the instanceSet argument described in kInfoSetStateAll, whose listed error is
// E_unknown_instance_id. The text does not say which id was unknown, so a caller that passes
// several has to check them itself.
constexpr char const kUnknownIdInInstanceSet[] = "Found an unknown instance id in instanceSet";
constexpr char const kServerAlreadyRunning[] = "Failed to start Tavi server. Tavi server is already running";
constexpr char const kServerNotRunningStop[] = "Cannot stop Tavi server. Tavi server is not running";
constexpr char const kServerNotRunningPort[] = "Failed to get server port. Tavi server is not running";
// With ports 7100 and 7163 the pieces form "tcpserver,port=7100,endport=7163", a connection spec
// in the syntax that kSpecHelp explains. The parameter names here must stay the same as those the
// spec parser knows.
constexpr char const kTcpServerSpecPort[] = "tcpserver,port=";  // then the first port and:
constexpr char const kTcpServerSpecEndPort[] = ",endport=";     // then the last port
constexpr char const kTcpServerUnavailable[] = "The Tavi TCP server is not available in this process";
// TCP ports have 16 bits and end at 65535, while numbers in requests may have 64. A value of 65536
// cut down to 16 bits would turn into port 0, so the size has to be tested before the conversion.
constexpr char const kPortTooLarge[] = "Port is too large";
constexpr char const kFailedToConnectService[] = "Failed to connect to TaviService";
constexpr char const kErrorConnectingService[] = "Error connecting to TaviService";
constexpr char const kServiceClientNotCreated[] = "Cannot disconnect Tavi Client.Tavi client not created";
constexpr char const kFailedToDisconnectService[] = "Failed to disconnect from TaviService.";
constexpr char const kServiceClientUnavailable[] = "The Tavi service client is not available in this process";
// The same five names appear in kFieldSeverityText and kInfoLoggerLogMessage. A level that is
// added or renamed has to be changed in all three places.
constexpr char const kUnsupportedSeverity[] = "Unsupported severity level value. Must be one of \"DEBUG\", \"INFO\", "
                                              "\"WARNING\", \"ERROR\", \"FATAL_ERROR\".";
constexpr char const kFailedToLogMessage[] = "Failed to log message";

// Requests that arrive over connections.
constexpr char const kSocketFdInProcessOnly[] =
    "socketfd is accepted only from callers inside this process, not over a connection";
// Both arguments are strings, so swapping them would compile without complaint and print the
// address as the function.
constexpr char const kRefusedRemoteLine[] = "TaviGlobalInstance: refused %s from %s\n";  // function, peer address

// Global event sources.
constexpr char const kRegistryChangedSource[] = "TAVI_INSTANCE_REGISTRY_CHANGED";
// Event source names are what clients use to ask for an event, so renaming one cuts off those that
// use the old name. This one comes first during a shutdown, while calls to other instances are
// still possible.
constexpr char const kShutdownEnterSource[] = "TAVI_SHUTDOWN_ENTER";
// Comes after kShutdownEnterSource. The order matters to receivers: last calls to other instances
// belong in the enter event, as none may be made once this one has arrived.
constexpr char const kShutdownLeaveSource[] = "TAVI_SHUTDOWN_LEAVE";
constexpr char const kLogMessageSource[] = "TAVI_LOG_MESSAGE";
constexpr char const kRegistryChangedSourceText[] =
    "This event is generated whenever the list of registered instances changed.";
constexpr char const kShutdownEnterSourceText[] =
    "This event is generated when the Tavi system is about to be shut down. This represents the last opportunity "
    "for instances to make calls to other remaining instances.";
constexpr char const kShutdownLeaveSourceText[] =
    "This event is generated when the Tavi system shut down is complete in the sense that from now on no instance "
    "should talk to any other instance. Instances can consider themselves unregistered from the instance registry "
    "upon receiving this event.";
constexpr char const kLogMessageSourceText[] =
    "This event emits global log messages generated by any instance. It typically emits log messages of "
    "simulation components.";
constexpr char const kFieldEventText[] = "Event which happened. Must be one of \"added\" or \"removed\"";
constexpr char const kFieldInstIdText[] = "Instance id of the instance which was just added/removed.";
// The event carries the name as well as the id, so a receiver told of a removal need not look the
// id up in a registry that may no longer hold it.
constexpr char const kFieldInstNameText[] = "Instance name of the instance which was just added/removed.";
constexpr char const kFieldMessageText[] = "Log message generated by any instance.";
constexpr char const kFieldSeverityText[] =
    "Severity level of the message. Must be one of DEBUG, INFO, WARNING, ERROR, FATAL_ERROR.";

// Plug-ins.
constexpr char const kPluginEntryPoint[] = "taviInitPlugin";
constexpr char const kFailedToOpenDso[] = "Failed to open DSO \"";        // then the path and kQuote
// For the entry point the text starts: Failed to find symbol "taviInitPlugin". A C++ plug-in has
// to declare that function extern "C", otherwise its exported name is mangled and the search by
// plain name does not find it.
constexpr char const kFailedToFindSymbol[] = "Failed to find symbol \"";  // then the name, kQuote, ": ", system text
// Closes the quote that kFailedToOpenDso and kFailedToFindSymbol leave open before the path or
// name.
constexpr char const kQuote[] = "\"";
constexpr char const kInvalidPluginEntry[] = "Invalid plugin entry point";
constexpr char const kPluginPrefix[] = "Plugin \"";  // then the path and:
constexpr char const kPluginAlreadyLoaded[] = "\" has already been loaded";
constexpr char const kErrorLoadingPlugin[] = "Error loading plugin";

// Event thread and connection workers.
constexpr char const kEventThreadName[] = "VLM Tavi Events";
// Exactly 15 characters, as is the event thread's name. Linux takes a thread name of at most 15
// characters plus the terminator and rejects a longer one, so neither name has room to grow.
constexpr char const kWorkerThreadName[] = "VLM Tavi Worker";

// Function descriptions, as instance_getFunctionInfo reports them.
constexpr char const kInfoRegisterInstance[] =
    "{\"description\": \"Registers a new instance in the global instance registry and assigns an instance id "
    "('instId') to it.\",\"args\": {\"instName\": {\"description\": \"Hierarchical instance name. Hierarchy levels "
    "are separated by dots ('.'). The first hierarchy level defines the class this instance belongs to, namely "
    "'component', 'client', or 'framework'. Instance names must not start or end with a dot and must not contain "
    "two adjacent dots. The instance name elements that are separated by dots must be C identifiers. For invalid "
    "instance names, E_invalid_instName is returned.\",\"type\": \"String\"},\"channelId\": {\"description\": "
    "\"For in-process instances, this is mandatory. It indicates the TaviInterface communication of the caller "
    "of this function. For out-of-process instances, for example ones that are connected using TCP, this is ignored "
    "and should be omitted.\",\"type\": \"NumberU64\",\"optional\": true},\"uniquify\": {\"description\": \"Iff "
    "True, uniquify name if 'instName' already exists, by appending a suffix to 'instName' such that 'instance' "
    "+ 'suffix' is a unique instance name. This should only ever be used by 'client' instances, for example debuggers "
    "and plug-ins, not by 'component' instances, which should choose a unique name based on the system hierarchy. "
    "Instances should use a meaningful stem as 'instName', for example the name of a debugger or a plug-in instance "
    "name.\",\"type\": \"Boolean\",\"optional\": true,\"defval\": false}},\"errors\": "
    "[\"E_invalid_instName\",\"E_instance_already_registered\"],\"retval\": "
    "{\"description\": \"Object containing the instId and the 'instName' of the registered instance. The opaque "
    "instance id uniquely and globally identifies the instance in the simulation until it is unregistered using "
    "instanceRegistry_unregisterInstance().\",\"type\": \"InstanceInfo\"}}";
// The compiler joins the pieces before anything reads them, so a piece may end in the middle of an
// object. It does not check the JSON, though: a lost comma or brace comes to light only when the
// text is parsed. The argument has no "optional" member and is therefore mandatory, unlike
// channelId above.
constexpr char const kInfoUnregisterInstance[] =
    "{\"description\": \"Unregisters an instance from the instance registry.\",\"args\": {\"aInstId\": "
    "{\"description\": "
    "\"Opaque number uniquely identifying the instance to be unregistered. This argument is intentionally not "
    "called 'instId' because this function is not targeted at the instance identified by this argument, but is "
    "targeted at the instance registry.\",\"type\": \"NumberU64\"}},\"errors\": "
    "[\"E_unknown_instance_id\"],\"retval\": "
    "{\"description\": \"Function has no return value.\",\"type\": \"Null\"}}";
// Two levels of escaping meet here. In the source, \\n puts a backslash and an n into the string,
// which a JSON parser then turns into a line break; a single \n would put a raw line break inside
// a JSON string, which JSON forbids. In the same way \\\" leaves \" for the parser, a quote that
// does not end the description.
constexpr char const kInfoGetList[] =
    "{\"description\": \"Gets a list of all instances, optionally filtered by a specific prefix.\\nOptionally "
    "also get the instance properties of all returned instances. This allows you to conveniently inspect the "
    "instance properties, for example to extract all core/CPU components, without first manually needing to call "
    "instance_getProperties() on all instances.\",\"args\": {\"prefix\": {\"description\": \"Only return instances "
    "whose hierarchical instance name starts exactly with 'prefix' or is exactly 'prefix'. Only complete parts "
    "of the hierarchical names are matched, that is, prefix=\\\"component.root.ram\\\" does not match "
    "\\\"component.root.ramdevice\\\", "
    "but does match \\\"component.root.ram.bank0\\\" and also matches \\\"component.root.ram\\\".\\nThe primary "
    "use case of 'prefix' is to conveniently query only a specific class of instances, for example all components "
    "of a simulation using prefix=\\\"component\\\".\\nIf this is missing or empty, all instances are returned. "
    "If no matching instance is found, an empty list is returned, rather than an error.\",\"type\": "
    "\"String\",\"optional\": "
    "true},\"getProperties\": {\"description\": \"Include instance properties in the returned instance infos. "
    "By default instance properties are not returned, just instId and instName. This is a convenience feature. "
    "Requesting properties calls instance_getProperties() on all returned instances since instance properties "
    "are not stored in the instance registry.\",\"type\": \"Boolean\",\"optional\": true}},\"errors\": [],\"retval\": "
    "{\"description\": \"InstanceInfo Objects describing the instances matching 'prefix', optionally including "
    "instance properties.\",\"type\": \"InstanceInfo[]\"}}";
constexpr char const kInfoGetInstanceInfoByInstId[] =
    "{\"description\": \"Gets the instance name for an instance id.\",\"args\": {\"aInstId\": {\"description\": "
    "\"Instance id of the instance to look up. This argument is intentionally not called 'instId' because this "
    "function is not targeted at the instance identified by this argument, but is targeted at the instance "
    "registry.\",\"type\": "
    "\"NumberU64\"}},\"errors\": [\"E_unknown_instance_id\"],\"retval\": {\"description\": \"InstanceInfo object "
    "containing the name and instId of an instance.\",\"type\": \"InstanceInfo\"}}";
// The reverse of the lookup by id, with the same result type, so a caller handles both answers
// alike. The error differs: an unknown name here, an unknown id there.
constexpr char const kInfoGetInstanceInfoByName[] =
    "{\"description\": \"Gets the instance Id for a named instance.\",\"args\": {\"instName\": {\"description\": "
    "\"Instance name of the instance to look up.\",\"type\": \"String\"}},\"errors\": "
    "[\"E_unknown_instance_name\"],\"retval\": "
    "{\"description\": \"InstanceInfo object containing the name and instId of an instance.\",\"type\": "
    "\"InstanceInfo\"}}";
// With instances 1, 2 and 3 and the set [2], enable=true runs 2 and stops 1 and 3, while
// enable=false stops 2 and runs 1 and 3. An empty set therefore acts on everything: enable=true
// stops all supporting instances, enable=false runs them all.
constexpr char const kInfoSetStateAll[] =
    "{\"description\": \"Updates the execution state of all instances in the system that support per-instance "
    "execution control. This is a convenience function, calling perInstanceExecution_setState() on all instances "
    "in the system that support it.\",\"args\": {\"enable\": {\"description\": \"Iff True, enable execution of "
    "instructions or processing of work items for instances in 'instanceSet' and disable execution for all other "
    "instances. Iff False, disable execution for instances in 'instanceSet' and enable execution for all other "
    "instances.\",\"type\": \"Boolean\"},\"instanceSet\": {\"description\": \"List of instance ids for which "
    "execution should be enabled or disabled, depending on 'enable'. All instances that are not in this list "
    "are set to the opposite state. Can be empty.\",\"type\": \"NumberU64[]\"}},\"errors\": "
    "[\"E_unknown_instance_id\"],\"retval\": "
    "{\"description\": \"Function has no return value.\",\"type\": \"Null\"}}";
// Passing the returned enabledSet to the function above with enable=true restores the recorded
// state, because the instances not listed are disabled. This holds while the same instances stay
// registered; an id that has gone since would be an unknown one.
constexpr char const kInfoGetStateAll[] =
    "{\"description\": \"Gets the execution state of all instances in the system that support per-instance execution "
    "control. This is a convenience function, calling perInstanceExecution_getState() on all instances in the "
    "system that support it.\",\"args\": {},\"errors\": [],\"retval\": {\"description\": \"Object containing "
    "two members: 'enabledSet' and 'disabledSet'. Each member is an array of NumberU64 containing the set of "
    "instance ids for which execution is enabled or disabled, respectively.\",\"type\": \"Object\"}}";
// Without parameters the range is 7100 to 7163, which is 64 ports. With port=7150 alone it is 7150
// to 7213, since the default end moves with the first port. kSpecHelp states the same syntax and
// defaults for people to read, so both texts change together.
constexpr char const kInfoTcpServerStart[] =
    "{\"description\": \"Start the Tavi server. This can be either a TCP server (by specifying "
    "connectionSpec=tcpserver) "
    "or the server is directly connected to a UNIX domain socket (by specifying "
    "connectionSpec=socketfd=N).\",\"args\": "
    "{\"connectionSpec\": {\"description\": \"Specify the type of server and its parameters. Supported connection "
    "types:\\n - tcpserver[,port=PORT][,endport=ENDPORT][,allowRemote]: Start TCP server on the first free port "
    "in the range [PORT..ENDPORT]. Default for PORT is 7100. Default for ENDPORT is PORT + 63. Only local connections "
    "are allowed, unless allowRemote is specified.\\n - socketfd=FD: Use socket file descriptor FD as an established "
    "UNIX domain socket connection.\\nGeneral parameters:\\n - verbose=N: Increase verbose level of server to "
    "level N (0..3).\",\"type\": \"String\"}},\"errors\": "
    "[\"E_server_already_running\",\"E_data_size_error\"],\"retval\": "
    "{\"type\": \"TcpServerStartResult\",\"description\": \"Parameters of the started server. TCP port number "
    "that the TCP server is listening on.\"}}";
constexpr char const kInfoTcpServerStop[] =
    "{\"description\": \"Stops the running Tavi server. Any instances connected using TCP are automatically "
    "unregistered "
    "in the process.\",\"args\": {},\"errors\": [\"E_server_not_running\"],\"retval\": {\"description\": \"Function "
    "has no return value.\",\"type\": \"Null\"}}";
// The start takes the first free port of a range, so the port in use is not known from the request
// alone. This function lets a later caller find it out.
constexpr char const kInfoTcpServerGetPort[] =
    "{\"description\": \"Gets the TCP port number that the Tavi server is listening on.\",\"args\": {},\"errors\": "
    "[\"E_server_not_running\"],\"retval\": {\"description\": \"TCP port number that the server is listening "
    "on.\",\"type\": \"NumberU64\"}}";
// Lists one error name for every way that loading can fail. The message, such as kFailedToOpenDso,
// kFailedToFindSymbol or kPluginAlreadyLoaded, is what tells the causes apart.
constexpr char const kInfoPluginLoad[] =
    "{\"description\": \"Loads a plug-in library.\",\"args\": {\"path\": {\"description\": \"Path to plug-in "
    "library to be loaded.\",\"type\": \"String\"}},\"errors\": [\"E_error_loading_plugin\"],\"retval\": "
    "{\"description\": "
    "\"List of InstanceInfo for instances registered by this plug-in.\",\"type\": \"InstanceInfo[]\"}}";
constexpr char const kInfoServiceConnect[] =
    "{\"description\": \"Connects to a local or remote Tavi service server.\",\"args\": {\"hostname\": "
    "{\"description\": "
    "\"Hostname of TaviService to connect to.\",\"type\": \"String\"},\"port\": {\"description\": \"Port of "
    "TaviService "
    "to connect to.\",\"type\": \"NumberU64\"}},\"errors\": "
    "[\"E_already_connected\",\"E_unknown_hostname\",\"E_socket_error\",\"E_not_compatible\",\"E_connection_refused\","
    "\"E_timeout\"],\"retval\": "
    "{\"description\": \"Function does not return a value.\",\"type\": \"Null\"}}";
// Takes the same host name and port as the connecting function. The pair identifies the
// connection, as no handle is returned, so a caller has to keep both values.
constexpr char const kInfoServiceDisconnect[] =
    "{\"description\": \"Disconnects from an already connected Tavi service server.\",\"args\": {\"hostname\": "
    "{\"description\": \"Hostname of the service to disconnect from.\",\"type\": \"String\"},\"port\": "
    "{\"description\": "
    "\"Port of the service to disconnect from.\",\"type\": \"NumberU64\"}},\"errors\": "
    "[\"E_socket_error\",\"E_not_connected\"],\"retval\": "
    "{\"description\": \"Function does not return a value.\",\"type\": \"Null\"}}";
// severityLevel is a string and not a number, so an unknown spelling can occur;
// E_unsupported_argument_value is listed for that kind of input.
constexpr char const kInfoLoggerLogMessage[] =
    "{\"description\": \"Emits a log message with a severity level.\",\"args\": {\"message\": {\"description\": "
    "\"The log message to emit.\",\"type\": \"String\"},\"severityLevel\": {\"description\": \"Severity level "
    "of the message. Must be one of DEBUG, INFO, WARNING, ERROR, FATAL_ERROR.\",\"type\": \"String\"}},\"errors\": "
    "[\"E_unsupported_argument_value\",\"E_internal_error\"],\"retval\": {\"description\": \"Function does not "
    "return a value.\",\"type\": \"Null\"}}";

// ---- TCP server, service client and connection specs. ----

// Connection specs (texts of TaviErrorExceptionString).
constexpr char const kSpecEmptyName[] =
    "Parameter name in parameter assignment must not be empy (got '";  // then the item and kSpecEmptyNameTail
// For the item "=5", which has a value but no name before the equals sign, the pieces end in: (got
// '=5').
constexpr char const kSpecEmptyNameTail[] = "')";
// With the value "abc" for port the four pieces read: Parse error in uint value 'abc' of parameter
// 'port'. The value is quoted as it was given, which makes stray characters visible.
constexpr char const kSpecBadUint[] = "Parse error in uint value '";  // then the value, kSpecOfParameter, name, "'"
constexpr char const kSpecBadBool[] = "Parse error in bool value '";  // the same
// Begins with the quote that closes the value and ends with the one that opens the name. It fits
// only between those two, with kSpecClosingQuote last.
constexpr char const kSpecOfParameter[] = "' of parameter '";
constexpr char const kSpecClosingQuote[] = "'";
// Reports parameters that nothing asked for. A misspelled name such as prot=7100 is thereby
// reported instead of being passed over while the default port is used.
constexpr char const kSpecUnused[] = "Unused parameter(s): ";  // then the names joined with kSpecUnusedSeparator
constexpr char const kSpecUnusedSeparator[] = ", ";
// Uses real line breaks because it is printed as it is, whereas the similar text in
// kInfoTcpServerStart holds \\n for a JSON parser to convert.
constexpr char const kSpecHelp[] =
    "Supported connection types:\ntcpserver[,port=PORT][,endport=ENDPORT][,allowRemote]\n  Start TCP server on the "
    "first free port in the range [PORT..ENDPORT]. Default for PORT is 7100. Default for ENDPORT is PORT + 63. Only "
    "local connections are allowed, unless allowRemote is specified.\n\nsocketfd=FD\n  Use socket file descriptor FD "
    "as an established UNIX domain socket connection.\n\nGeneral parameters:\n  verbose=N: Increase verbose level of "
    "TaviTcpServer to level N (0..3).\n";
// Both "tcpserver,socketfd=5" and a lone "port=7100" fall under this text: the first names two
// kinds of connection, the second none.
constexpr char const kSpecExactlyOne[] =
    "Exactly one out of \"tcpserver\", \"socketfd\" and \"help\" must be specified. Specify \"help\" to get a list of "
    "all supported connection types.";
constexpr char const kSpecError[] = "Error in connection parameters: ";  // then the unused names
// Port 0 counts as valid; given to bind(), it lets the system choose a free port. With the default
// end port of PORT + 63, the highest PORT whose whole range still fits is 65472, as 65472 + 63 is
// 65535.
constexpr char const kSpecPortOutOfRange[] = "port out of range [0..65535]";
constexpr char const kServerStartFailed[] = "Error starting TCP server.";
// Why, after kServerStartFailed: the range's first and last port; its one
// port; the port and the system's text; the system's text.
constexpr char const kServerPortsInUse[] = " Every port from %u to %u is in use.";
// For a range whose first and last port are the same, where "from 7100 to 7100" would read oddly.
// The leading space separates the sentence from kServerStartFailed, giving "Error starting TCP
// server. Port 7100 is in use."
constexpr char const kServerPortInUse[] = " Port %u is in use.";
constexpr char const kServerPortFailed[] = " Port %u: %s.";
// Names no port, since without a socket there is nothing that could be bound to one. The system's
// text is then the only detail to report.
constexpr char const kServerNoSocket[] = " No socket: %s.";
constexpr char const kServerAlreadyConnected[] = "Already connected.";
constexpr char const kServerSocketFdFailed[] = "Error initializing server on socketfd.";

// TCP server.
constexpr char const kTcpServerLoggerName[] = "framework.TcpServer";
constexpr char const kTcpServerThreadLoggerName[] = "TcpServerSock";
// Not the same text as kTcpServerLoggerName, which is "framework.TcpServer". One cannot stand in
// for the other where a name is compared or looked up.
constexpr char const kTcpServerShutdownInstance[] = "framework.TaviTcpServer";
// A function called by its name, so a misspelling is not found by the compiler but fails when the
// request is made, which is when kServerShutdownFailed is logged.
constexpr char const kRequestShutdown[] = "simulation_requestShutdown";
constexpr char const kServerVerbose[] = "TaviTcpServer: verbose logging enabled (level %d)\n";  // the level
// Shows the port that was really taken, which may lie above the first one requested when that was
// in use.
constexpr char const kServerStarted[] = "TaviTcpServer::startServer(): started on port %d\n";   // the port
// The handle is printed as unsigned long long because a Windows SOCKET is as wide as a pointer,
// while a UNIX descriptor is an int. The caller converts either one to that width.
constexpr char const kServerSocketFd[] = "TaviTcpServer::connectSocketFd(socketfd=%llu)\n";     // the handle
// On the standard error stream whenever the server listens beyond
// loopback, however that was asked for; the port.
constexpr char const kServerListensEverywhere[] =
    "Warning: the Tavi server listens on every interface, port %d: debuggers on other hosts can connect, and the "
    "protocol has no authentication\n";
constexpr char const kServerProcessEnter[] = "TaviTcpServer::processEvents() enter\n";
constexpr char const kServerProcessLeave[] = "TaviTcpServer::processEvents(): leave\n";
constexpr char const kServerNewConnection[] =
    "TaviTcpServer::processEvents(): new incoming connection from %s\n";                      // peer address
constexpr char const kServerRemoving[] = "TaviTcpServer: removing closed connection (%s)\n";  // peer address
// In this mode the server has the one connection it was given and does not listen for others. Once
// that client is gone no other can take its place, so the simulation is asked to end.
constexpr char const kServerSocketFdClosed[] =
    "TaviTcpServer: socketfd mode: Client disconnected: Calling simulation_requestShutdown()\n";
constexpr char const kServerWaitEnter[] = "TaviTcpServer::waitForEvent() enter\n";
// An enter line without this one after it shows that the thread is still blocked in the wait,
// which is normal while no client sends anything.
constexpr char const kServerWaitLeave[] = "TaviTcpServer::waitForEvent() leave\n";
constexpr char const kServerStopWait[] = "TaviTcpServer::stopWaitForEvent()\n";
constexpr char const kServerStopping[] = "TaviTcpServer: stopping and disconnecting from all clients\n";
// The system's reason, the pause in milliseconds. Logged once for a series of failures.
constexpr char const kServerAcceptFailed[] =
    "TaviTcpServer: accepting a connection failed (%s); accepting again in %u ms\n";
// The client has already disconnected when this call is made, so there is no peer left to receive
// the error and the log has to carry it.
constexpr char const kServerShutdownFailed[] =
    "TaviTcpServer: socketfd mode: simulation_requestShutdown() failed: %s\n";  // the error's text

// Service client.
constexpr char const kServiceClientLoggerName[] = "framework.ServiceClient";
constexpr char const kServiceClientThreadLoggerName[] = "ServiceClientSock";
constexpr char const kClientVerbose[] =
    "TaviServiceClient::TaviServiceClient(): verbose logging enabled (level %d)\n";  // the level
// Host name, port, time-out in milliseconds.
constexpr char const kClientConnectEnter[] =
    "TaviServiceClient::connectService(hostname=%s, port=%u, timeout=%u) enter\n";
// The name is that of a result code, such as E_timeout or E_connection_refused from the list in
// kInfoServiceConnect. Together with the enter line it shows which attempt ended in which way.
constexpr char const kClientConnectLeave[] = "TaviServiceClient::connectService(): leave (%s)\n";  // the code's name
constexpr char const kClientProcessEnter[] = "TaviServiceClient::processEvents() enter\n";
constexpr char const kClientProcessLeave[] = "TaviServiceClient::processEvents(): leave\n";
constexpr char const kClientRemoving[] = "TaviServiceClient: removing closed connection.\n";
constexpr char const kClientWaitEnter[] = "TaviServiceClient::waitForEvent() enter\n";
constexpr char const kClientWaitLeave[] = "TaviServiceClient::waitForEvent() leave\n";
// Printed by the side that ends the wait, so it may appear between the enter and leave lines of
// another thread.
constexpr char const kClientStopWait[] = "TaviServiceClient::stopWaitForEvent()\n";
constexpr char const kClientStopping[] = "TaviServiceClient: stopping and disconnecting from all servers.\n";

}  // namespace msg
}  // namespace tavi

#endif
