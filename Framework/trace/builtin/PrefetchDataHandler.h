#ifndef FRAMEWORK_TRACE_BUILTIN_PREFETCHDATAHANDLER_H
#define FRAMEWORK_TRACE_BUILTIN_PREFETCHDATAHANDLER_H

#include "Framework/trace/builtin/PrefetchInterfaces.h"
#include "Framework/trace/builtin/PrefetchParameters.h"

#include <cstdint>
#include <string>
#include <vector>

/// Base of the data handlers: finish deletes the handler, reset and onAccess
/// do nothing. The model owns the handler.
class DataPrefetchHandler : public virtual DataPrefetchHandlerInterface
{
public:
    explicit DataPrefetchHandler(DataPrefetchHostInterface* host) : host_(host) {}

    void finish() override { delete this; }
    void reset() override {}
    void onAccess(uint64_t, uint64_t, uint64_t, uint64_t) override {}

protected:
    DataPrefetchHostInterface* host_;
    uint64_t accesses_ = 0;
};

/// Stride-stream data prefetcher: detects constant strides between nearby
/// lines of a page and runs a few prefetch streams along them, holding back
/// while recent accesses missed often. Runs on the model's access path:
/// after reset it works on fixed tables and allocates nothing.
class ExampleDataPrefetcher : public DataPrefetchHandler
{
public:
    ExampleDataPrefetcher(DataPrefetchHostInterface* host, std::string instanceName,
                          zg::prefetch::ParameterValues const& values);

    /// Prints the statistics on the standard output; does not delete.
    void finish() override;
    void reset() override;
    void onAccess(uint64_t first, uint64_t second, uint64_t address, uint64_t accessInfo) override;

    uint64_t prefetchesIssued() const { return issued_; }
    uint64_t hitsOnRecentPrefetches() const { return hits_; }

private:
    struct Detector
    {
        uint64_t line;
        int32_t stride;
        bool valid;
        bool strideKnown;
        bool confirmed;
        uint64_t created;
        uint64_t last;
        uint64_t accessInfo;
    };
    // The ring of tracked prefetches doubles as the map from prefetched
    // address to stream and time: each address is held once, by the entry
    // that issued it, so dropping the entry drops the address.
    struct Tracked
    {
        uint8_t valid;
        uint64_t address;
        uint32_t stream;
        uint64_t time;
    };
    struct Stream
    {
        uint8_t active;
        uint64_t start;
        int64_t remaining;
        uint64_t next;
        int32_t stride;
        uint64_t created;
        uint64_t lastUse;
        uint64_t accessInfo;
    };

    Tracked* findTracked(uint64_t address);
    void issueStreamPrefetch();
    void train(uint64_t address, uint64_t accessInfo);
    void startStream(uint64_t start, int32_t stride, uint64_t accessInfo);
    void issuePrefetch(uint64_t address, uint64_t accessInfo, uint32_t stream);

    std::vector<Detector> detectors_;
    std::vector<Tracked> tracker_;
    uint32_t trackerPosition_ = 0;
    uint64_t history_ = 0;
    uint64_t historyMask_;
    int64_t historyThreshold_;
    int64_t lfbEntries_;
    int64_t pfCount_;
    int64_t pfTrackerCount_;
    int64_t pfInitialNumber_;
    int64_t mbsExpire_;
    bool prefetchAllLevels_;
    uint32_t levelCount_;
    std::string instanceName_;
    std::vector<Stream> streams_;
    uint32_t roundRobin_ = 0;
    uint64_t issued_ = 0;
    uint64_t hits_ = 0;
};

#endif
