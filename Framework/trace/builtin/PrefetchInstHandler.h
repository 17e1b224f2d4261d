#ifndef FRAMEWORK_TRACE_BUILTIN_PREFETCHINSTHANDLER_H
#define FRAMEWORK_TRACE_BUILTIN_PREFETCHINSTHANDLER_H

#include "Framework/trace/builtin/PrefetchInterfaces.h"

#include <cstdint>

/// Next-line instruction prefetcher: keeps the N lines after each fetched or
/// branched-to address in the cache. Called on the model's fetch path; the
/// model owns it and ends it with release.
class InstPrefetchHandler : public InstPrefetchHandlerInterface
{
public:
    InstPrefetchHandler(InstPrefetchHostInterface* host, uint32_t lineCount, uint32_t tag, uint32_t lineSize);

    void release() override;
    void onFetch(uint64_t address, uint32_t isetCode, uint64_t target, uint32_t targetIsetCode, bool taken, bool second,
                 uint32_t value) override;

private:
    // Advances address by one line; false (address unchanged) when the line
    // size is 0 or the step would wrap past 2^64.
    bool nextLine(uint64_t& address) const;
    // Prefetches the line at start and every absent line of the N after it;
    // next receives the first address after the last one examined. False
    // when the run stopped at the top of the address space.
    bool run(uint64_t start, uint64_t& next);

    uint64_t previous_ = 0;
    uint32_t previousCode_ = 0;
    uint64_t next_ = 0;
    uint32_t nextCode_ = 0;
    bool taken_ = false;
    bool second_ = false;
    uint32_t value_ = 0;
    InstPrefetchHostInterface* host_;
    uint32_t lineCount_;
    uint32_t tag_;
    uint32_t lineSize_;
};

#endif
