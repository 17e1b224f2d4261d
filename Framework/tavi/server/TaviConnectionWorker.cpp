#include "Framework/tavi/server/TaviConnectionWorker.h"

#include "Framework/tavi/TaviThreadName.h"
#include "Framework/tavi/server/Messages.h"
#include "Framework/tavi/server/TaviEventThread.h"
#include "Framework/zg/support/LockOrder.h"

#include <new>
#include <system_error>
#include <utility>

namespace tavi {
namespace impl {

namespace {

thread_local bool onWorkerThread = false;

}  // namespace

TaviConnectionWorker::TaviConnectionWorker(Handler handler, std::function<void()> finished, size_t maxMessages,
                                           size_t maxWaitingBytes)
    : handler_(std::move(handler)), finishedCallback_(std::move(finished)), maxMessages_(maxMessages),
      maxWaitingBytes_(maxWaitingBytes)
{
}

TaviConnectionWorker::~TaviConnectionWorker()
{
    stop(nullptr);
}

bool TaviConnectionWorker::isWorkerThread()
{
    return onWorkerThread;
}

bool TaviConnectionWorker::post(uint64_t const* words, size_t count, uint64_t stamp)
{
    const size_t bytes = count * sizeof(uint64_t);
    std::lock_guard<zg::OrderedMutex> lock(mutex_);
    if (finishing_ || waiting_.size() + (handling_ ? 1 : 0) >= maxMessages_ ||
        (waitingBytes_ != 0 && waitingBytes_ + bytes > maxWaitingBytes_))
        return false;
    try {
        waiting_.push_back(Held{std::vector<uint64_t>(words, words + count), stamp});
    } catch (std::bad_alloc const&) {
        return false;
    }
    waitingBytes_ += bytes;
    busy_.store(true, std::memory_order_release);
    if (running_ || startLocked())
        return true;
    waiting_.pop_back();
    waitingBytes_ -= bytes;
    busy_.store(handling_ || !waiting_.empty(), std::memory_order_release);
    return false;
}

void TaviConnectionWorker::finish(std::function<void()> last)
{
    {
        std::lock_guard<zg::OrderedMutex> lock(mutex_);
        if (finishing_)
            return;
        finishing_ = true;
        last_ = std::move(last);
        waiting_.clear();
        waitingBytes_ = 0;
        busy_.store(true, std::memory_order_release);
        if (running_ || startLocked())
            return;
        last = std::move(last_);
    }
    if (last)
        last();
    finished_.store(true, std::memory_order_release);
    if (finishedCallback_)
        finishedCallback_();
}

bool TaviConnectionWorker::startLocked()
{
    // A thread that found nothing more to do let go of itself (run): none
    // is joined here, under the lock.
    try {
        thread_ = std::thread(&TaviConnectionWorker::run, this);
    } catch (std::system_error const&) {
        return false;
    }
    running_ = true;
    return true;
}

bool TaviConnectionWorker::stop(q0lyn::TaviConnectionInterface* connection, std::chrono::milliseconds bound)
{
    {
        std::lock_guard<zg::OrderedMutex> lock(mutex_);
        waiting_.clear();
        waitingBytes_ = 0;
    }
    bool const ended = TaviEventThread::waitDelivering(
        connection,
        [this] {
            std::lock_guard<zg::OrderedMutex> lock(mutex_);
            return !running_;
        },
        bound);
    if (!ended)
        return false;
    if (thread_.joinable()) {
        zg::ThreadWait waiting(msg::kWaitForServerThread);
        thread_.join();
    }
    return true;
}

void TaviConnectionWorker::run()
{
    onWorkerThread = true;
    q0lyn::setThreadName(msg::kWorkerThreadName);
    std::unique_lock<zg::OrderedMutex> lock(mutex_);
    while (!waiting_.empty()) {
        std::vector<uint64_t> message = std::move(waiting_.front().words);
        currentStamp_ = waiting_.front().stamp;
        waiting_.pop_front();
        waitingBytes_ -= message.size() * sizeof(uint64_t);
        handling_ = true;
        lock.unlock();
        handler_(message.data(), message.size());
        message = std::vector<uint64_t>();
        lock.lock();
        handling_ = false;
    }
    if (!finishing_) {
        // Idle: the thread ends on its own, and nobody need join it, also
        // when the owner is kept to the process end. It touches nothing of
        // this object once the lock is let go.
        thread_.detach();
        busy_.store(false, std::memory_order_release);
        running_ = false;
        return;
    }
    std::function<void()> last = std::move(last_);
    lock.unlock();
    if (last)
        last();
    lock.lock();
    finished_.store(true, std::memory_order_release);
    running_ = false;
    lock.unlock();
    // The owner may destroy this object from now on; its destructor joins
    // this thread first.
    if (finishedCallback_)
        finishedCallback_();
}

}  // namespace impl
}  // namespace tavi
