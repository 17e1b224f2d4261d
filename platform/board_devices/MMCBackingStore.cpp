/*
 * Serves blocks of a host image file through mapped windows. Construction opens the file, derives
 * the window size and maps the first window; accessBlock then looks in the current window and
 * otherwise calls mapWindow, which reuses a cached window or evicts before mapping another. The
 * current base, address and length describe the window used last, and clearCurrent resets them
 * when mapping or eviction fails. A later operation may reset the error code, so read it straight
 * after a failing call.
 */
#include "platform/board_devices/MMCBackingStore.h"

#include "Framework/zg/support/OSFileMapping.h"
#include "platform/board_devices/CardMessages.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <utility>

namespace mmc_store_detail {

template <class... Args>
std::string format(char const* text, Args... args)
{
    // Longer messages, for example with a very long file name, are cut to 511 characters.
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, text, args...);
    return buffer;
}

}  // namespace mmc_store_detail

namespace Meridan_NMS {

namespace msg = board_devices::msg;
using mmc_store_detail::format;

MMCBackingStore::MMCBackingStore(std::string const& fileName, MMCStoreLimits const& limits)
    : fileName_(fileName), granularity_(os_mapping_granularity()), maxWindows_(std::max<std::size_t>(limits.windows, 2))
{
    // Restarting the sequence makes equal accesses evict equal positions, as long as nothing else
    // draws from rand() in between.
    std::srand(0);
    if (open() != 0)
        return;
    // A small file lowers the window size, but not below one granularity unit: a 1000-byte image
    // with 4096-byte units gets a 4096-byte window, whose view mapWindow cuts to 1000 bytes.
    std::uint64_t const clipped = std::max(std::min(fileSize_, limits.windowBytes), granularity_);
    windowSize_ = clipped - clipped % granularity_;
    windowMask_ = 0 - windowSize_;
    mapWindow(0);
}

MMCBackingStore::~MMCBackingStore()
{
    if (!hasFile())
        return;
    // An unmap that fails still drops its entry: the loop must end.
    while (!cache_.empty()) {
        auto first = cache_.begin();
        if (!readOnly_)
            os_flush_view(first->second.address, first->second.length);
        if (!unmapWindow(first))
            cache_.erase(first);
    }
    close();
}

void MMCBackingStore::fail(std::string text)
{
    // The text outlives a later success, which resets just the code; test the code first.
    errorText_ = std::move(text);
    errorCode_ = -1;
}

int MMCBackingStore::open()
{
    errorCode_ = 0;
    if (os_file_size(fileName_, &fileSize_) != 0) {
        errorText_ = msg::kStoreNoFile;
        errorCode_ = 1;
        fileSize_ = 0;
        fileName_.clear();
        return 1;
    }
    int const openError = os_mapped_file_open(fileName_, &file_, &readOnly_);
    if (openError != 0) {
        fail(format(msg::kStoreOpenFailed, fileName_.c_str(), openError));
        fileSize_ = 0;
        fileName_.clear();
        return -1;
    }
    int const mappingError = os_file_mapping_create(file_, &m_map_desc);
    if (mappingError != 0) {
        // Must come before fail(), because close() resets the error code.
        close();
        fail(format(msg::kStoreMappingFailed, mappingError));
        fileName_.clear();
        fileSize_ = 0;
        return -1;
    }
    return 0;
}

void MMCBackingStore::clearCurrent()
{
    // Length 0 is the mark for no current window; base 0 cannot be, since it is also the first
    // window's key.
    currentBase_ = 0;
    currentAddress_ = nullptr;
    currentLength_ = 0;
}

bool MMCBackingStore::currentWindowMapped() const
{
    if (currentLength_ == 0)
        return false;
    auto const entry = cache_.find(currentBase_);
    return entry != cache_.end() && entry->second.address == currentAddress_;
}

bool MMCBackingStore::mapWindow(std::uint64_t offset)
{
    errorCode_ = 0;
    // With 2 MiB windows, offset 0x2345678 gives base 0x2200000.
    std::uint64_t const base = offset & windowMask_;
    auto const cached = cache_.find(base);
    if (cached != cache_.end()) {
        currentBase_ = base;
        currentAddress_ = cached->second.address;
        currentLength_ = cached->second.length;
        return true;
    }
    while (cache_.size() > maxWindows_ - 1) {
        // The cache holds exactly maxWindows_ entries here, so the position is in range.
        std::size_t position = static_cast<unsigned>(std::rand()) % maxWindows_;
        // The window of a block handed out stays: the next one goes instead.
        auto victim = std::next(cache_.begin(), static_cast<std::ptrdiff_t>(position));
        // At least two windows are cached, so the next one, wrapping at the end, is never the held
        // one.
        if (held_ && victim->first == heldBase_)
            victim = std::next(cache_.begin(), static_cast<std::ptrdiff_t>((position + 1) % cache_.size()));
        if (!unmapWindow(victim)) {
            clearCurrent();
            return false;
        }
    }
    std::uint64_t length = windowSize_;
    // The last window stops at the end of the file: in a 5 MiB image with 2 MiB windows, the one
    // at 4 MiB is 1 MiB long. A base at or past the end gives 0, reported as ENXIO.
    if (base >= fileSize_ || length > fileSize_ - base)
        length = base < fileSize_ ? fileSize_ - base : 0;
    void* address = nullptr;
    int const error = length == 0 ? ENXIO : os_map_view(m_map_desc, readOnly_, base, length, &address);
    if (error != 0) {
        fail(format(msg::kStoreMapFailed, static_cast<unsigned long long>(base), error));
        clearCurrent();
        return false;
    }
    auto* const bytes = static_cast<std::uint8_t*>(address);
    cache_[base] = View{bytes, length};
    currentBase_ = base;
    currentAddress_ = bytes;
    currentLength_ = length;
    return true;
}

bool MMCBackingStore::unmapWindow(Cache::iterator entry)
{
    errorCode_ = 0;
    int const error = os_unmap_view(entry->second.address, entry->second.length);
    if (error != 0) {
        fail(format(msg::kStoreUnmapFailed,
                    static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(entry->second.address)),
                    static_cast<unsigned long long>(entry->second.length), error));
        return false;
    }
    // Keeps the current window from pointing at unmapped memory. The key is compared before
    // erase() invalidates the iterator.
    if (currentLength_ != 0 && currentBase_ == entry->first)
        clearCurrent();
    cache_.erase(entry);
    return true;
}

std::uint8_t* MMCBackingStore::accessBlock(std::uint64_t offset, std::uint64_t size)
{
    // Rounds down to the block start: offset 1000 with size 512 becomes 512.
    offset &= 0 - size;
    auto const holds = [&] {
        // Comparing by subtraction, in this order, avoids wrapping at large offsets.
        return currentLength_ != 0 && offset >= currentBase_ && offset - currentBase_ <= currentLength_ &&
               size <= currentLength_ - (offset - currentBase_);
    };
    // The earlier block loses its hold first, so mapping this one may evict its window.
    held_ = false;
    if (!holds())
        mapWindow(offset);
    // Catches a failed mapping and also a block that runs past a short last window.
    if (!holds())
        return nullptr;
    held_ = true;
    heldBase_ = currentBase_;
    return currentAddress_ + (offset - currentBase_);
}

int MMCBackingStore::close()
{
    errorCode_ = 0;
    if (file_ >= 0) {
        if (os_close_mapped(file_) == 0) {
            file_ = -1;
            fileName_.clear();
            fileSize_ = 0;
            readOnly_ = false;
        } else {
            fail(format(msg::kStoreCloseFailed, fileName_.c_str()));
        }
    }
    // Tried even when closing the file failed; if both fail, this text replaces the first.
    if (m_map_desc >= 0) {
        int const error = os_close_mapped(m_map_desc);
        if (error == 0)
            m_map_desc = -1;
        else
            fail(format(msg::kStoreCloseMappingFailed, error));
    }
    return errorCode_;
}

bool MMCBackingStore::padImageFile(std::string const& fileName, std::uint64_t count, std::string& errorText)
{
    errorText.clear();
    std::FILE* file = std::fopen(fileName.c_str(), "ab");
    if (file == nullptr)
        return false;
    static char const kZeros[65536] = {};
    bool written = true;
    while (count > 0 && written) {
        // 100000 bytes go out as 65536 and then 34464.
        std::size_t const piece = static_cast<std::size_t>(std::min<std::uint64_t>(count, sizeof kZeros));
        written = std::fwrite(kZeros, 1, piece, file) == piece;
        count -= piece;
    }
    if (!written)
        errorText = std::strerror(errno);
    // Buffered bytes may fail to reach the file until fclose(), so its result counts too; an
    // earlier write error keeps its own text.
    if (std::fclose(file) != 0 && written) {
        errorText = std::strerror(errno);
        written = false;
    }
    return written;
}

}  // namespace Meridan_NMS
