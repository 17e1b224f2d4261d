/*
 * Runs a VEPBackend against a host that is only an in-memory queue. A frame goes from sendFrame
 * into that queue, is taken by poll on the worker thread, passes through enqueueToGuest into the
 * ring, and reaches bridge.frames when the scheduler's callbacks are drained. The test thread
 * plays the simulation side, so nothing arrives until it drains. Tests that need exact counts
 * start no worker and call enqueueToGuest themselves.
 */
#include "models/ethernet_backend/VEPBackend.h"

#include "tests/Framework/scheduler/clocks/HostThreadTestSupport.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestEthernetBridge.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <gtest/gtest.h>
#include <mutex>
#include <pthread.h>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Bytes count up from the seed and wrap at 256, so frameOf(3, 254) is 254, 255, 0. A shifted,
// truncated or swapped frame therefore compares unequal.
Bytes frameOf(std::uint32_t length, std::uint8_t seed)
{
    Bytes bytes(length);
    for (std::uint32_t i = 0; i < length; ++i)
        bytes[i] = static_cast<std::uint8_t>(seed + i);
    return bytes;
}

// A back end whose host answers every frame from the guest with the same
// frame: its worker takes frames from a queue that sendFrame fills.
class LoopbackBackend : public VEPBackend
{
public:
    LoopbackBackend(zg::SimulationContext* context, zg::Component& owner, VirtualEthernet& eth)
        : VEPBackend(context, owner, eth, 0x13)
    {
    }
    // The worker calls the overrides below and uses the mutex and queue of this class, so it has
    // to be joined here. By the time the base destructor runs, those members are already
    // destroyed.
    ~LoopbackBackend() override { stopWorker(); }

    bool sendFrame(std::uint8_t const* data, std::uint32_t length, std::uint32_t* outLength) override
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // The bytes are copied, so a caller may pass the data of a temporary that dies when
            // the call returns.
            queue_.emplace_back(data, data + length);
        }
        ready_.notify_one();
        if (outLength != nullptr)
            *outLength = length;
        return true;
    }
    // Blocks until there is a frame, an interrupt or a requested exception, then hands on
    // everything queued so far. An interrupt with an empty queue makes it return without
    // enqueuing.
    void poll() override
    {
        char name[32] = {};
        pthread_getname_np(pthread_self(), name, sizeof name);
        std::deque<Bytes> taken;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            threadName_ = name;
            // The predicate reads state set under the same mutex, so a notification sent before
            // the wait begins is not lost.
            ready_.wait(lock, [this] { return !queue_.empty() || interrupted_ || throwNext_; });
            // Consumed here so that one interrupt ends one wait; left set, it would make the
            // following polls return at once.
            interrupted_ = false;
            if (throwNext_) {
                throwNext_ = false;
                threw = true;
                // Unwinding releases the lock, so sendFrame and a restarted worker can still take
                // the mutex. Frames already queued stay in queue_, because the swap is not
                // reached.
                throw std::runtime_error("host adapter vanished");
            }
            // Taking the whole queue by swap keeps the lock short: enqueueToGuest then runs
            // without it and does not hold up sendFrame.
            taken.swap(queue_);
        }
        for (Bytes const& frame : taken) {
            enqueueToGuest(frame.data(), static_cast<std::uint32_t>(frame.size()));
            ++enqueued;
        }
    }
    void interruptPoll() override
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            interrupted_ = true;
        }
        ready_.notify_one();
    }
    // One entry per start, telling whether a worker was still running when the base class asked
    // for the preparation.
    void prepareStart() override { preparedWhileRunning.push_back(workerRunning()); }

    void throwInNextPoll()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            throwNext_ = true;
        }
        ready_.notify_one();
    }
    std::string threadName()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return threadName_;
    }

    // Raised after enqueueToGuest has returned, whatever it answered, so a reader that sees 4
    // knows that four frames have been offered to the ring.
    std::atomic<int> enqueued{0};
    std::atomic<bool> threw{false};
    std::vector<bool> preparedWhileRunning;

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<Bytes> queue_;
    bool interrupted_ = false;
    bool throwNext_ = false;
    std::string threadName_;
};

class VEPBackendTest : public ::testing::Test
{
protected:
    VEPBackendTest() : bridge("board:bridge", &sim.context), backend(&sim.context, bridge, bridge.eth) {}

    // Worker frames become visible only through scheduler callbacks, so waiting must drain them;
    // sleeping alone would not do. The limit of 10000 ms turns a lost frame into a failure instead
    // of a hang.
    bool waitFor(std::function<bool()> const& done)
    {
        return zg_test::drainUntil(sim.scheduler, done, std::chrono::milliseconds(10000));
    }

    // The order matters: the bridge uses the context and the back end uses both. Destruction runs
    // backwards, so the worker is joined before the objects it works with go away.
    zg_test::ManualSchedulerContext sim;
    zg_test::TestEthernetBridge bridge;
    LoopbackBackend backend;
};

TEST_F(VEPBackendTest, WorkerFramesReachTheDeviceInOrderOnTheSimulationThread)
{
    bridge.attachDevice();
    backend.startWorker();
    EXPECT_TRUE(backend.workerRunning());
    std::vector<Bytes> sent;
    // The lengths jump between small and large, and as seeds they become 60, 234, 32, 40 and 61,
    // so frames in the wrong order would differ in content too.
    for (std::uint32_t length : {60u, 1514u, 65568u, 9000u, 61u})
        sent.push_back(frameOf(length, static_cast<std::uint8_t>(length)));
    for (Bytes const& frame : sent)
        ASSERT_TRUE(backend.sendFrame(frame.data(), static_cast<std::uint32_t>(frame.size()), nullptr));
    ASSERT_TRUE(waitFor([&] { return bridge.frames.size() == sent.size(); }));
    EXPECT_EQ(sent, bridge.frames);
    EXPECT_EQ("VLM VEPBackend", backend.threadName());
    backend.stopWorker();
    EXPECT_FALSE(backend.workerRunning());
}

// The worker asks for a delivery once per burst; one delivery hands on
// everything queued by then.
TEST_F(VEPBackendTest, OneRequestDeliversTheWholeBurst)
{
    bridge.attachDevice();
    for (int burst = 0; burst < 3; ++burst) {
        SCOPED_TRACE(burst);
        for (std::uint8_t i = 0; i < 5; ++i)
            ASSERT_TRUE(backend.enqueueToGuest(frameOf(100, i).data(), 100));
        // The first frame of the burst asks for the delivery and the other four join it. In burst
        // 1 the device holds 5 frames before the drain and 10 after it.
        EXPECT_EQ(1u, sim.scheduler.pendingCallbacks());
        EXPECT_EQ(5u * static_cast<std::size_t>(burst), bridge.frames.size())
            << "nothing reaches the device outside the delivery";
        EXPECT_EQ(1u, sim.scheduler.drainCallbacks());
        ASSERT_EQ(5u * static_cast<std::size_t>(burst + 1), bridge.frames.size());
        EXPECT_EQ(frameOf(100, 4), bridge.frames.back());
    }
}

TEST_F(VEPBackendTest, EmptyFrameIsNeverDelivered)
{
    bridge.attachDevice();
    // An empty frame is accepted, even with a null pointer, but leaves no trace at the device. One
    // stands on each side of a real frame to show that neither disturbs it.
    ASSERT_TRUE(backend.enqueueToGuest(nullptr, 0));
    ASSERT_TRUE(backend.enqueueToGuest(frameOf(64, 1).data(), 64));
    ASSERT_TRUE(backend.enqueueToGuest(nullptr, 0));
    sim.scheduler.drainCallbacks();
    ASSERT_EQ(1u, bridge.frames.size());
    EXPECT_EQ(frameOf(64, 1), bridge.frames[0]);
}

// Without a device the queued frames are consumed and dropped: the ring has
// room again afterwards.
TEST_F(VEPBackendTest, FullRingRefusesAndUnboundDeliveryDrops)
{
    Bytes const frame = frameOf(65568, 9);
    int accepted = 0;
    // Ends at the first refusal: 32 frames at two per block fill 16 blocks, and the 33rd is turned
    // away.
    while (backend.enqueueToGuest(frame.data(), 65568))
        ++accepted;
    EXPECT_EQ(32, accepted) << "two per block; the next would start on the reader's block";
    sim.scheduler.drainCallbacks();
    EXPECT_TRUE(bridge.frames.empty());
    EXPECT_TRUE(backend.enqueueToGuest(frame.data(), 65568));
    // Attached only after the drop, so a count of exactly 1 shows that none of the 32 earlier
    // frames comes back.
    bridge.attachDevice();
    sim.scheduler.drainCallbacks();
    EXPECT_EQ(1u, bridge.frames.size());
}

TEST_F(VEPBackendTest, StoppingTheWorkerLosesFramesNotYetDelivered)
{
    bridge.attachDevice();
    backend.startWorker();
    Bytes const frame = frameOf(300, 3);
    for (int i = 0; i < 3; ++i)
        backend.sendFrame(frame.data(), 300, nullptr);
    std::uint32_t taken = 0;
    backend.sendFrame(frame.data(), 300, &taken);
    EXPECT_EQ(300u, taken);
    // Waits until the frames are queued, not delivered: they have to be still in the ring when the
    // worker stops.
    while (backend.enqueued.load() < 4)
        std::this_thread::yield();
    backend.stopWorker();
    sim.scheduler.drainCallbacks();
    EXPECT_TRUE(bridge.frames.empty());
    // Had the stop left the earlier request marked as outstanding, this frame would ask for
    // nothing and the count would be 0.
    backend.enqueueToGuest(frame.data(), 300);
    EXPECT_EQ(1u, sim.scheduler.pendingCallbacks()) << "after a stop the next frame asks for a delivery again";
}

TEST_F(VEPBackendTest, StartingTwiceJoinsTheOldWorkerBeforePreparingAgain)
{
    backend.startWorker();
    backend.startWorker();
    EXPECT_EQ((std::vector<bool>{false, false}), backend.preparedWhileRunning);
    EXPECT_TRUE(backend.workerRunning());
    bridge.attachDevice();
    Bytes const frame = frameOf(80, 7);
    backend.sendFrame(frame.data(), 80, nullptr);
    ASSERT_TRUE(waitFor([&] { return bridge.frames.size() == 1; })) << "the new worker serves";
}

TEST_F(VEPBackendTest, MessagesStartWithTheBridgePathBelowTheRoot)
{
    std::ostringstream out;
    backend.messagePrefix(out) << "text";
    EXPECT_EQ("bridge: text", out.str());
    EXPECT_EQ(0x13u, backend.getOffload());
    EXPECT_TRUE(backend.setOffload(5));
    EXPECT_EQ(5u, backend.getOffload());
    EXPECT_TRUE(backend.configure());
    EXPECT_EQ(0u, backend.hostHeaderLength());
    EXPECT_EQ(0u, backend.hostMacAddress());
}

// An exception ends the worker at its own edge with a line on standard error;
// the process goes on and the worker can be stopped and restarted.
TEST(VEPBackendWorker, ExceptionEndsTheWorkerWithAMessage)
{
    // Run in a child process so that its standard error and exit status can be compared exactly,
    // and an exception that escaped the worker would not end the whole test program.
    ChildSplitResult const result = runInChildSplit([] {
        zg_test::ManualSchedulerContext sim;
        zg_test::TestEthernetBridge bridge("board:bridge", &sim.context);
        LoopbackBackend backend(&sim.context, bridge, bridge.eth);
        backend.startWorker();
        backend.throwInNextPoll();
        // The flag is set just before the throw, so the exception may still be on its way when
        // stopWorker is called; stopping must cope with that.
        while (!backend.threw.load())
            std::this_thread::yield();
        backend.stopWorker();
        backend.startWorker();
        bridge.attachDevice();
        backend.sendFrame(frameOf(10, 1).data(), 10, nullptr);
        bool const delivered = zg_test::drainUntil(sim.scheduler, [&] { return bridge.frames.size() == 1; });
        backend.stopWorker();
        // Status 3 tells a restarted worker that delivers nothing apart from other failures.
        return delivered ? 0 : 3;
    });
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(0, result.status);
    EXPECT_EQ("VLM VEPBackend: worker thread ended by an exception: host adapter vanished\n", result.err);
}

}  // namespace
