/*
 * Implements what virtio device types share between the guest driver, the transport and the
 * virtqueues. Register writes passed on by the transport drive feature negotiation and the status
 * steps; setStatus activates configured queues once features are accepted and the device type
 * agrees. Queues and device types reach guest memory through accessGuest, which sends page-bounded
 * requests with the device's bus attributes. Interrupt causes gather in interruptStatus_, and the
 * line drops when the last one is acknowledged or the device is reset. A reset clears negotiation,
 * queues and writable fields, then lets the device type rebuild its own state.
 */
#include "models/virtio/VirtioDevice.h"

#include "Framework/components/runtime/BasicTargetInfo.h"
#include "Framework/pv/core/Request.h"
#include "Framework/pv/masters/RandomContextTransactionGenerator.h"
#include "Framework/zg/parameters/Params.h"
#include "models/virtio/Messages.h"
#include "models/virtio/VirtioMMIO.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace virtio_v1 {

namespace {

/// The transport parameters every device type publishes first.
class TransportParameters : public BasicTargetInfo
{
public:
    static TransportParameters& instance()
    {
        // One table serves all class records; its static lifetime matters because they keep
        // pointers into it.
        static TransportParameters table;
        return table;
    }

protected:
    void describe() override
    {
        addBoolParameter(msg::kParamSecureAccesses, false, false, msg::kParamSecureAccessesDescription);
        addBoolParameter(msg::kParamEnabled, false, false, msg::kParamEnabledDescription);
        addStringParameter(msg::kParamTransport, msg::kDefaultTransport, false, msg::kParamTransportDescription);
        addBoolParameter(msg::kParamTargetEndian, false, false, msg::kParamTargetEndianDescription);
    }
};

struct TypeName
{
    std::uint16_t type;
    char const* name;
};

// IDs without a row, such as 13, are named "Reserved" by appendTypeName.
constexpr TypeName kTypeNames[] = {
    {1, "Net"},   {2, "Block"},  {3, "Console"}, {4, "Entropy"},   {5, "Balloon"}, {6, "IoMemory"},
    {7, "Rpmsg"}, {8, "SCSI"},   {9, "9P"},      {10, "Mac80211"}, {11, "Rproc"},  {12, "Caif"},
    {16, "GPU"},  {18, "Input"}, {19, "Vsock"},  {20, "Crypto"},
};

// Bus attribute words of the device's own transactions: memory attributes
// 0xB (reads) and 0x7 (writes) inner and outer, inner shareable.
constexpr std::uint32_t kReadAttributes = 0x1BB;
constexpr std::uint32_t kWriteAttributes = 0x177;

}  // namespace

VirtioDevice::Class::Class(std::uint16_t type) : type_(type)
{
    // The shared table is added in the base constructor, so tables of a derived class record come
    // after it.
    TransportParameters& table = TransportParameters::instance();
    addParameterTable(table.getParameterInfos(), table.getTargetInfoEntry().parameterCount);
}

VirtioDevice::Class::~Class() = default;

void VirtioDevice::Class::addFeatureNames(FeatureNames& /*names*/, bool /*legacy*/) const {}

std::string VirtioDevice::Class::appendTypeName(std::string const& prefix) const
{
    for (TypeName const& row : kTypeNames) {
        if (row.type == type_)
            return prefix + row.name;
    }
    return prefix + "Reserved";
}

// The queue list starts with two empty slots, which addQueue can fill or extend. The transport
// must be usable already, as the bus generator is obtained from it here.
VirtioDevice::VirtioDevice(VirtioComponent* transport, Class const* deviceClass, zg::Params const& params)
    : class_(deviceClass), transport_(transport), queues_(2, nullptr)
{
    zg::Params::ConstEntry(params, msg::kParamSecureAccesses).getBool(secureAccesses_);
    readAttributes_.attributes = kReadAttributes;
    writeAttributes_.attributes = kWriteAttributes;
    // Both directions get the same security state, so ring reads and used-ring writes reach the
    // same address space.
    if (!secureAccesses_) {
        readAttributes_.attributes |= pv::TransactionAttributes::kNonSecure;
        writeAttributes_.attributes |= pv::TransactionAttributes::kNonSecure;
    }
    generator_ = transport_->transactionMasterControl().createRandomContextTransactionGenerator();
}

VirtioDevice::~VirtioDevice()
{
    // The generator belongs to the device, whereas the queues are embedded in the device type and
    // are not deleted here.
    delete generator_;
}

bool VirtioDevice::legacy() const
{
    return transport_->legacy();
}

void VirtioDevice::setupQueue(std::uint32_t index, std::uint64_t descriptors, std::uint64_t available,
                              std::uint64_t used, std::uint16_t size)
{
    // A slot without a queue is skipped silently; a queue that is set up already gives its own
    // warning.
    if (index < queues_.size() && queues_[index] != nullptr)
        queues_[index]->setup(descriptors, available, used, size);
}

void VirtioDevice::setupLegacyQueue(std::uint32_t index, std::uint64_t descriptors, std::uint32_t alignment,
                                    std::uint16_t size)
{
    std::uint64_t const available = descriptors + 16ull * size;
    std::uint64_t const align = alignment;
    // Legacy rings lie in one block, with the used ring rounded up to the alignment, which must be
    // a power of two. For a table at 0x10000 with 256 entries and alignment 4096, the available
    // ring is at 0x11000, ends at 0x11206 and puts the used ring at 0x12000.
    std::uint64_t const used = (available + 2ull * size + 6 + align - 1) & ~(align - 1);
    setupQueue(index, descriptors, available, used, size);
}

void VirtioDevice::setDeviceFeatures(std::uint64_t features, std::uint64_t mask)
{
    // Bits inside kTransportFeatureMask come from mask, all others from features. The version 1
    // bit is then forced to match the transport, whatever the caller passed.
    deviceFeatures_ = (features & ~kTransportFeatureMask) | (mask & kTransportFeatureMask);
    if (legacy())
        deviceFeatures_ &= ~(1ull << kVersion1);
    else
        deviceFeatures_ |= 1ull << kVersion1;
    ringByteOrder_ = 0;
}

void VirtioDevice::setDriverFeatures(std::uint32_t value, std::uint32_t select)
{
    // Features are frozen once the driver has set FEATURES_OK or DRIVER_OK.
    if ((status_ & (kFeaturesOk | kDriverOk)) != 0) {
        warningStream() << msg::kSetFeaturesTwice << std::flush;
        return;
    }
    if (select != 0) {
        // Bits that the device does not offer are dropped without a message, here and in the low
        // word.
        auto const high = static_cast<std::uint32_t>(value & (deviceFeatures_ >> 32));
        driverFeatures_ = (driverFeatures_ & 0xFFFFFFFFull) | (std::uint64_t{high} << 32);
        if (legacy() && high != 0) {
            char digits[9];
            std::snprintf(digits, sizeof digits, "%08x", high);
            warningStream() << msg::kLegacyHighFeatures << digits << std::flush;
        }
        return;
    }
    // After a decision the low word stays fixed until deviceReset sets negotiation_ back to 0.
    if (negotiation_ != 0)
        return;
    auto const low = static_cast<std::uint32_t>(value & deviceFeatures_);
    driverFeatures_ = (driverFeatures_ & ~0xFFFFFFFFull) | low;
    // Legacy negotiation has no confirming status step, so the first low-word write settles it: 1
    // means accepted, 2 refused. A modern device waits for FEATURES_OK in setStatus.
    if (legacy())
        negotiation_ = checkFeatures() ? 1 : 2;
}

void VirtioDevice::setStatus(std::uint8_t value)
{
    if (value == 0) {
        deviceReset();
        return;
    }
    if ((value & kFailed) != 0) {
        // A failed driver loses both progress bits, but its queues stay as they are until a reset.
        status_ = static_cast<std::uint8_t>(value & ~(kFeaturesOk | kDriverOk));
        return;
    }
    // The two progress bits stick: with status 0x0F, writing 0x03 still yields 0x0F.
    auto const next = static_cast<std::uint8_t>(value | (status_ & (kFeaturesOk | kDriverOk)));
    if ((status_ & kFeaturesOk) == 0 && (next & kFeaturesOk) != 0) {
        if (!legacy()) {
            if (!hasFeature(kVersion1)) {
                errorStream() << msg::kVersion1Missing << std::flush;
                negotiation_ = 2;
                return;
            }
            negotiation_ = checkFeatures() ? 1 : 2;
        }
        // Refusal returns before status_ is stored, so the driver reads back FEATURES_OK as clear
        // and learns that its choice was rejected.
        if (negotiation_ != 1)
            return;
    }
    if ((status_ & kDriverOk) == 0 && (next & kDriverOk) != 0 && !activated_ && negotiation_ == 1) {
        // One broken queue keeps the whole device from starting. DRIVER_OK is stored below all the
        // same, so a repeated write of it does not try again.
        bool const broken = std::any_of(queues_.begin(), queues_.end(), [](VirtQueue const* q) {
            return q != nullptr && q->state() == VirtQueue::kBroken;
        });
        if (!broken && activate()) {
            // Queues start after the device type has agreed; those that the driver never set up
            // stay unconfigured and get no notifications.
            for (VirtQueue* queue : queues_) {
                if (queue != nullptr && queue->state() == VirtQueue::kConfigured)
                    queue->activate();
            }
            activated_ = true;
        }
    }
    status_ = next;
}

void VirtioDevice::clearQueues()
{
    for (VirtQueue* queue : queues_) {
        if (queue != nullptr && queue->state() != VirtQueue::kUnconfigured)
            queue->reset();
    }
}

void VirtioDevice::lowerIfRaised()
{
    if (interruptStatus_ != 0) {
        // The status is the record of whether the line is up, so an idle device does not call the
        // transport.
        transport_->lowerInterrupt();
        interruptStatus_ = 0;
    }
}

void VirtioDevice::deviceReset()
{
    // The device type stops first, while its queues and features are still intact. onReset comes
    // last, so what it registers, such as writable fields, is not wiped by the steps between.
    onStop();
    clearQueues();
    lowerIfRaised();
    // Order 1 makes swapped() false, so ring fields pass through unchanged.
    ringByteOrder_ = 1;
    writableFields_.clear();
    negotiation_ = 0;
    driverFeatures_ = 0;
    activated_ = false;
    status_ = 0;
    onReset();
}

void VirtioDevice::terminateDevice()
{
    // Unlike a reset, this leaves status, features and writable fields as they are.
    onStop();
    clearQueues();
    lowerIfRaised();
    onTerminate();
}

void VirtioDevice::acknowledgeInterrupt(std::uint32_t value)
{
    if ((value & ~3u) != 0)
        warningStream() << msg::kIgnoreAckBits << std::flush;
    if ((value & 3u) != 0) {
        // The line stays up while a cause remains: with status 3, acknowledging 1 leaves 2, and a
        // later 2 lowers it.
        interruptStatus_ &= ~value;
        if (interruptStatus_ == 0)
            transport_->lowerInterrupt();
    }
}

void VirtioDevice::raiseConfigInterrupt()
{
    // The generation counts every change, even if no new interrupt is raised because both causes
    // are still pending.
    ++configGeneration_;
    if (interruptStatus_ != (kInterruptUsed | kInterruptConfig)) {
        interruptStatus_ = kInterruptUsed | kInterruptConfig;
        // A queue index of -1 marks an interrupt that belongs to no queue.
        transport_->raiseInterrupt(-1);
    }
}

void VirtioDevice::configChanged()
{
    raiseConfigInterrupt();
}

void VirtioDevice::queueFailed()
{
    // Without version 1 the driver is not told through the status; the queue's own error message
    // remains.
    if (!hasFeature(kVersion1))
        return;
    status_ |= kNeedsReset;
    raiseConfigInterrupt();
}

void VirtioDevice::raiseUsedInterrupt(std::uint32_t queueIndex)
{
    interruptStatus_ |= kInterruptUsed;
    transport_->raiseInterrupt(static_cast<std::int32_t>(queueIndex));
}

void VirtioDevice::notify(std::uint32_t index)
{
    // Notifications for a queue that is missing, not yet active or broken are dropped, so
    // notifyQueue can rely on an active queue.
    if (index < queues_.size() && queues_[index] != nullptr && queues_[index]->state() == VirtQueue::kActive)
        notifyQueue(index, *queues_[index]);
}

void VirtioDevice::resetQueue(std::uint32_t index)
{
    if (index < queues_.size() && queues_[index] != nullptr && queues_[index]->state() != VirtQueue::kUnconfigured)
        queues_[index]->reset();
}

void VirtioDevice::readConfig(std::uint32_t offset, void* destination, std::uint32_t length) const
{
    // No range is tested here: the caller keeps offset plus length inside the space given to
    // setConfigSpace.
    std::memcpy(destination, config_ + offset, length);
}

void VirtioDevice::writeConfig(std::uint32_t offset, void const* source, std::uint32_t length)
{
    // The fields are sorted by offset, so the first one ending beyond offset is the candidate. The
    // write must lie wholly inside it, and must match it exactly if the field demands that.
    auto const field = std::find_if(writableFields_.begin(), writableFields_.end(),
                                    [offset](WritableField const& f) { return f.offset + f.size > offset; });
    bool accepted = field != writableFields_.end() && offset >= field->offset &&
                    offset + length <= field->offset + field->size &&
                    (!field->exact || (offset == field->offset && length == field->size));
    // The handler runs before the copy, so it can still compare with the old bytes and refuse. For
    // a field at 6 with size 4, a write of 2 bytes at 8 passes (2 << 4) | 2, which is 34.
    if (accepted && field->handler.call != nullptr)
        accepted = field->handler.call(field->handler.object, static_cast<std::uint8_t const*>(source),
                                       ((offset - field->offset) << 4) | length);
    if (accepted)
        std::memcpy(config_ + offset, source, length);
    else
        warningStream() << msg::kDeniedConfigWrite << offset << std::flush;
}

void VirtioDevice::addQueue(VirtQueue* queue, std::uint32_t index)
{
    if (index < VirtQueue::kUnregistered) {
        if (queues_.size() <= index)
            queues_.resize(index + 1, nullptr);
    } else {
        auto const free = std::find(queues_.begin(), queues_.end(), nullptr);
        // The index is taken before push_back, which may invalidate the iterator. With no free
        // slot it equals the old size, which is the new element's place.
        index = static_cast<std::uint32_t>(free - queues_.begin());
        if (free == queues_.end())
            queues_.push_back(nullptr);
    }
    queues_[index] = queue;
    queue->setIndex(index);
}

void VirtioDevice::addWritableConfigField(std::uint32_t offset, std::uint32_t size, bool exact,
                                          ConfigWriteHandler handler)
{
    // Inserting before the first larger offset keeps the order that writeConfig's search depends
    // on.
    auto const at = std::find_if(writableFields_.begin(), writableFields_.end(),
                                 [offset](WritableField const& f) { return f.offset > offset; });
    writableFields_.insert(at, WritableField{offset, size, exact, handler});
}

bool VirtioDevice::accessGuest(bool write, std::uint64_t address, std::uint8_t* data, std::uint32_t length)
{
    // One request of byte beats per piece: a memory serves a burst inside
    // one page in one copy.
    std::uint32_t done = 0;
    while (done < length) {
        std::uint64_t const at = address + done;
        // A piece ends at the page boundary: 32 bytes at 0x1FF0 become 16 there and 16 at 0x2000.
        // If a later piece fails, the earlier ones have already taken effect.
        auto const piece =
            static_cast<std::uint32_t>(std::min<std::uint64_t>(length - done, kGuestPage - at % kGuestPage));
        pv::RequestHead head;
        pv::RandomContextAccess access;
        access.log2Size = 0;
        access.data = data + done;
        access.beats = piece;
        pv::Tx_Result const result = write ? generator_->write(writeAttributes_, head, at, access)
                                           : generator_->read(readAttributes_, head, at, access);
        if (!result.isOK())
            return false;
        done += piece;
    }
    return true;
}

bool VirtioDevice::readGuest(std::uint64_t address, void* destination, std::uint32_t length)
{
    return accessGuest(false, address, static_cast<std::uint8_t*>(destination), length);
}

bool VirtioDevice::writeGuest(std::uint64_t address, void const* source, std::uint32_t length)
{
    // The generator takes a mutable buffer for both directions; writes only read it.
    return accessGuest(true, address, const_cast<std::uint8_t*>(static_cast<std::uint8_t const*>(source)), length);
}

bool VirtioDevice::probeGuest(std::uint64_t address, std::uint32_t length)
{
    // Address 0 counts as a ring that the driver never set.
    if (address == 0)
        return false;
    std::uint32_t done = 0;
    while (done < length) {
        std::uint64_t const at = address + done;
        std::uint8_t byte = 0;
        if (!readGuest(at, &byte, 1))
            return false;
        // One byte read stands for its page, so 2 bytes at 0x1FFF test 0x1FFF and 0x2000.
        done += static_cast<std::uint32_t>(std::min<std::uint64_t>(length - done, kGuestPage - at % kGuestPage));
    }
    return true;
}

namespace {

template <class Copy>
bool copySegments(SegmentList const& segments, std::uint32_t offset, std::uint32_t length, Copy copy)
{
    std::size_t i = 0;
    std::uint64_t start = 0;
    // Segments that end at or before the offset are skipped. With lengths 10 and 20 and offset 15,
    // the copy starts 5 bytes into the second one; later segments start at 0.
    while (i < segments.size() && start + segments[i].length <= offset) {
        start += segments[i].length;
        ++i;
    }
    std::uint32_t done = 0;
    std::uint64_t within = offset - start;
    for (; i < segments.size() && done < length; ++i, within = 0) {
        auto const piece =
            static_cast<std::uint32_t>(std::min<std::uint64_t>(length - done, segments[i].length - within));
        if (!copy(segments[i].address + within, done, piece))
            return false;
        done += piece;
    }
    // Running out of segments also ends here, so true means that no access failed, not that length
    // bytes were copied.
    return true;
}

}  // namespace

bool VirtioDevice::readFromSegments(SegmentList const& segments, void* destination, std::uint32_t offset,
                                    std::uint32_t length)
{
    auto* const bytes = static_cast<std::uint8_t*>(destination);
    // The position counts from the start of the caller's buffer, not from offset, so the buffer
    // needs room for length bytes only.
    return copySegments(segments, offset, length, [&](std::uint64_t address, std::uint32_t at, std::uint32_t piece) {
        return readGuest(address, bytes + at, piece);
    });
}

bool VirtioDevice::writeToSegments(SegmentList const& segments, void const* source, std::uint32_t offset,
                                   std::uint32_t length)
{
    auto const* const bytes = static_cast<std::uint8_t const*>(source);
    return copySegments(segments, offset, length, [&](std::uint64_t address, std::uint32_t at, std::uint32_t piece) {
        return writeGuest(address, bytes + at, piece);
    });
}

std::ostream& VirtioDevice::warningStream()
{
    // The transport supplies the stream and the component prefix; a queue adds its own prefix
    // behind it in VirtQueue::prefixed.
    return transport_->messagePrefix(transport_->warningStream());
}

std::ostream& VirtioDevice::errorStream()
{
    return transport_->messagePrefix(transport_->errorStream());
}

std::ostream& VirtioDevice::infoStream()
{
    return transport_->messagePrefix(transport_->infoStream());
}

}  // namespace virtio_v1
