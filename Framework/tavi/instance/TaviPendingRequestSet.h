#ifndef FRAMEWORK_TAVI_INSTANCE_TAVIPENDINGREQUESTSET_H
#define FRAMEWORK_TAVI_INSTANCE_TAVIPENDINGREQUESTSET_H

#include "Framework/tavi/instance/TaviInterface.h"
#include "Framework/zg/support/LockOrder.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace tavi {
namespace q0lyn {

class TaviLogger;
class TaviOutgoingRequest;

/// Word 1 (the request id) of the message at `message`; TaviErrorException
/// E_u64json_encoding_error when the first word is no message header.
uint64_t getMessageRequestId(uint64_t const* message);

/// The calls of one instance that wait for their responses. Requests are
/// owned by their callers, who add them before sending and either receive
/// their response or withdraw them before destroying them. Any thread may
/// add, withdraw, wait or deliver. Adding, matching and waiting allocate
/// nothing once the set has held as many requests as wait at the same time.
///
/// Each wait sleeps on a condition of its own, which only the storing of its
/// request's response notifies (an answer, or a closing that answers it): a
/// response wakes the threads that wait for it and no other, so that N
/// threads answered one by one wake N times, not N * N / 2.
///
/// A response that no request waits for is logged as a warning (a peer
/// answered what was never asked, or answered twice), but one to a request
/// given up unanswered (withdrawn, or answered for a closed destination)
/// among the last kGivenUpKept: an answer that comes too late is the
/// ordinary end of a call, and it is dropped without a word.
class TaviPendingRequestSet : public TaviInterface
{
public:
    /// `logger` (not owned) reports responses that no request waits for.
    explicit TaviPendingRequestSet(TaviLogger* logger);
    ~TaviPendingRequestSet() override;

    /// How many of the requests given up last are remembered, so that their
    /// late responses pass quietly: more than the run's end gives up at once
    /// (a synchronous callback for every instance that leaves the registry,
    /// a few hundred).
    static constexpr size_t kGivenUpKept = 4096;

    /// Takes a response: stores a copy in the waiting request with its id and
    /// wakes the waiters. A response nobody waits for is dropped, and logged
    /// unless its request was given up. Anything but a response raises
    /// TaviInternalError.
    void taviHandleMessage(uint64_t const* message) override;

    /// Adds `request` (its words finished, destination in word 2) to wait
    /// for its response. False when its destination is closed: the request
    /// then holds its E_not_connected response already, is not in the set
    /// and must not be sent.
    bool add(TaviOutgoingRequest* request);
    /// Gives up on `destInstId` for good, for a destination that will answer
    /// nothing more (its thread is busy tearing down the caller): requests
    /// to it that wait now, and any added later, get an E_not_connected
    /// response at once, and their waiters wake. A response that still
    /// arrives for them is dropped.
    void closeDestination(uint64_t destInstId);
    /// closeDestination for every destination at once, for an owner that
    /// goes while its calls may still wait for answers that would come too
    /// late (the process ends).
    void closeAllDestinations();
    /// Takes `request` out of the set, when it is still there, so that the
    /// caller may then destroy or reuse it: a response that arrives later is
    /// dropped. Responses are stored under the set's lock, so the request is
    /// then either answered in full or untouched. Returns whether it holds
    /// its response. Never blocks for a response; a request withdrawn twice
    /// or never added is left as it is.
    bool withdraw(TaviOutgoingRequest* request);
    /// Whether the response of `request` has been stored (read under the lock
    /// that guards the store).
    bool hasResponse(TaviOutgoingRequest const& request);
    /// Blocks until the response of `request` has been stored. Each wait is
    /// a zg::ThreadWait: the calling thread must hold no ordered lock, and
    /// gives up its turns meanwhile.
    void waitForResponse(TaviOutgoingRequest const& request);
    /// Blocks until the response of `request` has been stored or `deadline`
    /// has passed; true when it has been stored. The request stays in the set.
    bool waitForResponseUntil(TaviOutgoingRequest const& request, std::chrono::steady_clock::time_point deadline);
    /// waitForResponseUntil, withdrawing `request` when the time runs out:
    /// false when it was taken out unanswered, after which the caller may
    /// destroy or reuse it; true when its response has been stored, also when
    /// that happened while the time ran out.
    bool waitForResponseOrWithdraw(TaviOutgoingRequest* request, std::chrono::steady_clock::time_point deadline);
    size_t size();
    /// The destination (word 2) of a request whose words are finished; all
    /// ones for words too short to hold one.
    static uint64_t destinationOf(TaviOutgoingRequest const* request);
    /// How many times the waits of this set have woken since it was made:
    /// once for each wait that did not find its response at once (woken by
    /// the response, a closing that answered it, or its deadline), more only
    /// when one woke for nothing. For tests and benchmarks.
    uint64_t wakeUps();
    /// How many waits sleep now, each until its response or deadline. For
    /// tests and benchmarks.
    size_t sleeping();

private:
    /// One thread's wait for one request, on the waiting thread's stack and
    /// in sleepers_ for as long as it sleeps, both under responseMutex_.
    struct Sleeper
    {
        explicit Sleeper(TaviOutgoingRequest const* waitedFor) : request(waitedFor) {}
        TaviOutgoingRequest const* const request;
        zg::OrderedCondition answered;
    };
    /// Sleeps until the response of `request` is stored, or until
    /// `*deadline` when given; whether it was stored.
    bool sleepUntilAnswered(TaviOutgoingRequest const& request, std::chrono::steady_clock::time_point const* deadline);
    /// Wakes the threads that wait for `request`; under responseMutex_,
    /// once its response is stored.
    void wakeWaitersOf(TaviOutgoingRequest const* request);
    /// Stores the E_not_connected response of a closed destination; under
    /// setMutex_.
    void answerClosed(TaviOutgoingRequest* request);
    /// Remembers the id of a request given up unanswered, in place of the
    /// oldest one once kGivenUpKept are held; under setMutex_.
    void noteGivenUp(TaviOutgoingRequest const* request);
    /// Whether `id` is that of a remembered request given up, which it then
    /// forgets (a second answer is the peer's fault); under setMutex_.
    bool takeGivenUp(uint64_t id);

    /// The waiting requests and the closed destinations under setMutex_;
    /// each stored response, the sleeping waits and the count of wake-ups
    /// under responseMutex_ (taken inside it).
    zg::OrderedMutex responseMutex_{"TaviPendingRequestSet responses", zg::LockRank::Leaf};
    zg::OrderedMutex setMutex_{"TaviPendingRequestSet", zg::LockRank::TaviPendingRequests};
    std::vector<TaviOutgoingRequest*> waiting_;
    std::vector<Sleeper*> sleepers_;
    uint64_t wakeUps_ = 0;
    std::vector<uint64_t> closedDestinations_;
    /// Ids of requests given up (all ones in a slot that holds none): a
    /// ring, made in full at the first give-up, givenUpNext_ its next slot.
    std::vector<uint64_t> givenUp_;
    size_t givenUpNext_ = 0;
    bool allClosed_ = false;
    TaviLogger* logger_;
};

}  // namespace q0lyn
}  // namespace tavi

#endif
