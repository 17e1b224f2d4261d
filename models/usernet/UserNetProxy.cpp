/*
 * Implements the byte handling beneath the stack: a checked cursor for reading packets, a growing
 * buffer for building them, and the Internet checksum. Reads go through packet_view::need, which
 * throws DecodingFailure before the cursor moves, so a failed read leaves the view as it was.
 * Checksums are made in two steps, checksum_add gathering a sum over one or more pieces and
 * checksum_finish folding and complementing it.
 */
#include "models/usernet/UserNetProxy.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace UserNetProxy {

char const* DecodingFailure::what() const noexcept
{
    return "packet too short for its fields";
}

void packet_view::need(std::int32_t count) const
{
    // Lengths computed from packet fields can come out negative, and those are refused like ones
    // that are too large.
    if (count < 0 || count > length_)
        throw DecodingFailure();
}

std::uint8_t packet_view::read8()
{
    need(1);
    std::uint8_t const value = data_[0];
    ++data_;
    --length_;
    return value;
}

std::uint16_t packet_view::read16()
{
    need(2);
    std::uint16_t const value = get16(data_);
    data_ += 2;
    length_ -= 2;
    return value;
}

std::uint32_t packet_view::read32()
{
    need(4);
    std::uint32_t const value = get32(data_);
    data_ += 4;
    length_ -= 4;
    return value;
}

void packet_view::read(void* out, std::int32_t count)
{
    need(count);
    std::memcpy(out, data_, static_cast<std::size_t>(count));
    data_ += count;
    length_ -= count;
}

void packet_view::skip(std::int32_t count)
{
    need(count);
    data_ += count;
    length_ -= count;
}

void packet_view::truncate(std::int32_t count)
{
    need(count);
    length_ = count;
}

packet_buffer::~packet_buffer()
{
    std::free(data_);
}

void packet_buffer::append(void const* bytes, std::int32_t count, std::int32_t position)
{
    std::int64_t const start = position < 0 ? length_ : position;
    std::int64_t const end = start + count;
    // The first byte appended to an empty buffer gives a capacity of 1 * 5 / 4 + 1600 = 1601.
    // Growing may move the block, so bytes must not point into this buffer, and pointers from
    // data() do not outlast an append.
    if (end > capacity_) {
        std::int64_t const wanted = end * 5 / 4 + 1600;
        void* grown = std::realloc(data_, static_cast<std::size_t>(wanted));
        // A failed realloc leaves the old block in place, and data_ still owns it, so the
        // destructor frees it.
        if (grown == nullptr)
            throw std::bad_alloc();
        data_ = static_cast<std::uint8_t*>(grown);
        capacity_ = static_cast<std::int32_t>(wanted);
    }
    if (count > 0)
        std::memcpy(data_ + start, bytes, static_cast<std::size_t>(count));
    if (end > length_)
        length_ = static_cast<std::int32_t>(end);
}

void packet_buffer::append16(std::uint16_t value)
{
    std::uint8_t bytes[2];
    // The qualified name is needed because the member put16 hides the free function inside this
    // class.
    UserNetProxy::put16(bytes, value);
    append(bytes, 2);
}

void packet_buffer::append32(std::uint32_t value)
{
    std::uint8_t bytes[4];
    UserNetProxy::put32(bytes, value);
    append(bytes, 4);
}

void packet_buffer::put16(std::int32_t position, std::uint16_t value)
{
    UserNetProxy::put16(data_ + position, value);
}

char const* dumpTagName(dump_tag tag)
{
    // The texts are indexed by the tag's value, so they must stay in the order of the dump_tag
    // enumeration.
    static char const* const names[dump_tag_count] = {
        "etherin",  "etherout",  "arpin", "arpout", "ipv4in", "ipv4fragin", "ipv4out",  "ipv4fragout",
        "icmpv4in", "icmpv4out", "udpin", "udpout", "tcpin",  "tcpout",     "dhcpv4in", "dhcpv4out",
    };
    return tag < dump_tag_count ? names[tag] : "";
}

socket_callback_receiver::~socket_callback_receiver() = default;
host_tcp_socket::~host_tcp_socket() = default;
host_udp_socket::~host_udp_socket() = default;
real_world_interface::~real_world_interface() = default;

std::uint64_t checksum_add(std::uint64_t sum, std::uint8_t const* bytes, std::int32_t count)
{
    // The one's-complement sum does not depend on byte order: words are
    // added as the host reads them, eight bytes at a time, and the folded
    // result is turned into big-endian order once.
    std::uint64_t native = 0;
    std::int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        std::uint64_t v;
        std::memcpy(&v, bytes + i, 8);
        // Adding the two 32-bit halves separately lets the carries collect in the upper bits of
        // native instead of being lost.
        native += (v & 0xFFFFFFFFu) + (v >> 32);
    }
    for (; i + 2 <= count; i += 2) {
        std::uint16_t w;
        std::memcpy(&w, bytes + i, 2);
        native += w;
    }
    while ((native >> 16) != 0)
        native = (native & 0xFFFF) + (native >> 16);
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    // The swap needs a value already folded to 16 bits. The bytes 00 01 are read as 0x0100 on a
    // little-endian host and become 0x0001 here.
    native = ((native & 0xFF) << 8) | (native >> 8);
#endif
    sum += native;
    // An odd last byte counts as the high half of a word padded with zero: 0xAB adds 0xAB00. It is
    // added after the swap because it is already in big-endian order.
    if (i < count)
        sum += static_cast<std::uint32_t>(bytes[i] << 8);
    return sum;
}

std::uint16_t checksum_finish(std::uint64_t sum)
{
    // One fold can carry again, hence the loop: 0x1FFFF folds to 0x10000, then to 1, and the
    // result is 0xFFFE.
    while ((sum >> 16) != 0)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<std::uint16_t>(~sum & 0xFFFF);
}

std::uint16_t internet_checksum(std::uint8_t const* bytes, std::int32_t available, std::int32_t count)
{
    // The count is checked before any byte is read, so a length field that claims more than was
    // received throws instead of reading past the data.
    if (count < 0 || count > available)
        throw DecodingFailure();
    return checksum_finish(checksum_add(0, bytes, count));
}

}  // namespace UserNetProxy
