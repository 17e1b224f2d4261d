/*
 * Ties one TCP socket to the message interface of this process: it negotiates a wire format,
 * frames outgoing messages and delivers the ones the receiver cuts out of the stream. attach comes
 * first, then the handshake, then repeated processEvents steps that read, deliver and, once the
 * connection is gone, answer the requests still in flight. Messages not answered at once go from
 * the event thread to worker_, and later ones queue behind them. Sending threads and the steps
 * meet in state_, the socket's send queue and the in-flight list, which inFlightMutex_ guards.
 */
#include "Framework/tavi/server/TaviRpcAdapterTcp.h"

#include "Framework/tavi/JsonTextWriter.h"
#include "Framework/tavi/Messages.h"
#include "Framework/tavi/TaviErrorCode.h"
#include "Framework/tavi/TaviErrorException.h"
#include "Framework/tavi/TaviIncomingRequest.h"
#include "Framework/tavi/TaviLogger.h"
#include "Framework/tavi/TaviU64Json.h"
#include "Framework/tavi/TaviU64JsonKey.h"
#include "Framework/tavi/TaviU64JsonReader.h"
#include "Framework/tavi/TaviU64JsonWriter.h"
#include "Framework/tavi/TextUtils.h"
#include "Framework/tavi/instance/TaviRegistration.h"
#include "Framework/tavi/server/Messages.h"
#include "Framework/tavi/server/TaviChannelMembership.h"
#include "Framework/tavi/server/TaviEventThread.h"
#include "Framework/tavi/server/TaviTcpSocket.h"
#include "Framework/tavi/server/TaviTcpSocketSet.h"
#include "Framework/tavi/server/TaviWireFrameWriter.h"
#include "Framework/zg/support/DebuggerWait.h"
#include "Framework/zg/support/ThreadKept.h"

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <string_view>

namespace tavi {
namespace impl {

using namespace q0lyn::u64json;
using q0lyn::E_not_connected;
using q0lyn::E_ok;
using q0lyn::TaviErrorException;
using q0lyn::TaviInternalError;
using q0lyn::TaviU64JsonKey;
using q0lyn::TaviU64JsonWriter;

namespace {

using Clock = std::chrono::steady_clock;

// Names of environment variables that replace the default limits; the constructor reads them.
constexpr char const kEnvSendBufferLimit[] = "TAVI_TCP_SEND_BUFFER_LIMIT";
constexpr char const kEnvMaxFrameSize[] = "TAVI_TCP_MAX_FRAME_SIZE";
constexpr char const kEnvThrottleTimeout[] = "TAVI_TCP_THROTTLE_TIMEOUT";
constexpr char const kEnvHandshakeTimeout[] = "TAVI_TCP_HANDSHAKE_TIMEOUT";
// The one method whose parameters are rewritten before delivery, see deliverRegistration.
constexpr char const kRegisterInstance[] = "instanceRegistry_registerInstance";
constexpr TaviU64JsonKey kChannelId("channelId");
constexpr std::string_view kInstIdName = "instId";
constexpr std::string_view kChannelIdName = "channelId";
constexpr std::string_view kSendIntegersAsObjectsName = "__sendIntegersAsObjects";

// A sending thread keeps its JSON text buffer up to this size between messages.
constexpr size_t kKeptTextCapacity = size_t(1) << 20;

// An error response to requestId, addressed to its caller.
void writeErrorResponse(TaviU64JsonWriter& out, uint64_t requestId, int32_t code, std::string const& message)
{
    out.clear();
    // The upper half of a request id is the caller's instance id: a response to 0x0000000500000007
    // goes to instance 5.
    q0lyn::TaviU64JsonScope response = out.beginResponse(requestId >> 32);
    out[1] = requestId;
    // Widened as a signed number first, so that a negative code keeps its sign: -1 fills the word
    // with ones.
    out[3] = static_cast<uint64_t>(static_cast<int64_t>(code));
    // The words before the message text are set by index; the size has to cover them before
    // writeString appends behind them.
    out.setSize(4);
    out.writeString(message);
    response.finishResponse();
}

/// The entry of requestId in a list of requests in flight, or its end.
template <typename List>
auto findInFlight(List& list, uint64_t requestId)
{
    // Expects inFlightMutex_ to be held, and the iterator is good only while it stays held.
    return std::find_if(list.begin(), list.end(),
                        [requestId](auto const& entry) { return entry.requestId == requestId; });
}

uint64_t millisecondsSince(Clock::time_point start)
{
    // The steady clock does not run backwards, so the difference is not negative and the cast
    // keeps its value.
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

}  // namespace

// The worker gets two callbacks. The first handles a held message with defer false, so that it is
// not put straight back into the queue; the second wakes whoever waits on the socket set.
TaviRpcAdapterTcp::TaviRpcAdapterTcp(q0lyn::TaviLogger* logger)
    : sendBufferLimit_(q0lyn::getEnvU64(kEnvSendBufferLimit, kDefaultSendBufferLimit)), logger_(logger),
      throttleTimeoutMs_(q0lyn::getEnvU64(kEnvThrottleTimeout, kDefaultThrottleTimeoutMs)),
      handshakeTimeoutMs_(q0lyn::getEnvU64(kEnvHandshakeTimeout, kDefaultHandshakeTimeoutMs)), receiver_(logger),
      worker_([this](uint64_t const* words, size_t count) { handleDropping(words, count, false); },
              [this] {
                  // Null until attach has run.
                  if (socketSet_ != nullptr)
                      socketSet_->stopWaitForEvent();
              },
              kMaxHeldMessages, kMaxHeldBytes)
{
    receiver_.setMaxFrameSize(q0lyn::getEnvU64(kEnvMaxFrameSize, kDefaultMaxFrameSize));
}

TaviRpcAdapterTcp::~TaviRpcAdapterTcp()
{
    // The worker goes first: its messages use the channel and the members of this object, so
    // neither may disappear while it runs.
    worker_.stop(connectionInterface_);
    unregisterChannelOnce();
}

void TaviRpcAdapterTcp::unregisterChannelOnce()
{
    // The exchange lets one caller through, so release() and the destructor can both come here.
    // Without a connection the flag stays unset, because nothing was registered.
    if (connectionInterface_ == nullptr || channelReleased_.exchange(true))
        return;
    try {
        connectionInterface_->unregisterChannel(channelId_);
    } catch (std::exception const& e) {
        // Logged and not passed on, since the destructor calls this.
        trace(true, msg::kAdapterDroppedMessage, e.what());
    }
}

// Waits for the worker for kTeardownBound at most. False means that it still runs and still uses
// this adapter, which then must not be destroyed; keepUntilProcessEnd takes such an adapter.
bool TaviRpcAdapterTcp::stopWorker()
{
    if (worker_.stop(connectionInterface_, kTeardownBound))
        return true;
    trace(true, msg::kAdapterWorkerStuck, static_cast<unsigned long long>(kTeardownBound.count()),
          socket_ != nullptr ? socket_->getPeerAddressText().c_str() : "");
    return false;
}

// Takes over an adapter that cannot be destroyed yet, together with its socket, because the
// adapter holds only a plain pointer to that socket.
void TaviRpcAdapterTcp::keepUntilProcessEnd(std::unique_ptr<TaviRpcAdapterTcp> adapter,
                                            std::unique_ptr<TaviTcpSocket> socket)
{
    struct Kept
    {
        zg::OrderedMutex mutex{"TaviRpcAdapterTcp kept adapters", zg::LockRank::Leaf};
        std::vector<std::unique_ptr<TaviRpcAdapterTcp>> adapters;
        std::vector<std::unique_ptr<TaviTcpSocket>> sockets;
    };
    // Never destroyed: a worker may run until the process ends.
    static Kept* const kept = new Kept;
    std::lock_guard<zg::OrderedMutex> lock(kept->mutex);
    kept->adapters.push_back(std::move(adapter));
    if (socket != nullptr)
        kept->sockets.push_back(std::move(socket));
}

// Hands the last piece of work to the worker. The channel is unregistered before afterRelease
// runs, and a failure there is only logged, so the callback still gets its turn.
void TaviRpcAdapterTcp::release(std::function<void()> afterRelease)
{
    worker_.finish([this, after = std::move(afterRelease)] {
        unregisterChannelOnce();
        if (after)
            after();
    });
}

void TaviRpcAdapterTcp::trace(bool error, char const* format, ...) const
{
    if (logger_ == nullptr)
        return;
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    // This pass only measures. It uses up its argument list, hence the copy; the second pass below
    // formats with the original.
    int const length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    if (length > 0)
        std::vsnprintf(&text[0], text.size() + 1, format, args);
    va_end(args);
    // The finished text goes through "%s", so that a percent sign in a peer's data is not taken
    // for a format.
    if (error)
        logger_->logError("%s", text.c_str());
    else
        logger_->logInfo("%s", text.c_str());
}

int32_t TaviRpcAdapterTcp::attachServerSocket(TaviTcpSocket* socket, TaviTcpSocketSet* socketSet,
                                              q0lyn::TaviConnectionInterface* connection, uint32_t verbose)
{
    return attach(socket, socketSet, connection, verbose, Server);
}

int32_t TaviRpcAdapterTcp::attachClientSocket(TaviTcpSocket* socket, TaviTcpSocketSet* socketSet,
                                              q0lyn::TaviConnectionInterface* connection, uint32_t verbose)
{
    return attach(socket, socketSet, connection, verbose, Client);
}

// Common part of both attach functions. A missing or closed socket is refused before any member
// changes. Registration of the channel comes after the sink and the socket are set, since the
// connection can reach this adapter from then on.
int32_t TaviRpcAdapterTcp::attach(TaviTcpSocket* socket, TaviTcpSocketSet* socketSet,
                                  q0lyn::TaviConnectionInterface* connection, uint32_t verbose, Role role)
{
    if (socket == nullptr || !socket->isConnected())
        return q0lyn::E_socket_error;
    verbose_ = verbose;
    receiver_.setVerbose(verbose);
    socket_ = socket;
    socketSet_ = socketSet;
    connectionInterface_ = connection;
    messageSink_ = connection->getTaviInterface();
    // A membership that is already set is kept. If the connection does not implement the interface
    // the pointer stays null, and the methods that use it have a rule for that case.
    if (membership_ == nullptr)
        membership_ = dynamic_cast<TaviChannelMembership*>(connection);
    origin_.peerAddress = socket->getPeerAddressText();
    origin_.loopback = socket->isPeerLoopback();
    channelId_ = connection->registerChannel(this);
    origin_.channelId = channelId_;
    // The worker gets its own copy, taken once the channel id is in. Deliveries write the caller
    // and the stamp into their origin, and the two threads would overwrite each other's in a
    // shared one.
    workerOrigin_ = origin_;
    handshakeStart_ = Clock::now();
    role_ = role;
    // A server waits for the peer's header in its steps. A client stays Disconnected, the state
    // handshakeClient demands before it starts.
    state_.store(role == Server ? Handshaking : Disconnected);
    return E_ok;
}

void TaviRpcAdapterTcp::setState(State state)
{
    state_.store(state);
}

bool TaviRpcAdapterTcp::isPeerLoopback() const
{
    return socket_ != nullptr && socket_->isPeerLoopback();
}

size_t TaviRpcAdapterTcp::getInFlightRequestCount() const
{
    std::lock_guard<zg::OrderedMutex> lock(inFlightMutex_);
    return inFlightRequests_.size();
}

bool TaviRpcAdapterTcp::isClosed() const
{
    // The socket may be closed while the state still says Connected, until the next step notices,
    // so both are asked.
    return getState() == Disconnected || socket_ == nullptr || !socket_->isConnected();
}

// ---- Sending ----

void TaviRpcAdapterTcp::taviHandleMessage(uint64_t const* message)
{
    // Without a socket a response or notification is dropped, but a request goes on to be refused
    // below, so that its caller gets an answer.
    if (socket_ == nullptr && topByte(message[0]) != 0xE0)
        return;
    // The first word holds the kind in its top byte (0xE0 request, 0xE1 notification, 0xE2
    // response) and the length in words in its low 48 bits.
    const size_t length = static_cast<size_t>(message[0] & kLow48);
    if (topByte(message[0]) == 0xE0) {
        const uint64_t requestId = message[1];
        // Sent while a request of a peer's instance is delivered, on its
        // behalf: its answers are meant for that registration of the caller.
        q0lyn::TaviRequestOrigin const* origin = q0lyn::currentRequestOrigin();
        std::shared_ptr<q0lyn::TaviRegistration const> const* caller =
            origin != nullptr && origin->callerRegistration != nullptr &&
                    origin->callerRegistration->getInstId() == requestId >> 32
                ? &origin->callerRegistration
                : nullptr;
        bool refused = false;
        {
            // Checked and recorded under one hold, so that a request either is
            // answered by cancelInFlightRequests or refused here, never neither.
            std::lock_guard<zg::OrderedMutex> lock(inFlightMutex_);
            // cancelled_ is tested as well as the socket: after cancelInFlightRequests has emptied
            // the list, a new entry would wait for an answer nobody gives.
            refused = cancelled_ || socket_ == nullptr || !socket_->isConnected();
            if (!refused)
                inFlightRequests_.push_back(InFlight{requestId, caller != nullptr ? *caller : nullptr});
        }
        // Answered after the mutex is released, because the sink may send again through this
        // adapter on the same thread.
        if (refused) {
            if (messageSink_ != nullptr) {
                TaviU64JsonWriter response;
                writeErrorResponse(response, requestId, E_not_connected, msg::kNotConnectedResponse);
                messageSink_->taviHandleMessage(response.data());
            }
            return;
        }
        try {
            queueMessage(message, length);
        } catch (...) {
            std::lock_guard<zg::OrderedMutex> lock(inFlightMutex_);
            // The caller learns of the failure from the exception, so the entry goes, or a later
            // cancel would answer the request too. A cancel in between may already have taken it,
            // hence the test.
            auto it = findInFlight(inFlightRequests_, requestId);
            if (it != inFlightRequests_.end())
                inFlightRequests_.erase(it);
            throw;
        }
    } else {
        queueMessage(message, length);
    }
    flushSendData();
}

void TaviRpcAdapterTcp::queueMessage(uint64_t const* message, size_t words)
{
    if (verbose_ > 2) {
        const std::string text = q0lyn::u64JsonToJsonString(message, 3);
        trace(false, msg::kAdapterSendingTrace, text.c_str());
    }
    // Per thread: senders on several threads frame at the same time.
    struct Head;
    struct Text;
    // The two local types serve only as tags that give the thread two separate strings. Both keep
    // their memory from one message to the next.
    std::string& head = zg::threadKept<std::string, Head>();
    std::string& text = zg::threadKept<std::string, Text>();
    const Format format = effectiveSendingFormat_;
    switch (format) {
    case TaviU64Json:
    case WebSocketTaviU64Json: {
        const uint64_t bytes = uint64_t(words) * 8;
        // Tested before the size is narrowed to 32 bits for the frame head.
        if (bytes > TaviWireReceiver::kImplausibleSize)
            throw TaviInternalError(msg::kMessageTooLarge);
        char u64Head[TaviWireFrameWriter::kU64JsonHeadSize];
        std::string_view pieces[3];
        if (format == TaviU64Json) {
            TaviWireFrameWriter::u64JsonHead(u64Head, static_cast<uint32_t>(bytes));
            pieces[0] = std::string_view(u64Head, sizeof u64Head);
        } else {
            // Opcode 2 marks a binary WebSocket frame.
            TaviWireFrameWriter::webSocketHead(2, bytes, head);
            pieces[0] = head;
        }
        // The words go out straight from the caller's memory, without a copy into a frame buffer.
        pieces[1] = std::string_view(reinterpret_cast<char const*>(message), static_cast<size_t>(bytes));
        pieces[2] = TaviWireFrameWriter::tail(format);
        // Head, payload and tail go in one call; handed over singly, they could mix with the
        // pieces of another sending thread.
        socket_->sendOrAppendPendingSendData(pieces, 3);
        break;
    }
    case TaviJson:
    case JsonRpcOverHttp:
    case WebSocketTaviJson: {
        text.clear();
        // Set by a registration that carries the flag, possibly on another thread, hence the
        // atomic read.
        int const style = sendIntegersAsObjects_.load() ? 1 : 0;
        if (q0lyn::appendU64JsonWordsAsJsonText(style, message, words, text) != 0)
            throw TaviInternalError(msg::kJsonConversionFailed);
        if (verbose_ > 1)
            trace(false, msg::kAdapterSendingJsonTrace, text.c_str());
        // The head is built after the text because it states the text's size.
        TaviWireFrameWriter::textHead(format, topByte(message[0]) == 0xE2, text.size(), head);
        std::string_view const pieces[3] = {head, text, TaviWireFrameWriter::tail(format)};
        socket_->sendOrAppendPendingSendData(pieces, 3);
        // One huge message does not pin its text's memory to the thread.
        if (text.capacity() > kKeptTextCapacity)
            std::string().swap(text);
        break;
    }
    default:
        // Format 1 is never negotiated.
        break;
    }
}

// Sends what the socket takes now, leaves the rest queued and ends the connection if the queue has
// outgrown its hard bound. A failed send just returns; the next step finds out about the socket.
void TaviRpcAdapterTcp::flushSendData()
{
    if (socket_ == nullptr || socket_->sendPendingData() != E_ok)
        return;
    // Part of the data is still queued: the thread waiting on the set is woken so that its next
    // round can go on sending.
    if (socketSet_ != nullptr && socket_->hasPendingSendData())
        socketSet_->stopWaitForEvent();
    // With a limit of 300, a pending size of 100 has to return on the first comparison below; the
    // unsigned subtraction in the second would wrap to a huge excess.
    uint64_t const pending = socket_->getPendingSendDataSize();
    // No sender waits for one peer: every peer the sending thread serves
    // would wait with it (the simulation thread answers them all). Above the
    // limit the connection's step holds back reading from the peer
    // (holdBack) and gives it up after the throttle time-out; a queue that
    // grows further meanwhile gives it up at once.
    if (pending <= sendBufferLimit_ || pending - sendBufferLimit_ <= kMaxQueuedBeyondLimit)
        return;
    trace(true, msg::kAdapterSendQueueFull, static_cast<unsigned long long>(pending),
          static_cast<unsigned long long>(sendBufferLimit_), static_cast<unsigned long long>(kMaxQueuedBeyondLimit),
          socket_->getPeerAddressText().c_str());
    disconnect();
}

// Closes the socket and records the loss, also when the close reports an error. Requests in flight
// are not answered here, because a sending thread may be the caller; the next step does that, and
// the wake-up below brings it on.
int32_t TaviRpcAdapterTcp::disconnect()
{
    int32_t result = E_ok;
    if (socket_ != nullptr && socket_->isConnected())
        result = socket_->close();
    setState(Disconnected);
    if (socketSet_ != nullptr)
        socketSet_->stopWaitForEvent();
    return result;
}

// For a caller that does not rely on a further step. The socket is closed first, so a request made
// while the cancel runs is refused.
void TaviRpcAdapterTcp::disconnectAndCancel()
{
    disconnect();
    cancelInFlightRequests();
}

void TaviRpcAdapterTcp::closeWebSocket(std::string const& text)
{
    std::string head;
    // Opcode 8 is the WebSocket close frame, with the text as its payload.
    TaviWireFrameWriter::webSocketHead(8, text.size(), head);
    std::string_view const pieces[2] = {head, text};
    socket_->appendPendingSendData(pieces, 2);
    // One attempt without waiting: what the socket does not take now is lost with the close.
    socket_->sendPendingData();
    if (socket_->isConnected())
        socket_->close();
    setState(Disconnected);
}

void TaviRpcAdapterTcp::onPing()
{
    std::string pong;
    // Opcode 10 is the WebSocket pong.
    TaviWireFrameWriter::webSocketHead(10, 0, pong);
    socket_->appendPendingSendData(pong);
    flushSendData();
}

// ---- Steps ----

void TaviRpcAdapterTcp::processEventsServer()
{
    // Marks the thread as serving connections for the length of the step; handleIncomingMessage
    // asks for this mark when it decides whether to pass a message to the worker.
    TaviEventThread::ServingScope serving;
    if (verbose_ > 1)
        trace(false, msg::kAdapterProcessServerEnter, static_cast<int>(getState()));
    guardStep([this] {
        if (getState() == Handshaking) {
            socket_->sendReceive();
            tryToEstablishConnectionFromServerSide();
            // A peer that never finishes its handshake holds a connection for nothing.
            if (getState() == Handshaking && millisecondsSince(handshakeStart_) >= handshakeTimeoutMs_) {
                trace(true, msg::kAdapterHandshakeTimeout, socket_->getPeerAddressText().c_str(),
                      static_cast<unsigned long long>(handshakeTimeoutMs_));
                disconnect();
            }
        }
        // Tested anew and not as an else: a handshake that has just succeeded goes on to the first
        // messages, which may have arrived together with the header.
        if (getState() == Connected && !holdBack())
            receiveStep();
    });
    // Outside the guarded part, so that every way of losing the connection ends here, an exception
    // in the step included. Repeating it is harmless, as the list is empty after the first time.
    if (getState() == Disconnected)
        cancelInFlightRequests();
    if (verbose_ > 1)
        trace(false, msg::kAdapterProcessServerLeave, static_cast<int>(getState()));
}

// The client's counterpart has no handshake part, because handshakeClient finishes that before the
// steps begin. A step on a connection that is not Connected therefore only cancels.
void TaviRpcAdapterTcp::processEventsClient()
{
    TaviEventThread::ServingScope serving;
    if (verbose_ > 1)
        trace(false, msg::kAdapterProcessClientEnter, static_cast<int>(getState()));
    guardStep([this] {
        if (getState() == Connected && !holdBack())
            receiveStep();
    });
    if (getState() == Disconnected)
        cancelInFlightRequests();
    if (verbose_ > 1)
        trace(false, msg::kAdapterProcessClientLeave, static_cast<int>(getState()));
}

// Decides whether this step may read from the peer; true means no. The send queue is given one
// chance to drain before it is judged, and the throttle time runs only while consecutive steps
// find it above the limit.
bool TaviRpcAdapterTcp::holdBack()
{
    uint64_t pending = socket_->getPendingSendDataSize();
    if (pending > sendBufferLimit_ && socket_->sendPendingData() == E_ok)
        pending = socket_->getPendingSendDataSize();
    // A closed socket also ends the pause and returns false, so that receiveStep runs and records
    // the loss.
    if (pending <= sendBufferLimit_ || !socket_->isConnected()) {
        if (heldBack_) {
            heldBack_ = false;
            socket_->setReceivePaused(false);
        }
        return false;
    }
    if (!heldBack_) {
        heldBack_ = true;
        // Set only when a pause begins. Renewing it on later steps would keep the time-out from
        // being reached.
        heldBackSince_ = Clock::now();
        socket_->setReceivePaused(true);
        if (verbose_ > 0)
            trace(false, msg::kAdapterThrottling, static_cast<unsigned long long>(pending),
                  static_cast<unsigned long long>(sendBufferLimit_));
    } else if (millisecondsSince(heldBackSince_) >= throttleTimeoutMs_) {
        trace(true, msg::kAdapterThrottleTimeout, static_cast<unsigned long long>(pending),
              static_cast<unsigned long long>(sendBufferLimit_),
              static_cast<unsigned long long>(millisecondsSince(heldBackSince_)),
              socket_->getPeerAddressText().c_str());
        // True is still returned, so nothing more is read; the check at the end of the step then
        // answers the requests in flight.
        disconnect();
    }
    return true;
}

// Two reasons to hand on no more messages in this step: their bytes have used up the budget, or
// the peer leaves so much unread that the send queue is above its limit.
bool TaviRpcAdapterTcp::isHoldingBack()
{
    return stepBytes_ >= kStepBudgetBytes || socket_->getPendingSendDataSize() > sendBufferLimit_;
}

// Tells the waiting thread how long it may sleep before this connection needs a step even without
// socket activity. A server's handshake and a pause have deadlines; otherwise only messages left
// in the buffer matter.
uint32_t TaviRpcAdapterTcp::msUntilDue() const
{
    uint64_t limit;
    Clock::time_point since;
    if (getState() == Handshaking && role_ == Server) {
        limit = handshakeTimeoutMs_;
        since = handshakeStart_;
    } else if (heldBack_ && getState() == Connected) {
        limit = throttleTimeoutMs_;
        since = heldBackSince_;
    } else {
        // Messages left for a later step are handled once the others had theirs.
        return moreHeld_ && getState() == Connected ? 0 : TaviTcpSocketSet::kInfinite;
    }
    const uint64_t waited = millisecondsSince(since);
    // With a limit of 5000 and 1200 waited this gives 3800. The first test keeps the subtraction
    // from wrapping, and the cap of kInfinite - 1 keeps a very long deadline from being read as no
    // deadline.
    return waited >= limit ? 0
                           : static_cast<uint32_t>(std::min<uint64_t>(limit - waited, TaviTcpSocketSet::kInfinite - 1));
}

void TaviRpcAdapterTcp::receiveStep()
{
    // A peer is read no faster than its messages are handled.
    const int32_t result = moreHeld_ ? socket_->sendPendingData() : socket_->sendReceive();
    // On success the buffer is worked through even if no new bytes came, which is how messages
    // left by an earlier step get their turn. E_timeout is no failure and changes nothing; other
    // codes end the connection.
    if (result == E_ok) {
        handleIncomingMessages();
    } else if (result != q0lyn::E_timeout) {
        if (socket_->isConnected())
            socket_->close();
        setState(Disconnected);
    }
    // An orderly close by the peer leaves the state as it was.
    if (!socket_->isConnected())
        setState(Disconnected);
}

template <typename Step>
void TaviRpcAdapterTcp::guardStep(Step step)
{
    // The steps run on the owner's event thread: a failure ends the
    // connection, never the thread.
    try {
        step();
    } catch (std::exception const& e) {
        trace(true, msg::kAdapterStepFailed, e.what());
        disconnect();
    }
}

// One attempt at the server's half of the handshake, repeated by each step until the header is
// complete. Pending send data or an unfinished header leaves the state at Handshaking.
void TaviRpcAdapterTcp::tryToEstablishConnectionFromServerSide()
{
    if (verbose_ > 0)
        trace(false, msg::kAdapterServerEnter, static_cast<int>(getState()));
    if (!socket_->isConnected()) {
        setState(Disconnected);
        if (verbose_ > 0)
            trace(false, msg::kAdapterServerState, static_cast<int>(getState()));
    } else if (getState() == Handshaking && !socket_->hasPendingSendData()) {
        socket_->takeReceivedData(receiver_.buffer());
        const size_t headerEnd = receiver_.findHeaderEnd();
        if (headerEnd == std::string_view::npos) {
            // Without this bound a peer that sends no end of header would make the buffer grow
            // until the handshake time-out.
            if (receiver_.buffer().size() > TaviWireHandshake::kMaxHeaderSize) {
                trace(true, msg::kAdapterHandshakeTooLong,
                      static_cast<unsigned long long>(TaviWireHandshake::kMaxHeaderSize),
                      socket_->getPeerAddressText().c_str());
                disconnect();
                if (verbose_ > 0)
                    trace(false, msg::kAdapterServerState, static_cast<int>(getState()));
            }
        } else {
            const TaviWireHandshake::ServerDecision decision = TaviWireHandshake::decideServer(
                receiver_.buffer().view().substr(0, headerEnd), preferredFormat_, logger_);
            if (verbose_ > 0) {
                const std::string escaped = q0lyn::jsonEscapeString(decision.reply, false);
                trace(false, msg::kAdapterServerParsed, q0lyn::getErrorCodeName(decision.result), escaped.c_str());
            }
            formatsSupportedByPeer_ = decision.formats;
            if (decision.result != E_ok) {
                socket_->appendPendingSendData(decision.reply);
                flushSendData();
                // The refusal gets a bounded time to leave before the close.
                const Clock::time_point start = Clock::now();
                // A set of its own, so that this wait concerns the refused socket and no other
                // connection.
                TaviTcpSocketSet lingering(logger_, verbose_);
                lingering.addSocket(socket_);
                while (socket_->isConnected() && millisecondsSince(start) < kRefusalLingerMs) {
                    socket_->sendReceive();
                    if (!socket_->hasPendingSendData())
                        break;
                    lingering.waitForEvent(static_cast<uint32_t>(kRefusalLingerMs - millisecondsSince(start)));
                }
                disconnect();
            } else {
                // Format and receiver are set up before the state turns Connected, because the
                // same step may then go straight on to reading messages.
                effectiveSendingFormat_ = decision.format;
                webSocketAcceptKey_ = decision.webSocketAccept;
                // headerEnd is where the four-byte terminator starts, so a header of 120 bytes
                // takes 124 with it. A header that is not removed stays in the buffer, where the
                // receiver meets it again in the chosen format.
                if (decision.removeHeader)
                    receiver_.discardFront(headerEnd + 4);
                receiver_.setFormat(decision.format);
                if (!decision.reply.empty()) {
                    // Queued before any message is handled, so the answers of this step follow the
                    // reply on the wire.
                    socket_->appendPendingSendData(decision.reply);
                    flushSendData();
                }
                setState(Connected);
            }
            if (verbose_ > 0)
                trace(false, msg::kAdapterServerState, static_cast<int>(getState()));
        }
    }
    if (verbose_ > 0)
        trace(false, msg::kAdapterServerLeave, static_cast<int>(getState()));
}

// Runs the client's half on the calling thread and blocks for up to about timeoutMs. Each failure
// fills errorText. A time-out leaves the socket open and the state Disconnected, whereas a
// refusal, an overlong header or a lost socket ends in disconnect().
int32_t TaviRpcAdapterTcp::handshakeClient(std::string& errorText, uint32_t timeoutMs)
{
    if (socket_ == nullptr || !socket_->isConnected() || role_ == Server || getState() != Disconnected) {
        errorText = msg::kHandshakeNotConnected;
        return q0lyn::E_socket_error;
    }
    std::unique_ptr<TaviTcpSocketSet> waiting;
    try {
        waiting.reset(new TaviTcpSocketSet(logger_, verbose_));
    } catch (TaviErrorException const& e) {
        errorText = e.getMessage();
        return e.getErrorCode();
    }
    waiting->addSocket(socket_);
    socket_->appendPendingSendData(TaviWireHandshake::connectRequest(preferredFormat_));
    flushSendData();
    if (verbose_ > 0)
        trace(false, "%s", msg::kAdapterClientWaiting);
    const Clock::time_point start = Clock::now();
    for (;;) {
        // The result is not needed: a lost socket is noticed further down. It is tested after the
        // header on purpose, so that a peer which answers with a refusal and closes at once is
        // still reported by its answer.
        socket_->sendReceive();
        socket_->takeReceivedData(receiver_.buffer());
        // An answer counts only once the request has left completely.
        const size_t headerEnd = socket_->hasPendingSendData() ? std::string_view::npos : receiver_.findHeaderEnd();
        if (headerEnd != std::string_view::npos) {
            // A copy, because the next line removes these bytes from the buffer and errorText may
            // still need them.
            const std::string header(receiver_.buffer().view().substr(0, headerEnd));
            // Whatever followed the header stays in the buffer for the first receive step.
            receiver_.discardFront(headerEnd + 4);
            const TaviWireHandshake::ClientDecision decision =
                TaviWireHandshake::decideClient(header, preferredFormat_, logger_);
            formatsSupportedByPeer_ = decision.formats;
            if (decision.result != E_ok) {
                errorText = header;
                disconnect();
                return decision.result;
            }
            effectiveSendingFormat_ = decision.format;
            receiver_.setFormat(decision.format);
            setState(Connected);
            if (verbose_ > 0)
                trace(false, msg::kAdapterClientConnected, static_cast<int>(effectiveSendingFormat_));
            return E_ok;
        }
        if (receiver_.buffer().size() > TaviWireHandshake::kMaxHeaderSize) {
            trace(true, msg::kAdapterHandshakeTooLong,
                  static_cast<unsigned long long>(TaviWireHandshake::kMaxHeaderSize),
                  socket_->getPeerAddressText().c_str());
            // Only the start of the overlong data goes into the error text.
            errorText = std::string(receiver_.buffer().view().substr(0, 256));
            disconnect();
            return q0lyn::E_not_compatible;
        }
        if (!socket_->isConnected()) {
            errorText = msg::kHandshakeNotConnected;
            disconnect();
            return q0lyn::E_socket_error;
        }
        // Read once for both the test and the wait: at 300 of 1000 ms the wait is 700, and the
        // difference cannot wrap. The test follows an attempt, so even a time-out of 0 makes one
        // pass.
        const uint64_t elapsed = millisecondsSince(start);
        if (elapsed >= timeoutMs)
            break;
        waiting->waitForEvent(static_cast<uint32_t>(timeoutMs - elapsed));
    }
    if (verbose_ > 0) {
        const std::string escaped = q0lyn::jsonEscapeString(receiver_.buffer().view(), false);
        trace(false, msg::kAdapterClientTimeoutTrace, static_cast<int>(timeoutMs), escaped.c_str());
    }
    errorText = std::string(msg::kHandshakeTimeoutHead) + std::to_string(timeoutMs) + msg::kHandshakeTimeoutTail;
    return q0lyn::E_timeout;
}

void TaviRpcAdapterTcp::handleIncomingMessages()
{
    if (verbose_ > 1)
        trace(false, "%s", msg::kAdapterReceiveEnter);
    // Cleared first, so that the early return below lets the next step read from the socket again.
    moreHeld_ = false;
    socket_->takeReceivedData(receiver_.buffer());
    // What this step hands on was read by now.
    receivedStamp_ = zg::DebuggerWait::nextStamp();
    if (receiver_.buffer().size() < TaviWireReceiver::kMinHeldBytes) {
        if (verbose_ > 1)
            trace(false, "%s", msg::kAdapterReceiveTooFew);
        return;
    }
    // onMessage adds to this count while the receiver works, and isHoldingBack compares it with
    // the budget.
    stepBytes_ = 0;
    const TaviWireReceiver::Result result = receiver_.process(*this);
    // Both conditions are needed. Bytes left without a used-up budget may be the start of an
    // unfinished message; marking them as held would stop reading from the socket, and the rest
    // could not arrive.
    moreHeld_ = stepBytes_ >= kStepBudgetBytes && receiver_.buffer().size() >= TaviWireReceiver::kMinHeldBytes;
    if (result == TaviWireReceiver::Close) {
        // WebSocket peers are told the reason in a close frame; the other formats just see the
        // connection end.
        if (effectiveSendingFormat_ == WebSocketTaviU64Json || effectiveSendingFormat_ == WebSocketTaviJson)
            closeWebSocket(receiver_.closeText());
        else
            disconnect();
    }
    if (verbose_ > 1)
        trace(false, "%s", msg::kAdapterReceiveLeave);
}

void TaviRpcAdapterTcp::onMessage(uint64_t const* words, size_t count)
{
    // Counted in bytes, eight to a word, and also for messages that are only passed to the worker.
    stepBytes_ += count * 8;
    // Behind a message the worker holds, in order; a response may be what
    // it waits for.
    bool const behind = worker_.isBusy() && !(count != 0 && topByte(words[0]) == 0xE2);
    handleDropping(words, count, behind);
}

void TaviRpcAdapterTcp::handleDropping(uint64_t const* words, size_t count, bool defer)
{
    // The receive step runs on the owner's event thread, the rest on the
    // worker: nothing may leave either.
    try {
        // With defer false, handleIncomingMessage may still choose the worker once it has read the
        // method name.
        if (defer)
            deferToWorker(words, count);
        else
            handleIncomingMessage(words, count);
    } catch (std::exception const& e) {
        trace(true, msg::kAdapterDroppedMessage, e.what());
    } catch (...) {
        trace(true, msg::kAdapterDroppedMessage, "");
    }
}

void TaviRpcAdapterTcp::deferToWorker(uint64_t const* words, size_t count)
{
    // The stamp travels with the message, because receivedStamp_ will belong to a later read by
    // the time the worker gets to it.
    if (worker_.post(words, count, receivedStamp_))
        return;
    // The message may come here unchecked, so its id is read only if the second word exists. A
    // request that finds the worker full is answered with an error; other kinds have no one
    // waiting and are logged.
    if (count >= 2 && topByte(words[0]) == 0xE0)
        answerPeer(words[1], q0lyn::E_index_out_of_range, msg::kAdapterWorkerFull);
    else
        trace(true, msg::kAdapterDroppedMessage, msg::kAdapterWorkerFull);
}

bool TaviRpcAdapterTcp::isAnsweredAtOnce(uint64_t destInstId, std::string const& method) const
{
    // Without a membership each message counts as answered at once, so this rule sends none to the
    // worker.
    return membership_ == nullptr || membership_->isAnsweredAtOnce(destInstId, method);
}

// ---- Delivering received messages ----

void TaviRpcAdapterTcp::handleIncomingMessage(uint64_t const* words, size_t count)
{
    // The count is tested first, as an empty message has no first word to look at.
    if (count == 0 || topNibble(words[0]) != 0xE) {
        trace(true, "%s", msg::kAdapterMalformatted);
        return;
    }
    unsigned const type = topByte(words[0]);
    const uint64_t length = words[0] & kLow48;
    // A response needs five words, a request or notification four. A stated length of 10 in 8
    // received words is refused below, since later reads rely on the length.
    const uint64_t minimum = type == 0xE2 ? 5 : 4;
    if ((type != 0xE0 && type != 0xE1 && type != 0xE2) || length < minimum || length > count) {
        // A request whose id can be read is still answered.
        if (type == 0xE0 && count >= 2)
            answerPeer(words[1], q0lyn::E_malformatted_request, msg::kReceivedMalformattedRequest);
        else
            trace(true, "%s", msg::kAdapterMalformatted);
        return;
    }
    if (verbose_ > 2) {
        std::string text;
        q0lyn::appendU64JsonWordsAsJsonText(3, words, static_cast<size_t>(length), text);
        trace(false, msg::kAdapterIncomingTrace, text.c_str());
    }
    const uint64_t requestId = words[1];
    if (type == 0xE2) {
        bool known = false;
        std::shared_ptr<q0lyn::TaviRegistration const> caller;
        {
            std::lock_guard<zg::OrderedMutex> lock(inFlightMutex_);
            auto it = findInFlight(inFlightRequests_, requestId);
            if (it != inFlightRequests_.end()) {
                caller = std::move(it->caller);
                // Removed as it is matched, so a second response with the same id counts as
                // unknown. The delivery itself happens after the mutex is released.
                inFlightRequests_.erase(it);
                known = true;
            }
        }
        if (!known) {
            trace(true, msg::kAdapterUnknownResponse, static_cast<unsigned long long>(requestId));
            return;
        }
        // In force during the delivery, this names the registration that made the request, so that
        // the answer is meant for it and not for a later holder of the same instance id.
        q0lyn::TaviIntendedRegistrationScope intended(caller.get());
        deliver(words, false, requestId, nullptr);
        return;
    }
    bool const request = type == 0xE0;
    std::string method;
    try {
        // Parsing comes before the routing, so that a malformed body is answered here with its own
        // code. The method name is copied out because the parsed request ends with this block.
        q0lyn::TaviIncomingRequest parsed(words, static_cast<size_t>(length));
        method = parsed.getMethodName();
    } catch (TaviErrorException const& e) {
        if (request)
            answerPeer(requestId, e.getErrorCode(), e.getMessage());
        else
            trace(true, msg::kAdapterDroppedMessage, e.getMessage().c_str());
        return;
    }
    const uint64_t destInstId = words[2];
    // The first test has to fail on the worker, which handles the message again from the top;
    // otherwise it would be put back into the queue.
    if (TaviEventThread::isServingConnections() && !isAnsweredAtOnce(destInstId, method)) {
        deferToWorker(words, count);
        return;
    }
    if (!request && destInstId == 0 && role_ == Server && !isPeerLoopback()) {
        // A notification names no caller, so instance 0 could not tell it
        // from one made in this process; remote peers may not send them.
        trace(true, msg::kAdapterRemoteNotification, socket_->getPeerAddressText().c_str());
        return;
    }
    std::shared_ptr<q0lyn::TaviRegistration const> caller;
    // Besides the verdict, mayCall leaves the caller's registration for the delivery below.
    if (request && !mayCall(requestId, destInstId, caller)) {
        char text[160];
        std::snprintf(text, sizeof text, msg::kAdapterForeignCaller, static_cast<unsigned long long>(requestId >> 32));
        answerPeer(requestId, q0lyn::E_unknown_instance_id, text);
        return;
    }
    if (destInstId == 0 && method == kRegisterInstance) {
        if (!request) {
            trace(true, "%s", msg::kAdapterRegistrationNotification);
            return;
        }
        try {
            // Only failures of parsing and rewriting surface here; those of the registration
            // itself are answered inside deliver.
            deliverRegistration(words, static_cast<size_t>(length));
        } catch (TaviErrorException const& e) {
            answerPeer(requestId, e.getErrorCode(), e.getMessage());
        }
        return;
    }
    deliver(words, request, requestId, caller);
}

// Decides whether the sender may use the caller id in its request and fills in that caller's
// registration if there is one. A client accepts each request of its server; the restrictions
// apply to the server role.
bool TaviRpcAdapterTcp::mayCall(uint64_t requestId, uint64_t destInstId,
                                std::shared_ptr<q0lyn::TaviRegistration const>& caller)
{
    const uint64_t callerId = requestId >> 32;
    if (callerId == 0 || callerId == kNoCallerId) {
        // Only registration and questions to instance 0: a response to a
        // caller without id cannot be routed back to this connection.
        return role_ != Server ||
               (destInstId == 0 && (membership_ == nullptr || !membership_->hasInstancesOnChannel(channelId_)));
    }
    // The lookup is tied to this channel: if instance 7 registered through another connection, the
    // result is null here and a server refuses the call.
    if (membership_ != nullptr)
        caller = membership_->getRegistrationOnChannel(callerId, channelId_);
    // A client connects to a server of its own choosing; the check guards
    // this process's instances against the peers of its server.
    return role_ != Server || caller != nullptr;
}

// Rebuilds the registration request with this connection's channel id, which the peer cannot
// supply. Parameters are copied in their order except for instId, which is dropped, and channelId,
// whose value is replaced or added.
void TaviRpcAdapterTcp::deliverRegistration(uint64_t const* words, size_t length)
{
    q0lyn::TaviIncomingRequest request(words, length);
    TaviU64JsonWriter out;
    q0lyn::TaviU64JsonRequestWriter writer;
    writer.beginRequestStr(out, std::string(request.getMethodName()), 0);
    q0lyn::TaviU64JsonObjectReader& params = request.getParams();
    params.rewind();
    q0lyn::TaviU64JsonReader& reader = params.reader();
    bool channelIdGiven = false;
    while (reader.cur() < params.objectEnd()) {
        std::string_view name;
        reader.readStringView(name, true);
        // Remembered before the value is skipped: the raw copy below starts here, and the reader's
        // position after the skip marks its end.
        uint64_t const* value = reader.cur();
        reader.skipValue();
        if (name == kInstIdName)
            continue;
        if (name == kSendIntegersAsObjectsName) {
            // A second reader over just this value, as the main one has moved past it. The member
            // is copied to the request as well.
            q0lyn::TaviU64JsonReader flag(value, reader.cur());
            try {
                sendIntegersAsObjects_.store(flag.readBool());
            } catch (TaviErrorException const&) {
                // Not a Boolean: the flag keeps its value.
            }
        }
        out.writeString(name.data(), name.size());
        if (name == kChannelIdName) {
            out.writeU64(channelId_);
            channelIdGiven = true;
        } else {
            out.writeRawValue(value);
        }
        // Name and value were written directly to the output, so the object's member count is
        // raised by hand.
        writer.params().incrementCount();
    }
    if (!channelIdGiven)
        writer.params().member(kChannelId).writeU64(channelId_);
    writer.setNotification(false);
    writer.finish();
    // The peer's own request id goes back in, so that the response matches what the peer sent.
    out[1] = request.getRequestId();
    // No caller is given, because the instance has no registration yet.
    deliver(out.data(), true, request.getRequestId(), nullptr);
}

// Passes one message to the sink and names its origin while the call runs. A failing request is
// answered with an error; a response or notification has no one to tell, so its failure is logged.
void TaviRpcAdapterTcp::deliver(uint64_t const* words, bool request, uint64_t requestId,
                                std::shared_ptr<q0lyn::TaviRegistration const> const& caller)
{
    q0lyn::TaviRequestOrigin& origin = TaviConnectionWorker::isWorkerThread() ? workerOrigin_ : origin_;
    struct CallerScope
    {
        q0lyn::TaviRequestOrigin& origin;
        // Runs on each way out, so the origin does not keep the registration alive or lend it to
        // the next message.
        ~CallerScope() { origin.callerRegistration = nullptr; }
    } callerScope{origin};
    origin.callerRegistration = caller;
    origin.receivedStamp = TaviConnectionWorker::isWorkerThread() ? worker_.currentStamp() : receivedStamp_;
    try {
        // Ends before a handler below runs, so an error answer is sent outside the scope of this
        // request.
        q0lyn::TaviRequestOriginScope scope(&origin);
        messageSink_->taviHandleMessage(words);
        return;
    } catch (TaviErrorException const& e) {
        if (request) {
            answerPeer(requestId, e.getErrorCode(), e.getMessage());
            return;
        }
        trace(true, msg::kAdapterDroppedMessage, e.getMessage().c_str());
    } catch (std::exception const& e) {
        if (request) {
            answerPeer(requestId, q0lyn::E_internal_error, e.what());
            return;
        }
        trace(true, msg::kAdapterDroppedMessage, e.what());
    }
}

// Sends an error response straight to the peer, past the in-flight list, which holds requests
// only. Standard exceptions stop here, since several callers are themselves inside a handler.
void TaviRpcAdapterTcp::answerPeer(uint64_t requestId, int32_t code, std::string const& message)
{
    try {
        TaviU64JsonWriter response;
        writeErrorResponse(response, requestId, code, message);
        queueMessage(response.data(), response.size());
        flushSendData();
    } catch (std::exception const& e) {
        trace(true, msg::kAdapterDroppedMessage, e.what());
    }
}

// Answers each waiting local caller with E_not_connected. The order is fixed: the channel's
// departure first, then the list is closed and taken, then the answers.
void TaviRpcAdapterTcp::cancelInFlightRequests()
{
    // Once, before anybody hears of the loss, and never after the channel
    // was released: its id may name another connection's channel by then.
    // release() runs only after a cancel, so the two never meet.
    if (!departed_.exchange(true) && membership_ != nullptr && connectionInterface_ != nullptr &&
        !channelReleased_.load())
        membership_->departChannel(channelId_);
    std::vector<InFlight> requests;
    {
        std::lock_guard<zg::OrderedMutex> lock(inFlightMutex_);
        // Set under the same hold as the swap. A request recorded earlier is in the taken list,
        // and a later one sees the flag and is refused.
        cancelled_ = true;
        requests.swap(inFlightRequests_);
    }
    if (verbose_ > 1)
        trace(false, msg::kAdapterCancelTrace, static_cast<int>(requests.size()));
    // Answered without the in-flight mutex held: a caller that sends again
    // through this adapter from inside the response is then refused at once
    // instead of waiting for the mutex its own thread holds.
    for (InFlight const& entry : requests) {
        // A caller of the departed peer itself is gone with it.
        if (entry.caller != nullptr && !entry.caller->isCurrent())
            continue;
        const uint64_t requestId = entry.requestId;
        char text[160];
        std::snprintf(text, sizeof text, msg::kConnectionLost, static_cast<unsigned long long>(requestId),
                      static_cast<unsigned long long>(requestId >> 32));
        TaviU64JsonWriter response;
        writeErrorResponse(response, requestId, E_not_connected, text);
        // Guarded per entry, so that one caller whose delivery fails does not cost the others
        // their answers.
        try {
            // Restricts the answer to the registration that sent the request, as for a real
            // response.
            q0lyn::TaviIntendedRegistrationScope intended(entry.caller.get());
            if (messageSink_ != nullptr)
                messageSink_->taviHandleMessage(response.data());
        } catch (std::exception const& e) {
            trace(true, msg::kAdapterDroppedMessage, e.what());
        }
    }
}

}  // namespace impl
}  // namespace tavi
