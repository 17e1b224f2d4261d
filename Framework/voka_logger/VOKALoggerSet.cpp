#include "Framework/voka_logger/VOKALoggerSet.h"

#include "Framework/voka_logger/Messages.h"
#include "Framework/voka_logger/VOKALogger.h"

#include <atomic>
#include <utility>

namespace VOKA2Logger {

struct VOKALoggerSet::Entry
{
    vexal::VOKA* target;
    std::string name;
    std::unique_ptr<VOKALogger> logger;
};

namespace VOKALoggerSet_cpp {

std::atomic<VOKALoggerSet*> sharedSet{nullptr};

}  // namespace VOKALoggerSet_cpp

VOKALoggerSet* VOKALoggerSet::shared()
{
    return VOKALoggerSet_cpp::sharedSet.load(std::memory_order_acquire);
}

void VOKALoggerSet::share(VOKALoggerSet* set)
{
    VOKALoggerSet_cpp::sharedSet.store(set, std::memory_order_release);
}

VOKALoggerSet::VOKALoggerSet() = default;

VOKALoggerSet::~VOKALoggerSet()
{
    VOKALoggerSet* self = this;
    VOKALoggerSet_cpp::sharedSet.compare_exchange_strong(self, nullptr);
    while (!entries_.empty())
        entries_.pop_back();
}

vexal::VOKA* VOKALoggerSet::logged(vexal::VOKA* target, std::string const& name)
{
    if (target == nullptr)
        return nullptr;
    std::lock_guard<std::mutex> lock(mutex_);
    for (Entry const& entry : entries_) {
        // A logger of this set handed back (a target some caller obtained
        // through the set) is logged already: a second logger would write
        // its calls into a second file under another name.
        if (entry.target == target || entry.logger.get() == target)
            return entry.logger.get();
    }
    auto const named = names_.find(target);
    std::string const& logName = named != names_.end() ? named->second : name;
    for (Entry const& entry : entries_) {
        if (entry.name == logName)
            return target;
    }
    entries_.push_back(Entry{target, logName, std::make_unique<VOKALogger>(target, msg::kLogFilePrefix + logName, "")});
    return entries_.back().logger.get();
}

void VOKALoggerSet::name(vexal::VOKA* target, std::string const& name)
{
    if (target == nullptr)
        return;
    std::lock_guard<std::mutex> lock(mutex_);
    names_[target] = name;
}

std::size_t VOKALoggerSet::size() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_.size();
}

}  // namespace VOKA2Logger
