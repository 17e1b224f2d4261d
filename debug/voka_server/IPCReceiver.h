#ifndef DEBUG_VOKA_SERVER_IPCRECEIVER_H
#define DEBUG_VOKA_SERVER_IPCRECEIVER_H

#include "Framework/zg/support/AcceptPause.h"
#include "Framework/zg/support/HandleReserve.h"
#include "Framework/zg/support/OSSocket.h"
#include "debug/voka_server/ChannelLock.h"
#include "debug/voka_server/IChannel.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <set>
#include <thread>
#include <vector>

class TCPIPConnection;

namespace vexal {

class ChannelInfo;

/// The receiver: one thread, "VLM VOKA Server", that accepts connections on
/// its listener, assembles the frames of every channel, hands each complete
/// frame to the message callback and sends the frames queued for each
/// channel as its peer takes them. No peer can hold the thread: a receive
/// step takes at most kReceiveChunk bytes of one channel, nothing waits for a
/// peer, a channel's requests are taken only while at most
/// TCPIPConnection::kReadPauseBytes of its answers wait (the rest of a
/// receive is kept for later), one wait's serving takes at most kServeSlice
/// beyond one request of each channel (a peer whose requests are costly to
/// serve cannot hold the others and the newcomers for as long as it sends),
/// and a peer that stalls a frame or its queue beyond the stall time,
/// claims a frame above the limit or lets its queue outgrow the limit is
/// closed. At most kMaxChannels channels exist at a time; a newcomer beyond
/// them gets the refusal frame [123457, id] and is closed. So does a
/// newcomer that finds the process out of handles (its open-file limit):
/// the receiver keeps one handle in reserve and gives it up to take such a
/// newcomer and refuse it, so that none waits unanswered in the backlog; it
/// then rests its listener for kAcceptRetryMs and says "accept on socket
/// failed" once, until an accept takes a connection again.
///
/// Threads: callbacks run on the receiver thread under a read lock of the
/// channel set; send, setAccepting, wake and stop may be called from any
/// thread (stop not from the receiver thread itself).
class IPCReceiver
{
public:
    using Clock = std::chrono::steady_clock;

    static constexpr size_t kMaxChannels = 1023;
    static constexpr size_t kReceiveChunk = size_t(64) << 10;
    static constexpr unsigned kDefaultStallTimeoutMs = 30000;
    /// Rounds of receive steps over the channels that filled their step,
    /// between two waits: a fast peer's bytes are taken without a wait per
    /// step, and every such channel gets one step per round.
    static constexpr int kRoundsPerWait = 16;
    /// How long the serving between two waits goes on once every channel
    /// the wait found ready has had one request taken; the rest waits for
    /// the next wait, which comes at once.
    static constexpr std::chrono::milliseconds kServeSlice{10};
    /// After an accept fails (out of handles) the listener rests this long.
    static constexpr unsigned kAcceptRetryMs = 100;

    IPCReceiver();
    IPCReceiver(IPCReceiver const&) = delete;
    IPCReceiver& operator=(IPCReceiver const&) = delete;
    /// Stops the thread when it still runs.
    virtual ~IPCReceiver();

    /// Takes ownership of the listener. False (after "init() failed") when
    /// the poller cannot be made.
    bool initialize(TCPIPConnection* listener);
    void setMessageCallback(IReceiveMessageCB* callback) { messageCB_ = callback; }
    void setConnectionCallback(IUpdateConnectionCB* callback) { connectionCB_ = callback; }
    /// How long a frame may take to complete, and a peer to take a byte of
    /// its queue, before its channel is closed; set before start.
    void setStallTimeoutMs(unsigned ms) { stallTimeoutMs_ = ms; }

    /// Starts the thread; a thread that cannot start throws std::system_error.
    void start();
    /// Ends the thread and waits for it, then closes and deletes the listener
    /// and every channel (without reporting them gone). Returns true.
    bool stop();
    /// New connections are accepted only while set; while clear they wait in
    /// the listen backlog, neither accepted nor refused.
    void setAccepting(bool accepting);
    /// Queues one frame on channel, or on every bound channel when channel is
    /// null (failures ignored, true).
    bool send(uint8_t const* data, uint32_t size, IChannel* channel);
    /// Ends the thread's current wait (a channel changed from another thread).
    void wake();

    int port() const;
    /// Channels open now (any thread; for tests and traces).
    size_t channelCount();

private:
    struct Watch
    {
        ChannelInfo* channel;
        size_t index;
    };

    void run();
    void loop();
    void acceptConnections(Clock::time_point now);
    void refuse(TCPIPConnection* accepted);
    /// Serves what the wait found on the channel: requests until `sliceEnd`,
    /// at least one (the rest is kept for the next wait); true when its
    /// receive step filled the chunk and the channel stays open (more may be
    /// waiting).
    bool serveChannel(ChannelInfo* channel, unsigned ready, Clock::time_point now, Clock::time_point sliceEnd);
    void removeChannels();
    bool isReceiverThread() const { return std::this_thread::get_id() == threadId_; }

    std::set<ChannelInfo*> channels_;
    IReceiveMessageCB* messageCB_ = nullptr;
    IUpdateConnectionCB* connectionCB_ = nullptr;
    std::thread thread_;
    std::thread::id threadId_;
    std::unique_ptr<TCPIPConnection> listener_;
    ChannelLock channelLock_;
    os_socket_poller_t poller_ = nullptr;
    std::atomic<bool> shutdown_{false};
    std::atomic<bool> accepting_{false};
    unsigned stallTimeoutMs_ = kDefaultStallTimeoutMs;
    zg::AcceptPause acceptPause_{std::chrono::milliseconds(kAcceptRetryMs)};
    /// Receiver thread (and initialize before it starts).
    zg::HandleReserve reserve_;
    std::vector<Watch> watches_;
    std::vector<ChannelInfo*> removals_;
    std::vector<ChannelInfo*> busy_;
    std::vector<ChannelInfo*> stillBusy_;
    std::unique_ptr<uint8_t[]> scratch_;
};

}  // namespace vexal

#endif
