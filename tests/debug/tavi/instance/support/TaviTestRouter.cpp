/*
 * Stands in for a real router with mostly fixed replies: channels are collected in a list,
 * incoming messages are dropped, and lookups report that nothing was found. Registration and the
 * copying of the log take the same mutex.
 */
#include "support/TaviTestRouter.h"

namespace tavi {
namespace q0lyn {

TaviTestRouter::TaviTestRouter() {}
TaviTestRouter::~TaviTestRouter() = default;
uint64_t TaviTestRouter::registerChannel(TaviInterface* sink)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // The id is the position in the list, so the first sink gets 0 and the second 1; unregistering
    // leaves the list alone, so ids don't shift.
    channels_.push_back(sink);
    return channels_.size() - 1;
}
void TaviTestRouter::unregisterChannel(uint64_t) {}
int TaviTestRouter::processAsyncMessages(bool)
{
    return processAsyncResult;
}
void TaviTestRouter::taviHandleMessage(uint64_t const*) {}
std::vector<std::vector<uint64_t>> TaviTestRouter::log() const
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return log_;
}
void TaviTestRouter::clearLog() {}
std::vector<std::vector<uint64_t>> TaviTestRouter::calls(std::string const&) const
{
    return {};
}
std::vector<uint64_t> TaviTestRouter::call(std::vector<uint64_t> const&)
{
    return {};
}
void TaviTestRouter::deliver(uint64_t, uint64_t const*) {}
uint64_t TaviTestRouter::findInstance(std::string const&) const
{
    // All ones means no instance; 0 would not do, as it can be a real id.
    return ~0ull;
}
bool TaviTestRouter::isRegistered(uint64_t) const
{
    return false;
}
std::string TaviTestRouter::getInstanceName(uint64_t) const
{
    return {};
}
std::vector<TaviTestRouter::Stream> TaviTestRouter::streams() const
{
    return streams_;
}
void TaviTestRouter::emitEvent(std::string const&, TaviValueMap const&, uint64_t, bool) {}

}  // namespace q0lyn
}  // namespace tavi
