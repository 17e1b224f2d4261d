#include "Framework/tavi/server/TaviByteQueue.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace tavi {
namespace impl {

void TaviByteQueue::append(char const* bytes, size_t count)
{
    if (count == 0)
        return;
    std::memcpy(prepareAppend(count), bytes, count);
    commitAppend(count);
}

char* TaviByteQueue::prepareAppend(size_t count)
{
    if (capacity_ - end_ >= count)
        return storage_.get() + end_;
    const size_t held = size();
    if (head_ >= held && capacity_ - held >= count) {
        // The bytes moved are fewer than those consumed since the last move.
        std::memmove(storage_.get(), storage_.get() + head_, held);
    } else {
        const size_t capacity = std::max({capacity_ * 2, held + count, size_t(4096)});
        std::unique_ptr<char[]> grown(new char[capacity]);
        if (held != 0)
            std::memcpy(grown.get(), storage_.get() + head_, held);
        storage_ = std::move(grown);
        capacity_ = capacity;
    }
    head_ = 0;
    end_ = held;
    return storage_.get() + end_;
}

void TaviByteQueue::consume(size_t count)
{
    if (count < size()) {
        head_ += count;
        return;
    }
    head_ = end_ = 0;
    if (capacity_ > kKeptCapacity) {
        storage_.reset();
        capacity_ = 0;
    }
}

void TaviByteQueue::moveTo(TaviByteQueue& other)
{
    if (other.empty() && other.capacity_ <= capacity_) {
        std::swap(storage_, other.storage_);
        std::swap(capacity_, other.capacity_);
        std::swap(head_, other.head_);
        std::swap(end_, other.end_);
        head_ = end_ = 0;
        return;
    }
    other.append(data(), size());
    clear();
}

}  // namespace impl
}  // namespace tavi
