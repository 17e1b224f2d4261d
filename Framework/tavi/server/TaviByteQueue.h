#ifndef FRAMEWORK_TAVI_SERVER_TAVIBYTEQUEUE_H
#define FRAMEWORK_TAVI_SERVER_TAVIBYTEQUEUE_H

#include <cstddef>
#include <memory>
#include <string_view>

namespace tavi {
namespace impl {

/// Bytes queued first in, first out. Consuming from the front moves a read
/// position instead of the bytes behind it, and the bytes are moved to the
/// front of the storage only when fewer remain than were consumed, so a
/// stream of bytes costs time linear in its length however it is cut.
/// Storage is kept for reuse; only storage beyond kKeptCapacity is freed when
/// the queue runs empty, so a single huge message does not pin its memory.
/// Not thread-safe: the owner locks.
class TaviByteQueue
{
public:
    static constexpr size_t kKeptCapacity = 1u << 20;

    TaviByteQueue() = default;
    TaviByteQueue(TaviByteQueue const&) = delete;
    TaviByteQueue& operator=(TaviByteQueue const&) = delete;

    size_t size() const { return end_ - head_; }
    bool empty() const { return end_ == head_; }
    char const* data() const { return storage_.get() + head_; }
    std::string_view view() const { return std::string_view(data(), size()); }

    void append(char const* bytes, size_t count);
    void append(std::string_view bytes) { append(bytes.data(), bytes.size()); }
    /// Room for count more bytes at the back; commitAppend then adds the
    /// bytes actually written there. Valid until the next change.
    char* prepareAppend(size_t count);
    void commitAppend(size_t count) { end_ += count; }
    /// Removes the first count bytes, or all when fewer are held.
    void consume(size_t count);
    void clear() { consume(size()); }
    /// Moves every byte to the back of other; takes over the storage when
    /// other is empty, so handing a buffer on copies nothing.
    void moveTo(TaviByteQueue& other);

private:
    std::unique_ptr<char[]> storage_;
    size_t capacity_ = 0;
    size_t head_ = 0;
    size_t end_ = 0;
};

}  // namespace impl
}  // namespace tavi

#endif
