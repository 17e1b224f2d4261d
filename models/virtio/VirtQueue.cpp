/*
 * Runs the device side of a split virtqueue held in guest memory. After setup has tested the ring
 * areas and the queue is active, pop turns available entries into descriptor chains and pushUsed
 * gathers finished ones in a host batch. writeBatch copies that batch to the used ring, and
 * flushAndNotify then decides whether the driver gets an interrupt. Free-running counters link
 * these steps: usedIndex_ counts gathered elements, publishedUsed_ those written out and
 * notifiedUsed_ those settled with the driver. An unusable ring or malformed chain ends in fail,
 * which stops the queue until reset.
 */
#include "models/virtio/Messages.h"
#include "models/virtio/VirtioDevice.h"

#include <algorithm>
#include <cstring>

namespace virtio_v1 {

namespace {

constexpr std::uint16_t kDescNext = 1;
constexpr std::uint16_t kDescWrite = 2;
constexpr std::uint16_t kDescIndirect = 4;
// The driver sets this bit in the available ring's flags word; kUsedNoNotify has the same value
// but belongs to the device's own flags word in the used ring.
constexpr std::uint16_t kAvailNoInterrupt = 1;
constexpr std::uint16_t kUsedNoNotify = 1;

struct Descriptor
{
    std::uint64_t address;
    std::uint32_t length;
    std::uint16_t flags;
    std::uint16_t next;
};

}  // namespace

VirtQueue::VirtQueue(VirtioDevice& device, char const* name) : device_(device), name_(name)
{
    // A filler id: pushUsed overwrites a slot before writeBatch reads it.
    batch_.fill(UsedElement{0xFFFF, 0});
}

std::ostream& VirtQueue::prefixed(std::ostream& stream)
{
    return stream << "<vq" << index_ << "-" << name_ << "> ";
}

std::ostream& VirtQueue::warningStream()
{
    return prefixed(device_.warningStream());
}

void VirtQueue::fail(char const* message)
{
    // The state changes before the device is told, so the queue already counts as broken when the
    // driver is asked for a reset.
    state_ = kBroken;
    prefixed(device_.errorStream()) << message << std::flush;
    device_.queueFailed();
}

void VirtQueue::reset()
{
    // index_ is left alone, so the queue keeps its slot in the device and can be set up again.
    state_ = kUnconfigured;
    descriptors_ = available_ = used_ = 0;
    size_ = 0;
    nextAvailable_ = cachedAvailable_ = 0;
    usedFlags_ = 0;
    usedIndex_ = publishedUsed_ = notifiedUsed_ = 0;
    cachedUsedEvent_ = 0;
    cachedEventValid_ = false;
}

bool VirtQueue::eventIdx() const
{
    return device_.hasFeature(VirtioDevice::kEventIdx);
}

std::uint32_t VirtQueue::batchLimit() const
{
    // A batch longer than the ring would overwrite its own entries within one writeBatch.
    return std::min<std::uint32_t>(kBatchCapacity, size_);
}

bool VirtQueue::readRing16(std::uint64_t address, std::uint16_t& value)
{
    std::uint16_t raw = 0;
    if (!device_.readGuest(address, &raw, sizeof raw))
        return false;
    value = device_.ring16(raw);
    return true;
}

bool VirtQueue::readRingPair(std::uint64_t address, std::uint16_t& first, std::uint16_t& second)
{
    // The four bytes may start at page offset 4092 at the latest; from 4093 on, accessGuest would
    // split them into two requests.
    if (address % VirtioDevice::kGuestPage > VirtioDevice::kGuestPage - 4)
        return false;
    std::uint16_t raw[2] = {0, 0};
    if (!device_.readGuest(address, raw, sizeof raw))
        return false;
    first = device_.ring16(raw[0]);
    second = device_.ring16(raw[1]);
    return true;
}

bool VirtQueue::writeRing16(std::uint64_t address, std::uint16_t value)
{
    std::uint16_t const raw = device_.ring16(value);
    return device_.writeGuest(address, &raw, sizeof raw);
}

void VirtQueue::setup(std::uint64_t descriptors, std::uint64_t available, std::uint64_t used, std::uint16_t size)
{
    if (state_ != kUnconfigured) {
        warningStream() << msg::kSetupTwice << std::flush;
        return;
    }
    // Leaving the unconfigured state first means that a second setup is refused even if this one
    // fails below.
    state_ = kConfigured;
    descriptors_ = descriptors;
    available_ = available;
    used_ = used;
    size_ = size;
    if (size == 0) {
        fail(msg::kRingSizeMissing);
        return;
    }
    // Sizes follow the ring layout. For 256 entries the table takes 4096 bytes, the available ring
    // 518 (flags, index, entries and event word) and the used ring 2054.
    if (!device_.probeGuest(descriptors, 16u * size)) {
        fail(msg::kSetupDescriptorTable);
        return;
    }
    if (!device_.probeGuest(available, 2u * size + 6)) {
        fail(msg::kSetupAvailableRing);
        return;
    }
    if (used == 0) {
        fail(msg::kSetupUsedRing);
        return;
    }
    std::uint64_t const end = used + 8ull * size + 6;
    // The used ring must be writable, so it is tested with a write of one zero byte in each page
    // it touches. After the first byte, the address moves to the start of the next page.
    for (std::uint64_t at = used; at < end; at = (at & ~(VirtioDevice::kGuestPage - 1)) + VirtioDevice::kGuestPage) {
        std::uint8_t const zero = 0;
        if (!device_.writeGuest(at, &zero, 1)) {
            fail(msg::kSetupUsedRing);
            return;
        }
    }
    // The driver starts from zeroed counters; with event indexes the event word also gets 0, which
    // asks for a notification at the first entry.
    bool written = writeRing16(used, usedFlags_) && writeRing16(used + 2, static_cast<std::uint16_t>(usedIndex_));
    if (written && eventIdx())
        written = writeRing16(used + 4 + 8ull * size, cachedAvailable_);
    if (!written)
        fail(msg::kSetupUsedRing);
}

bool VirtQueue::refreshAvailableIndex()
{
    if (readRing16(available_ + 2, cachedAvailable_))
        return true;
    fail(msg::kAvailableRingUnreadable);
    return false;
}

bool VirtQueue::pop(DescriptorChain& chain)
{
    chain.clear();
    if (state_ != kActive)
        return false;
    // The mask works as a modulo for power-of-two sizes: with 8 entries, index 10 falls on entry
    // 2. The counter itself runs freely through 16 bits.
    std::uint32_t const position = nextAvailable_ & (size_ - 1u);
    std::uint16_t head = 0;
    bool headRead = false;
    if (nextAvailable_ == cachedAvailable_) {
        // The index word is followed by entry 0: at that position both come
        // in one request, the entry read after the index that publishes it.
        // A failed pair falls back to the index alone, so that an unreadable
        // entry of an empty ring breaks nothing.
        headRead = position == 0 && readRingPair(available_ + 2, cachedAvailable_, head);
        if (!headRead && !refreshAvailableIndex())
            return false;
        if (nextAvailable_ == cachedAvailable_) {
            // This interrupt leaves notifiedUsed_ unchanged, so it does not count as the notice
            // for used elements that still wait.
            if (device_.hasFeature(VirtioDevice::kNotifyOnEmpty))
                device_.raiseUsedInterrupt(index_);
            return false;
        }
    }
    if (!headRead && !readRing16(available_ + 4 + 2ull * position, head)) {
        fail(msg::kAvailableRingUnreadable);
        return false;
    }
    ++nextAvailable_;
    // Once the known entries are used up, the event word names the next index, so the driver
    // notifies when it publishes that entry. While notifications are off, the word is left as it
    // is.
    if (eventIdx() && nextAvailable_ == cachedAvailable_ && (usedFlags_ & kUsedNoNotify) == 0 &&
        !writeRing16(used_ + 4 + 8ull * size_, nextAvailable_)) {
        fail(msg::kUsedRingUnwritable);
        return false;
    }

    std::uint64_t table = descriptors_;
    std::uint32_t limit = size_;
    std::uint32_t index = head;
    std::uint32_t visited = 0;
    std::uint32_t total = 0;
    bool indirectAllowed = device_.hasFeature(VirtioDevice::kIndirectDesc);
    for (;;) {
        if (index >= limit) {
            fail(msg::kInvalidDescriptorIndex);
            return false;
        }
        // A chain that visits more descriptors than its table holds must have come back to one of
        // them.
        if (visited >= limit) {
            fail(msg::kDescriptorLoop);
            return false;
        }
        ++visited;
        std::uint8_t raw[16];
        if (!device_.readGuest(table + 16ull * index, raw, sizeof raw)) {
            fail(msg::kDescriptorUnreadable);
            return false;
        }
        Descriptor d;
        std::memcpy(&d.address, raw, 8);
        std::memcpy(&d.length, raw + 8, 4);
        std::memcpy(&d.flags, raw + 12, 2);
        std::memcpy(&d.next, raw + 14, 2);
        d.address = device_.ring64(d.address);
        d.length = device_.ring32(d.length);
        d.flags = device_.ring16(d.flags);
        d.next = device_.ring16(d.next);

        if ((d.flags & kDescIndirect) != 0) {
            if (!indirectAllowed) {
                fail(msg::kUnexpectedIndirect);
                return false;
            }
            std::uint32_t const entries = d.length / 16;
            if (entries > 65535) {
                fail(msg::kIndirectTooLarge);
                return false;
            }
            // An empty indirect table ends the chain without an error; the head is still returned,
            // so the buffer can go back through pushUsed.
            if (entries == 0)
                break;
            if (!device_.probeGuest(d.address, d.length)) {
                fail(msg::kIndirectUnreadable);
                return false;
            }
            // The walk moves into the indirect table for good: limits and the loop count start
            // afresh there, and a further indirect descriptor is refused. The next field of the
            // descriptor that led here is not followed.
            table = d.address;
            limit = entries;
            index = 0;
            visited = 0;
            indirectAllowed = false;
            continue;
        }
        if ((d.flags & kDescWrite) != 0) {
            if (d.length != 0) {
                chain.writable.push_back({d.address, d.length});
                chain.writableLength += d.length;
            }
        } else {
            // Once a writable buffer was added, a readable one breaks the order that the two
            // separate lists rely on.
            if (!chain.writable.empty()) {
                fail(msg::kWritableBeforeReadable);
                return false;
            }
            if (d.length != 0) {
                chain.readable.push_back({d.address, d.length});
                chain.readableLength += d.length;
            }
        }
        // Unsigned wraparound shows the overflow: 0xFFFFFFF0 plus 0x20 gives 0x10, which is below
        // the old total. On this and other failures the chain may already hold segments, so its
        // content counts only when pop returns true.
        if (total + d.length < total) {
            fail(msg::kBufferTooLarge);
            return false;
        }
        total += d.length;
        index = d.next;
        if ((d.flags & kDescNext) == 0)
            break;
    }
    chain.head = head;
    return true;
}

bool VirtQueue::isEmpty(bool refresh)
{
    if (nextAvailable_ != cachedAvailable_)
        return false;
    // Without refresh the answer rests on the cached index and costs no guest access.
    if (!refresh)
        return true;
    if (state_ != kActive || !refreshAvailableIndex())
        return true;
    return cachedAvailable_ == nextAvailable_;
}

void VirtQueue::setNotification(bool enable)
{
    bool const enabled = (usedFlags_ & kUsedNoNotify) == 0;
    if (enable == enabled)
        return;
    // The flag is also the host's record in event-index mode. There, switching off writes nothing
    // to the ring, but it stops pop from moving the event word forward.
    usedFlags_ = static_cast<std::uint16_t>(enable ? usedFlags_ & ~kUsedNoNotify : usedFlags_ | kUsedNoNotify);
    if (state_ != kActive)
        return;
    bool written = true;
    if (!eventIdx())
        written = writeRing16(used_, usedFlags_);
    else if (enable)
        written = writeRing16(used_ + 4 + 8ull * size_, cachedAvailable_);
    if (!written)
        fail(msg::kUsedRingUnwritable);
}

bool VirtQueue::writeBatch()
{
    std::uint32_t const waiting = usedIndex_ - publishedUsed_;
    std::uint32_t const position = publishedUsed_ & (size_ - 1u);
    // The wire copy in the ring's byte order; the batch keeps the host order.
    for (std::uint32_t i = 0; i < waiting; ++i)
        wire_[i] = {device_.ring32(batch_[i].id), device_.ring32(batch_[i].length)};
    // The part up to the end of the ring goes first, the rest to entry 0. With 8 entries, 6
    // published and 9 gathered, two elements land in entries 6 and 7 and one in entry 0.
    std::uint32_t const first = std::min<std::uint32_t>(waiting, size_ - position);
    bool written = device_.writeGuest(used_ + 4 + 8ull * position, wire_.data(), 8u * first);
    if (written && first < waiting)
        written = device_.writeGuest(used_ + 4, wire_.data() + first, 8u * (waiting - first));
    // The index must follow the elements, since it tells the driver that they are valid.
    if (written)
        written = writeRing16(used_ + 2, static_cast<std::uint16_t>(usedIndex_));
    if (!written) {
        fail(msg::kUsedRingUnwritable);
        return false;
    }
    publishedUsed_ = usedIndex_;
    return true;
}

void VirtQueue::pushUsed(DescriptorChain const& chain)
{
    if (state_ != kActive)
        return;
    // A full batch is written out early without an interrupt; the new element then takes slot 0.
    if (usedIndex_ - publishedUsed_ >= batchLimit() && !writeBatch())
        return;
    batch_[usedIndex_ - publishedUsed_] = {chain.head, chain.usedLength};
    ++usedIndex_;
}

void VirtQueue::flushUsed()
{
    if (state_ == kActive && usedIndex_ != publishedUsed_)
        writeBatch();
}

void VirtQueue::interrupt()
{
    notifiedUsed_ = usedIndex_;
    device_.raiseUsedInterrupt(index_);
}

void VirtQueue::flushAndNotify()
{
    if (notifiedUsed_ == usedIndex_ || state_ != kActive)
        return;
    // The elements are published before the driver's wishes are read, so an interrupt never
    // announces entries that are not yet in the ring.
    flushUsed();
    if (state_ != kActive)
        return;
    if (!eventIdx()) {
        // The flags word is followed by the index word: both come in one
        // request, and the fresher index spares pop a re-read (it only ever
        // names entries the driver has published). A failed pair falls back
        // to the flags alone, which decide as before.
        std::uint16_t flags = 0;
        if (!readRingPair(available_, flags, cachedAvailable_) && !readRing16(available_, flags)) {
            fail(msg::kAvailableRingUnreadable);
            return;
        }
        if ((flags & kAvailNoInterrupt) == 0) {
            interrupt();
        } else if (usedIndex_ - notifiedUsed_ > 0xFFFF) {
            // The suppressed notice stays pending for a later call. Capping the gap at 65535 keeps
            // the 32-bit difference from wrapping round to zero and looking settled.
            notifiedUsed_ = usedIndex_ - 0xFFFF;
        }
        return;
    }
    std::uint32_t const now = usedIndex_;
    std::uint32_t const old = notifiedUsed_;
    // The driver's event index has 16 bits, so a gap this long has passed every value it can hold.
    if (now - old > 0xFFFF) {
        cachedEventValid_ = false;
        interrupt();
        return;
    }
    auto const sinceOld = static_cast<std::uint16_t>(now - old);
    if (cachedEventValid_) {
        // The event read earlier still lies ahead, so no interrupt is due and the guest read is
        // saved.
        if (static_cast<std::uint16_t>(now - cachedUsedEvent_ - 1) >= sinceOld) {
            notifiedUsed_ = now;
            return;
        }
        cachedEventValid_ = false;
    }
    if (!readRing16(available_ + 4 + 2ull * size_, cachedUsedEvent_)) {
        fail(msg::kAvailableRingUnreadable);
        return;
    }
    auto const sinceEvent = static_cast<std::uint16_t>(now - cachedUsedEvent_ - 1);
    // True when the event index lies from old up to but not including now. With old 10 and now 13,
    // event 11 gives 1 < 3 and interrupts, while event 13 gives 65535 and does not.
    if (sinceEvent < sinceOld) {
        interrupt();
        return;
    }
    // Cache the event only if it is now or less than one ring size ahead. With 8 entries, now 10
    // and event 12, sinceEvent is 65533 and the sum wraps to 5, so it is kept.
    if (static_cast<std::uint16_t>(sinceEvent + size_) < size_)
        cachedEventValid_ = true;
    notifiedUsed_ = now;
}

}  // namespace virtio_v1
