#ifndef FRAMEWORK_TAVI_INSTANCE_THREADCLAIMLIST_H
#define FRAMEWORK_TAVI_INSTANCE_THREADCLAIMLIST_H

#include <atomic>
#include <thread>

namespace tavi {
namespace q0lyn {

/// Scratch objects that emitting threads claim one at a time, kept for
/// reuse: once there are as many as are ever in use at once, claiming
/// allocates nothing and takes no lock. A claimed object may be marked open
/// for its thread (it is being built), so that the thread's later calls find
/// it without carrying it. The list only grows; it frees its objects when it
/// goes, which no thread may use any more then.
template <class T>
class ThreadClaimList
{
public:
    ThreadClaimList() = default;
    ThreadClaimList(ThreadClaimList const&) = delete;
    ThreadClaimList& operator=(ThreadClaimList const&) = delete;
    ~ThreadClaimList()
    {
        Node* node = first_.load(std::memory_order_acquire);
        while (node != nullptr) {
            Node* next = node->next;
            delete node;
            node = next;
        }
    }

    /// A free object, claimed by the calling thread; made when every one is
    /// claimed (by other threads, or further up this thread's stack).
    T& claim()
    {
        for (Node* node = first_.load(std::memory_order_acquire); node != nullptr; node = node->next)
            if (!node->busy.load(std::memory_order_relaxed) && !node->busy.exchange(true, std::memory_order_acquire))
                return *node;
        auto* node = new Node();
        node->busy.store(true, std::memory_order_relaxed);
        node->next = first_.load(std::memory_order_relaxed);
        while (!first_.compare_exchange_weak(node->next, node, std::memory_order_release, std::memory_order_relaxed)) {
        }
        return *node;
    }
    /// Marks a claimed object open for the calling thread.
    static void open(T& object) { node(object).opener.store(std::this_thread::get_id(), std::memory_order_relaxed); }
    /// Marks it no longer open; whether it was.
    static bool close(T& object)
    {
        return node(object).opener.exchange(std::thread::id(), std::memory_order_relaxed) != std::thread::id();
    }
    /// Closes the object and frees it for the next claim; whether it was open.
    static bool giveBack(T& object)
    {
        bool const wasOpen = close(object);
        node(object).busy.store(false, std::memory_order_release);
        return wasOpen;
    }
    /// The object open for the calling thread, or null.
    T* openedByThisThread() const
    {
        std::thread::id const self = std::this_thread::get_id();
        for (Node* node = first_.load(std::memory_order_acquire); node != nullptr; node = node->next)
            if (node->opener.load(std::memory_order_relaxed) == self)
                return node;
        return nullptr;
    }

private:
    struct Node : T
    {
        /// Claimed (acquire on claiming, release on giving back).
        std::atomic<bool> busy{false};
        std::atomic<std::thread::id> opener{};
        /// Set before the node is published.
        Node* next = nullptr;
    };
    static Node& node(T& object) { return static_cast<Node&>(object); }

    /// Newest first.
    std::atomic<Node*> first_{nullptr};
};

}  // namespace q0lyn
}  // namespace tavi

#endif
