#ifndef PLATFORM_BOARD_DEVICES_MMCBACKINGSTORE_H
#define PLATFORM_BOARD_DEVICES_MMCBACKINGSTORE_H

#include <cstdint>
#include <string>
#include <unordered_map>

namespace Meridan_NMS {

/// How much of an image a store keeps mapped: windows of at most
/// `windowBytes` (rounded down to the mapping granularity, at least one
/// unit), at most `windows` of them (at least 2). Cards use the defaults;
/// tests and fuzzing lower them to reach eviction on small images.
struct MMCStoreLimits
{
    std::uint64_t windowBytes = 0x200000;
    std::size_t windows = 16;
};

/// A memory card's image file (card byte N at file offset N), mapped in
/// windows of W bytes (at most 2 MiB by default, a multiple of the mapping
/// granularity G) made on demand; up to 16 windows (by default) stay mapped,
/// keyed by their file offset, and a seventeenth evicts one chosen by the C library's rand(),
/// never the window of the block accessBlock handed out last until that
/// block is released.
/// Blocks are read and written in place through the windows, so written
/// bytes are in the file at once; block accesses never copy or flush.
/// Destruction flushes and unmaps every window and closes the file.
///
/// Failures leave a text in errorText() and errorCode() -1 (1 for a missing
/// file). Used on the simulation thread only; construction reseeds the
/// process-wide rand() with 0.
class MMCBackingStore
{
public:
    explicit MMCBackingStore(std::string const& fileName, MMCStoreLimits const& limits = MMCStoreLimits());
    ~MMCBackingStore();
    MMCBackingStore(MMCBackingStore const&) = delete;
    MMCBackingStore& operator=(MMCBackingStore const&) = delete;

    /// Opens the file read-write, else read-only, and creates its mapping:
    /// 0, 1 (no such file) or -1 (a failure).
    int open();
    /// Makes the window holding `offset` current, mapping it when it is not
    /// cached; false when no window can be made.
    bool mapWindow(std::uint64_t offset);
    /// The address of the `size`-byte block (a power of two) holding
    /// `offset`; null when no window holds it. The block's window stays
    /// mapped (no other window evicts it) until releaseBlock() or the next
    /// accessBlock, so the block can be handed to a controller.
    std::uint8_t* accessBlock(std::uint64_t offset, std::uint64_t size);
    /// Ends the hold of the block accessBlock handed out last.
    void releaseBlock() { held_ = false; }
    /// Closes the file and its mapping (views stay); the error code.
    int close();

    /// Appends `count` zero bytes to the file; false with an error text
    /// (empty when the file could not be opened) on failure.
    static bool padImageFile(std::string const& fileName, std::uint64_t count, std::string& errorText);

    bool hasFile() const { return !fileName_.empty(); }
    std::string const& fileName() const { return fileName_; }
    std::uint64_t fileSize() const { return fileSize_; }
    bool readOnly() const { return readOnly_; }
    int errorCode() const { return errorCode_; }
    std::string const& errorText() const { return errorText_; }

    std::uint64_t windowSize() const { return windowSize_; }
    std::uint64_t windowMask() const { return windowMask_; }
    std::uint64_t currentBase() const { return currentBase_; }
    /// 0 when there is no current window.
    std::uint64_t currentLength() const { return currentLength_; }
    std::size_t mappedWindows() const { return cache_.size(); }
    /// Whether the current window is one of the mapped ones.
    bool currentWindowMapped() const;

private:
    struct View
    {
        std::uint8_t* address;
        std::uint64_t length;
    };
    using Cache = std::unordered_map<std::uint64_t, View>;

    bool unmapWindow(Cache::iterator entry);
    void clearCurrent();
    void fail(std::string text);

    std::string fileName_;
    std::uint64_t fileSize_ = 0;
    int file_ = -1;
    int m_map_desc = -1;
    bool readOnly_ = false;
    std::uint64_t granularity_;
    std::uint64_t windowSize_ = 0;
    std::uint64_t windowMask_ = 0;
    std::uint64_t currentBase_ = 0;
    std::uint8_t* currentAddress_ = nullptr;
    std::uint64_t currentLength_ = 0;
    Cache cache_;
    std::size_t maxWindows_;
    /// Whether the window at heldBase_ holds a block handed out.
    bool held_ = false;
    std::uint64_t heldBase_ = 0;
    int errorCode_ = 0;
    std::string errorText_;
};

}  // namespace Meridan_NMS

#endif
