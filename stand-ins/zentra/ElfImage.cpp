#include "stand-ins/zentra/ElfImage.h"

#include "stand-ins/zentra/Messages.h"

namespace zentra_standin {

namespace {

class ElfReader
{
public:
    ElfReader(std::uint8_t const* data, std::size_t size) : data_(data), size_(size) {}

    /// False when the field lies outside the bytes.
    bool read(std::uint64_t offset, unsigned width, std::uint64_t* value) const
    {
        if (offset > size_ || width > size_ - offset)
            return false;
        std::uint64_t result = 0;
        for (unsigned i = 0; i < width; ++i)
            result |= static_cast<std::uint64_t>(data_[offset + i]) << (8 * i);
        *value = result;
        return true;
    }

    std::size_t size() const { return size_; }
    std::uint8_t const* data() const { return data_; }

private:
    std::uint8_t const* data_;
    std::size_t size_;
};

// Field offsets and widths of the two classes: header (entry, phoff, phentsize,
// phnum) and program header (type, offset, paddr, filesz, memsz).
struct ElfLayout
{
    unsigned word;
    std::uint64_t entry, phoff, phentsize, phnum;
    std::uint64_t headerSize;
    std::uint64_t pOffset, pPaddr, pFilesz, pMemsz;
};

constexpr ElfLayout kElf32 = {4, 24, 28, 42, 44, 32, 4, 12, 16, 20};
constexpr ElfLayout kElf64 = {8, 24, 32, 54, 56, 56, 8, 24, 32, 40};

constexpr std::uint32_t kLoadSegment = 1;

}  // namespace

std::string readElfImage(std::uint8_t const* data, std::size_t size, ElfImage* image)
{
    namespace msg = zentra_msg;
    ElfReader const reader(data, size);
    if (size < 16 || data[0] != 0x7F || data[1] != 'E' || data[2] != 'L' || data[3] != 'F')
        return msg::kElfNotElf;
    if (data[5] != 1)
        return msg::kElfNotLittleEndian;
    if (data[4] != 1 && data[4] != 2)
        return msg::kElfBadClass;
    ElfLayout const& layout = data[4] == 1 ? kElf32 : kElf64;
    std::uint64_t entry = 0;
    std::uint64_t phoff = 0;
    std::uint64_t phentsize = 0;
    std::uint64_t phnum = 0;
    if (!reader.read(layout.entry, layout.word, &entry) || !reader.read(layout.phoff, layout.word, &phoff) ||
        !reader.read(layout.phentsize, 2, &phentsize) || !reader.read(layout.phnum, 2, &phnum))
        return msg::kElfTruncated;
    if (phnum != 0 && phentsize < layout.headerSize)
        return msg::kElfTruncated;
    ElfImage result;
    result.entry = entry;
    std::uint64_t total = 0;
    for (std::uint64_t index = 0; index < phnum; ++index) {
        if (phoff > size || index > (size - phoff) / phentsize)
            return msg::kElfTruncated;
        std::uint64_t const header = phoff + index * phentsize;
        std::uint64_t type = 0;
        std::uint64_t offset = 0;
        std::uint64_t address = 0;
        std::uint64_t fileSize = 0;
        std::uint64_t memorySize = 0;
        if (!reader.read(header, 4, &type) || !reader.read(header + layout.pOffset, layout.word, &offset) ||
            !reader.read(header + layout.pPaddr, layout.word, &address) ||
            !reader.read(header + layout.pFilesz, layout.word, &fileSize) ||
            !reader.read(header + layout.pMemsz, layout.word, &memorySize))
            return msg::kElfTruncated;
        if (type != kLoadSegment)
            continue;
        if (offset > size || fileSize > size - offset)
            return msg::kElfTruncated;
        if (memorySize < fileSize)
            memorySize = fileSize;
        if (memorySize > kMaxElfMemory - total)
            return msg::kElfTooLarge;
        total += memorySize;
        ElfSegment segment;
        segment.address = address;
        segment.memorySize = memorySize;
        segment.bytes.assign(data + offset, data + offset + fileSize);
        result.segments.push_back(std::move(segment));
    }
    *image = std::move(result);
    return std::string();
}

}  // namespace zentra_standin
