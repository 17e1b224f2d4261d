/*
 * Matches responses by request id to the calls that wait for them, with callers and deliverers on
 * different threads. A request enters waiting_ through add and leaves it when its response is
 * matched, its destination closes or its caller withdraws it. Where both locks are needed,
 * setMutex_ is taken before responseMutex_; a sleeping wait uses only the second, so it does not
 * hold up adding or matching. The ids of calls given up go into a ring, which tells a late
 * response from one nobody asked for.
 */
#include "Framework/tavi/instance/TaviPendingRequestSet.h"

#include "Framework/tavi/Messages.h"
#include "Framework/tavi/TaviErrorException.h"
#include "Framework/tavi/TaviIncomingRequest.h"
#include "Framework/tavi/TaviLogger.h"
#include "Framework/tavi/TaviOutgoingRequest.h"
#include "Framework/tavi/TaviU64Json.h"
#include "Framework/tavi/TaviU64JsonWriter.h"
#include "Framework/tavi/instance/Messages.h"
#include "Framework/tavi/instance/TaviRequestOrigin.h"
#include "Framework/zg/support/LockOrder.h"

#include <algorithm>
#include <string>

namespace tavi {
namespace q0lyn {

namespace {

/// The id of a request that was never sent, and of an empty slot of the
/// requests given up.
constexpr uint64_t kNoRequestId = ~0ull;

}  // namespace

uint64_t getMessageRequestId(uint64_t const* message)
{
    // Word 1 is a request id only behind a message header, so the check comes before the read.
    if (u64json::topNibble(message[0]) != 0xE)
        throw TaviErrorException(E_u64json_encoding_error);
    return message[1];
}

TaviPendingRequestSet::TaviPendingRequestSet(TaviLogger* logger) : logger_(logger) {}

TaviPendingRequestSet::~TaviPendingRequestSet() = default;

void TaviPendingRequestSet::taviHandleMessage(uint64_t const* message)
{
    // Stricter than the 0xE test in getMessageRequestId, which also lets requests and
    // notifications pass.
    if (u64json::topByte(message[0]) != 0xE2)
        throw TaviInternalError(msg::kOnlyResponses);
    // Header, request id, destination and error code at least.
    const size_t size = static_cast<size_t>(getU64JsonValueSize(message[0]));
    if (size < 4)
        throw TaviErrorU64JsonEncodingError(msg::kMalformattedResponse);
    const uint64_t id = message[1];
    {
        // The response is stored under the set's lock, so that withdraw()
        // finds a request either still waiting or fully answered, never in
        // between, and returns without waiting for a store.
        std::lock_guard<zg::OrderedMutex> setLock(setMutex_);
        auto it = std::find_if(waiting_.begin(), waiting_.end(),
                               [id](TaviOutgoingRequest* r) { return r->getRequestId() == id; });
        if (it == waiting_.end()) {
            if (!takeGivenUp(id))
                logger_->logWarning(msg::kUnexpectedResponse, static_cast<unsigned long long>(id),
                                    static_cast<long long>(waiting_.size()));
            return;
        }
        // Order in waiting_ carries no meaning, so the last entry fills the gap: {A, B, C}
        // answered for A becomes {C, B}.
        TaviOutgoingRequest* request = *it;
        *it = waiting_.back();
        waiting_.pop_back();
        // Sleepers check hasResponse under this lock. A store without it could fall between a
        // sleeper's check and its sleep, and the wake-up would be lost.
        std::lock_guard<zg::OrderedMutex> responseLock(responseMutex_);
        request->setResponse(message, size);
        // A connection adapter delivers a peer's response inside the peer's
        // origin scope; the caller may trust only answers from this process.
        request->setResponseFromPeer(currentRequestOrigin() != nullptr);
        // The last use of the request: once responseMutex_ is released, its caller may see the
        // response and destroy it.
        wakeWaitersOf(request);
    }
}

bool TaviPendingRequestSet::add(TaviOutgoingRequest* request)
{
    // One hold of the lock covers the check and the insertion, so a destination closed by another
    // thread either refuses the request here or finds it in waiting_ and answers it.
    std::lock_guard<zg::OrderedMutex> lock(setMutex_);
    if (allClosed_ ||
        (!closedDestinations_.empty() && std::find(closedDestinations_.begin(), closedDestinations_.end(),
                                                   destinationOf(request)) != closedDestinations_.end())) {
        answerClosed(request);
        return false;
    }
    waiting_.push_back(request);
    return true;
}

void TaviPendingRequestSet::closeDestination(uint64_t destInstId)
{
    {
        std::lock_guard<zg::OrderedMutex> lock(setMutex_);
        if (std::find(closedDestinations_.begin(), closedDestinations_.end(), destInstId) == closedDestinations_.end())
            closedDestinations_.push_back(destInstId);
        // Requests to other destinations move to the front; those from kept on get answered. With
        // destinations {7, 3, 7} and 3 closing, both 7s stay and one request is answered.
        auto const kept = std::partition(waiting_.begin(), waiting_.end(), [destInstId](TaviOutgoingRequest* r) {
            return destinationOf(r) != destInstId;
        });
        for (auto it = kept; it != waiting_.end(); ++it) {
            // The id must be noted before the answer is stored, since the woken caller may destroy
            // the request right after.
            noteGivenUp(*it);
            answerClosed(*it);
        }
        waiting_.erase(kept, waiting_.end());
    }
}

void TaviPendingRequestSet::closeAllDestinations()
{
    {
        std::lock_guard<zg::OrderedMutex> lock(setMutex_);
        // Never reset, so each later add is refused without a search of closedDestinations_.
        allClosed_ = true;
        for (TaviOutgoingRequest* request : waiting_) {
            noteGivenUp(request);
            answerClosed(request);
        }
        waiting_.clear();
    }
}

uint64_t TaviPendingRequestSet::destinationOf(TaviOutgoingRequest const* request)
{
    TaviU64JsonWriter const& words = request->getRequestWords();
    return words.size() > 2 ? words.data()[2] : ~0ull;
}

void TaviPendingRequestSet::answerClosed(TaviOutgoingRequest* request)
{
    TaviU64JsonWriter& words = request->getRequestWords();
    // The request's own words are viewed as an incoming request, so the error response is built
    // from the call it answers.
    TaviIncomingRequest view(words.data(), words.size());
    TaviU64JsonWriter const& response = view.setErrorResponse(E_not_connected, msg::kDestinationClosed, std::string());
    std::lock_guard<zg::OrderedMutex> responseLock(responseMutex_);
    request->setResponse(response.data(), response.size());
    wakeWaitersOf(request);
}

void TaviPendingRequestSet::wakeWaitersOf(TaviOutgoingRequest const* request)
{
    // Under the lock: a sleeper that leaves (its deadline passed) takes its
    // condition with it once it has the lock again.
    for (Sleeper* sleeper : sleepers_)
        if (sleeper->request == request)
            sleeper->answered.notify_one();
}

bool TaviPendingRequestSet::withdraw(TaviOutgoingRequest* request)
{
    std::lock_guard<zg::OrderedMutex> setLock(setMutex_);
    // Searched by address, so a request already matched or never added is simply not found, and
    // only hasResponse decides the result.
    auto it = std::find(waiting_.begin(), waiting_.end(), request);
    std::lock_guard<zg::OrderedMutex> responseLock(responseMutex_);
    if (it != waiting_.end()) {
        *it = waiting_.back();
        waiting_.pop_back();
        if (!request->hasResponse())
            noteGivenUp(request);
    }
    return request->hasResponse();
}

void TaviPendingRequestSet::noteGivenUp(TaviOutgoingRequest const* request)
{
    const uint64_t id = request->getRequestId();
    // All ones also marks an empty slot, so such an id cannot be remembered.
    if (id == kNoRequestId)
        return;
    if (givenUp_.empty())
        givenUp_.assign(kGivenUpKept, kNoRequestId);
    // After slot 4095 the index returns to 0, where the oldest entry is overwritten.
    givenUp_[givenUpNext_] = id;
    givenUpNext_ = (givenUpNext_ + 1) % kGivenUpKept;
}

bool TaviPendingRequestSet::takeGivenUp(uint64_t id)
{
    auto it = std::find(givenUp_.begin(), givenUp_.end(), id);
    // Without the first test, an id of all ones would match any empty slot and pass as a request
    // given up.
    if (id == kNoRequestId || it == givenUp_.end())
        return false;
    *it = kNoRequestId;
    return true;
}

bool TaviPendingRequestSet::hasResponse(TaviOutgoingRequest const& request)
{
    std::lock_guard<zg::OrderedMutex> lock(responseMutex_);
    return request.hasResponse();
}

void TaviPendingRequestSet::waitForResponse(TaviOutgoingRequest const& request)
{
    sleepUntilAnswered(request, nullptr);
}

bool TaviPendingRequestSet::waitForResponseUntil(TaviOutgoingRequest const& request,
                                                 std::chrono::steady_clock::time_point deadline)
{
    return sleepUntilAnswered(request, &deadline);
}

bool TaviPendingRequestSet::sleepUntilAnswered(TaviOutgoingRequest const& request,
                                               std::chrono::steady_clock::time_point const* deadline)
{
    // Made before responseMutex_ is locked, because a thread must hold no ordered lock when it
    // starts a ThreadWait.
    zg::ThreadWait waiting(msg::kWaitForResponse);
    std::unique_lock<zg::OrderedMutex> lock(responseMutex_);
    // An answer already stored returns here, without a sleeper and without counting a wake-up.
    if (request.hasResponse())
        return true;
    Sleeper sleeper(&request);
    sleepers_.push_back(&sleeper);
    // Asked once before the first sleep, then once after each wake-up.
    bool slept = false;
    // A wait answered while it sleeps asks twice and adds one to wakeUps_; the first question is
    // not a wake-up.
    auto answered = [this, &request, &slept] {
        if (slept)
            ++wakeUps_;
        slept = true;
        return request.hasResponse();
    };
    bool stored = true;
    if (deadline != nullptr)
        stored = sleeper.answered.wait_until(lock, *deadline, answered);
    else
        sleeper.answered.wait(lock, answered);
    *std::find(sleepers_.begin(), sleepers_.end(), &sleeper) = sleepers_.back();
    // The sleeper lives on this stack, so it must leave the list before the return, while the lock
    // keeps wakeWaitersOf from walking it.
    sleepers_.pop_back();
    return stored;
}

bool TaviPendingRequestSet::waitForResponseOrWithdraw(TaviOutgoingRequest* request,
                                                      std::chrono::steady_clock::time_point deadline)
{
    if (waitForResponseUntil(*request, deadline))
        return true;
    // A response that matched after the wait ended has been stored in full.
    return withdraw(request);
}

size_t TaviPendingRequestSet::size()
{
    // A matched request has already left waiting_, even if its caller has not woken yet.
    std::lock_guard<zg::OrderedMutex> lock(setMutex_);
    return waiting_.size();
}

uint64_t TaviPendingRequestSet::wakeUps()
{
    std::lock_guard<zg::OrderedMutex> lock(responseMutex_);
    return wakeUps_;
}

size_t TaviPendingRequestSet::sleeping()
{
    // A notified sleeper still counts until it has the lock back and removes itself.
    std::lock_guard<zg::OrderedMutex> lock(responseMutex_);
    return sleepers_.size();
}

}  // namespace q0lyn
}  // namespace tavi
