#ifndef FRAMEWORK_TAVI_INSTANCE_TAVIEVENTSTREAMCALLSTUB_H
#define FRAMEWORK_TAVI_INSTANCE_TAVIEVENTSTREAMCALLSTUB_H

#include "Framework/tavi/TaviErrorCode.h"
#include "Framework/tavi/TaviValue.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tavi {
namespace q0lyn {

class TaviCallStub;
class TaviOutgoingRequest;

/// Client calls of the event-stream functions that TaviCallStub leaves out,
/// made through one of an instance's call stubs (which decides whether an
/// error response raises or is returned). Each sends one request to `instId`
/// with "esId" first and returns the call's error code; outputs are written
/// only after success.
class TaviEventStreamCallStub
{
public:
    explicit TaviEventStreamCallStub(TaviCallStub& stub) : stub_(stub) {}

    TaviErrorCode eventStream_flush(uint64_t instId, uint64_t esId);
    TaviErrorCode eventStream_getCounter(uint64_t instId, uint64_t& counter, uint64_t esId);
    /// The result object into `state`, replacing its contents.
    TaviErrorCode eventStream_getState(uint64_t instId, uint64_t esId, TaviValueMap& state);
    TaviErrorCode eventStream_setOptions(uint64_t instId, uint64_t esId, TaviValueMap const& options);
    /// Builds the message in `request` (owned by the caller) only when it
    /// holds none yet, so that the caller may send the same request again;
    /// "ranges" as U64Array, then "aspect".
    TaviErrorCode eventStream_setTraceRanges(TaviOutgoingRequest& request, uint64_t instId, uint64_t esId,
                                             std::vector<uint64_t> const& ranges, std::string const& aspect);

private:
    TaviCallStub& stub_;
};

}  // namespace q0lyn
}  // namespace tavi

#endif
