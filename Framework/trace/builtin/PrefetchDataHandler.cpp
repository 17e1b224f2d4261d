#include "Framework/trace/builtin/PrefetchDataHandler.h"

#include "Framework/trace/builtin/PrefetchMessages.h"

#include <cstdio>
#include <cstdlib>

namespace {

constexpr uint64_t kLineMask = ~uint64_t{63};
constexpr uint64_t kPageBytes = 0x1000;
constexpr int64_t kMaxStride = 192;

uint64_t historyMaskOf(int64_t length)
{
    if (length >= 64)
        return ~uint64_t{0};
    if (length <= 0)
        return 0;
    return (uint64_t{1} << length) - 1;
}

size_t tableSize(int64_t count)
{
    return count > 0 ? static_cast<size_t>(count) : 0;
}

// A uniformly chosen index below count (count > 0).
size_t randomBelow(size_t count)
{
    return static_cast<size_t>(std::rand()) % count;
}

}  // namespace

ExampleDataPrefetcher::ExampleDataPrefetcher(DataPrefetchHostInterface* host, std::string instanceName,
                                             zg::prefetch::ParameterValues const& values)
    : DataPrefetchHandler(host),
      historyMask_(historyMaskOf(zg::prefetch::parameterValue(values, zg::prefetch::kHistoryLength))),
      historyThreshold_(zg::prefetch::parameterValue(values, zg::prefetch::kHistoryThreshold)),
      lfbEntries_(zg::prefetch::parameterValue(values, zg::prefetch::kLfbEntries)),
      pfCount_(zg::prefetch::parameterValue(values, zg::prefetch::kPfCount)),
      pfTrackerCount_(zg::prefetch::parameterValue(values, zg::prefetch::kPfTrackerCount)),
      pfInitialNumber_(zg::prefetch::parameterValue(values, zg::prefetch::kPfInitialNumber)),
      mbsExpire_(zg::prefetch::parameterValue(values, zg::prefetch::kMbsExpire)),
      prefetchAllLevels_(zg::prefetch::parameterValue(values, zg::prefetch::kPrefetchAllLevels) != 0),
      levelCount_(host->getCacheLevelCount()), instanceName_(std::move(instanceName))
{
}

void ExampleDataPrefetcher::finish()
{
    std::printf(zg::msg::prefetch::kPrefetchesIssued, instanceName_.c_str(), static_cast<unsigned long long>(issued_));
    std::printf(zg::msg::prefetch::kHitsDetected, instanceName_.c_str(), static_cast<unsigned long long>(hits_));
}

void ExampleDataPrefetcher::reset()
{
    detectors_.assign(tableSize(lfbEntries_), Detector{});
    streams_.assign(tableSize(pfCount_), Stream{});
    tracker_.assign(tableSize(pfTrackerCount_), Tracked{});
    trackerPosition_ = 0;
    roundRobin_ = 0;
}

ExampleDataPrefetcher::Tracked* ExampleDataPrefetcher::findTracked(uint64_t address)
{
    for (Tracked& entry : tracker_)
        if (entry.valid && entry.address == address)
            return &entry;
    return nullptr;
}

void ExampleDataPrefetcher::onAccess(uint64_t, uint64_t, uint64_t address, uint64_t accessInfo)
{
    ++accesses_;
    bool const present = host_->isPresent(address, accessInfo, DataPrefetchHostInterface::kAnyLevel);
    if (present) {
        if (Tracked* tracked = findTracked(address)) {
            if (tracked->stream < streams_.size())
                ++streams_[tracked->stream].remaining;
            ++hits_;
        }
    }
    history_ = ((history_ << 1) | (present ? 0u : 1u)) & historyMask_;
    if (__builtin_popcountll(history_) <= historyThreshold_)
        issueStreamPrefetch();
    if (!present)
        train(address, accessInfo);
}

void ExampleDataPrefetcher::issueStreamPrefetch()
{
    size_t const count = streams_.size();
    if (count == 0)
        return;
    for (size_t k = 0; k < count; ++k) {
        uint32_t const index = static_cast<uint32_t>((roundRobin_ + k) % count);
        Stream& stream = streams_[index];
        if (!stream.active)
            continue;
        issuePrefetch(stream.next, stream.accessInfo, index);
        --stream.remaining;
        stream.next += static_cast<uint64_t>(static_cast<int64_t>(stream.stride));
        stream.lastUse = accesses_;
        if ((stream.start ^ stream.next) >= kPageBytes || stream.remaining <= 0)
            stream.active = 0;
        break;
    }
    roundRobin_ = static_cast<uint32_t>((roundRobin_ + 1) % count);
}

void ExampleDataPrefetcher::train(uint64_t address, uint64_t accessInfo)
{
    uint64_t const now = accesses_;
    uint64_t const line = address & kLineMask;
    bool updated = false;
    bool seen = false;
    for (Detector& entry : detectors_) {
        if (entry.valid && entry.strideKnown && now - entry.last > static_cast<uint64_t>(mbsExpire_)) {
            entry.valid = false;
            entry.strideKnown = false;
        }
        if (!entry.valid || (entry.line ^ line) >= 0xFFF)
            continue;
        int64_t const difference = static_cast<int64_t>(line - entry.line);
        if (difference == 0) {
            seen = true;
            continue;
        }
        if (difference < -kMaxStride || difference > kMaxStride)
            continue;
        int32_t const stride = static_cast<int32_t>(difference);
        entry.last = now;
        entry.line = line;
        if (!entry.strideKnown) {
            entry.stride = stride;
            entry.strideKnown = true;
        } else if (entry.stride == stride) {
            entry.confirmed = true;
            startStream(line, stride, entry.accessInfo);
        } else {
            entry.strideKnown = false;
        }
        updated = true;
    }
    if (updated || seen || detectors_.empty())
        return;

    Detector* chosen = nullptr;
    size_t invalid = 0;
    for (Detector const& entry : detectors_)
        invalid += entry.valid ? 0 : 1;
    if (invalid != 0) {
        size_t pick = randomBelow(invalid);
        for (Detector& entry : detectors_)
            if (!entry.valid && pick-- == 0) {
                chosen = &entry;
                break;
            }
    } else {
        for (Detector& entry : detectors_)
            if (!entry.strideKnown && (!chosen || entry.last < chosen->last))
                chosen = &entry;
        if (!chosen)
            chosen = &detectors_[randomBelow(detectors_.size())];
    }
    *chosen = Detector{line, 0, true, false, false, now, now, accessInfo};
}

void ExampleDataPrefetcher::startStream(uint64_t start, int32_t stride, uint64_t accessInfo)
{
    if (streams_.empty())
        return;
    Stream* chosen = nullptr;
    size_t inactive = 0;
    for (Stream const& stream : streams_)
        inactive += stream.active ? 0 : 1;
    if (inactive != 0) {
        size_t pick = randomBelow(inactive);
        for (Stream& stream : streams_)
            if (!stream.active && pick-- == 0) {
                chosen = &stream;
                break;
            }
    } else {
        for (Stream& stream : streams_)
            if (!chosen || stream.lastUse < chosen->lastUse)
                chosen = &stream;
    }
    uint64_t const now = accesses_;
    *chosen = Stream{1,   start, pfInitialNumber_, start + static_cast<uint64_t>(static_cast<int64_t>(stride)), stride,
                     now, now,   accessInfo};
}

void ExampleDataPrefetcher::issuePrefetch(uint64_t address, uint64_t accessInfo, uint32_t stream)
{
    ++issued_;
    if (!tracker_.empty() && !findTracked(address)) {
        tracker_[trackerPosition_] = Tracked{1, address, stream, accesses_};
        trackerPosition_ = static_cast<uint32_t>((trackerPosition_ + 1) % tracker_.size());
    }
    if (prefetchAllLevels_) {
        for (uint32_t level = 0; level < levelCount_; ++level)
            host_->prefetch(address, accessInfo, level);
    } else {
        host_->prefetch(address, accessInfo, DataPrefetchHostInterface::kAnyLevel);
    }
}
