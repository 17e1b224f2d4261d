#ifndef FRAMEWORK_TAVI_TAVIMESSAGEROUTING_H
#define FRAMEWORK_TAVI_TAVIMESSAGEROUTING_H

#include <cstddef>
#include <cstdint>

namespace tavi {
namespace q0lyn {

class TaviU64JsonWriter;

/// Word 2 (the destination instance) of the message at `words`, of which
/// `available` words may be read. TaviErrorException(E_u64json_encoding_error)
/// for a word that starts no message or a buffer shorter than 3 words.
uint64_t getMessageInstId(uint64_t const* words, size_t available);

/// A view over one stored request or notification. Owns no words.
/// Invalid (no params, notification flag set) unless the range holds at
/// least 6 words, starts a request or notification whose header length and
/// method name fit in the range.
class TaviRequestView
{
public:
    TaviRequestView() = default;
    TaviRequestView(uint64_t const* begin, uint64_t const* end);

    bool isValid() const { return paramsBegin_ != nullptr; }
    uint64_t const* messageBegin() const { return begin_; }
    uint64_t const* messageEnd() const { return end_; }
    size_t headerPosition() const { return 0; }
    uint64_t const* paramsRangeBegin() const { return paramsBegin_; }
    uint64_t const* paramsRangeEnd() const { return paramsEnd_; }
    size_t paramsPosition() const { return paramsPosition_; }
    bool isNotification() const { return notification_; }

private:
    uint64_t const* begin_ = nullptr;
    uint64_t const* end_ = nullptr;
    uint64_t const* paramsBegin_ = nullptr;
    uint64_t const* paramsEnd_ = nullptr;
    size_t paramsPosition_ = 0;
    bool notification_ = true;
};

/// Replaces the writer's contents with a copy of the request at `request`
/// (of which `available` words may be read), addressed to `targetId`, its
/// params' one-word "instId" included. The request id is kept. Throws
/// TaviErrorU64JsonEncodingError when the request does not fit in `available`.
void copyRequestForProxy(TaviU64JsonWriter& writer, uint64_t const* request, size_t available, uint64_t targetId);

}  // namespace q0lyn
}  // namespace tavi

#endif
