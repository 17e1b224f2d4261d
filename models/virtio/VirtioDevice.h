#ifndef MODELS_VIRTIO_VIRTIODEVICE_H
#define MODELS_VIRTIO_VIRTIODEVICE_H

#include "Framework/zg/interfaces/VOKATypes.h"
#include "Framework/zg/ports/PVTypes.h"

#include <array>
#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace pv {
class RandomContextTransactionGenerator;
}
namespace zg {
class Params;
}

namespace virtio_v1 {

class VirtioComponent;
class VirtioDevice;

/// One guest buffer of a descriptor chain.
struct Segment
{
    std::uint64_t address;
    std::uint32_t length;
};

using SegmentList = std::vector<Segment>;

/// One buffer taken from an available ring. A device keeps its chains and
/// reuses them: `clear` keeps the segment lists' storage, so popping into a
/// warm chain allocates nothing.
struct DescriptorChain
{
    std::uint16_t head = 0;
    SegmentList readable;
    std::uint32_t readableLength = 0;
    SegmentList writable;
    std::uint32_t writableLength = 0;
    /// Bytes the device wrote, set before the chain is pushed to the used ring.
    std::uint32_t usedLength = 0;

    void clear()
    {
        head = 0;
        readable.clear();
        readableLength = 0;
        writable.clear();
        writableLength = 0;
        usedLength = 0;
    }
};

/// One split virtqueue in guest memory. The device type embeds its queues
/// and registers them with VirtioDevice::addQueue. Every access to the rings
/// and descriptors goes through the device's own bus transactions; a ring or
/// descriptor that cannot be read or written breaks only this queue.
/// Simulation thread only.
class VirtQueue
{
public:
    enum State : std::uint32_t
    {
        kUnconfigured = 0,
        kConfigured = 1,
        kActive = 2,
        kBroken = 3,
    };
    static constexpr std::uint32_t kUnregistered = 512;
    static constexpr std::uint32_t kBatchCapacity = 128;

    /// name: used in messages; must outlive the queue.
    VirtQueue(VirtioDevice& device, char const* name);

    void setup(std::uint64_t descriptors, std::uint64_t available, std::uint64_t used, std::uint16_t size);
    /// Takes the next available buffer into `chain` (cleared first); false
    /// when there is none or the chain is malformed (the queue then breaks).
    bool pop(DescriptorChain& chain);
    /// Gives the most recently popped buffer back.
    void unpop() { --nextAvailable_; }
    bool isEmpty(bool refresh);
    void setNotification(bool enable);
    void pushUsed(DescriptorChain const& chain);
    void flushUsed();
    void flushAndNotify();
    /// Breaks the queue and reports `message` on the error stream.
    void fail(char const* message);
    /// The device's warning stream after the component and queue prefixes.
    std::ostream& warningStream();

    /// Back to unconfigured: addresses, indexes, flags and the event cache
    /// cleared; the batch and the name stay.
    void reset();
    void activate() { state_ = kActive; }

    State state() const { return state_; }
    std::uint32_t index() const { return index_; }
    void setIndex(std::uint32_t index) { index_ = index; }
    char const* name() const { return name_; }
    std::uint16_t size() const { return size_; }
    std::uint16_t nextAvailable() const { return nextAvailable_; }
    std::uint32_t usedIndex() const { return usedIndex_; }

private:
    struct UsedElement
    {
        std::uint32_t id;
        std::uint32_t length;
    };

    std::ostream& prefixed(std::ostream& stream);
    bool readRing16(std::uint64_t address, std::uint16_t& value);
    /// Two adjacent ring words in one request; false, with `first` and
    /// `second` unchanged, when the read fails or would cross a page.
    bool readRingPair(std::uint64_t address, std::uint16_t& first, std::uint16_t& second);
    bool writeRing16(std::uint64_t address, std::uint16_t value);
    bool refreshAvailableIndex();
    /// Writes the waiting used elements and the used index word.
    bool writeBatch();
    void interrupt();
    bool eventIdx() const;
    std::uint32_t batchLimit() const;

    VirtioDevice& device_;
    char const* name_;
    std::uint64_t descriptors_ = 0;
    std::uint64_t available_ = 0;
    std::uint64_t used_ = 0;
    std::uint16_t size_ = 0;
    std::uint16_t nextAvailable_ = 0;
    std::uint16_t cachedAvailable_ = 0;
    std::uint16_t usedFlags_ = 0;
    std::uint32_t usedIndex_ = 0;
    std::uint32_t publishedUsed_ = 0;
    std::uint32_t notifiedUsed_ = 0;
    std::array<UsedElement, kBatchCapacity> batch_;
    /// The batch in the ring's byte order, as `writeBatch` writes it.
    std::array<UsedElement, kBatchCapacity> wire_{};
    std::uint16_t cachedUsedEvent_ = 0;
    bool cachedEventValid_ = false;
    State state_ = kUnconfigured;
    std::uint32_t index_ = kUnregistered;
};

/// The device side of a virtio device: feature negotiation, status,
/// interrupt status, configuration space and the split virtqueues. A device
/// type derives from it (through VirtioDeviceWithClass), fills in the hooks
/// and is attached to one transport, which maps the guest's register
/// accesses onto the operations below and owns the bus master through which
/// the device reaches guest memory. Simulation thread only; no locks.
class VirtioDevice
{
public:
    // Feature bits the transport deals with.
    static constexpr std::uint32_t kNotifyOnEmpty = 24;
    static constexpr std::uint32_t kAnyLayout = 27;
    static constexpr std::uint32_t kIndirectDesc = 28;
    static constexpr std::uint32_t kEventIdx = 29;
    static constexpr std::uint32_t kVersion1 = 32;
    static constexpr std::uint32_t kIommuPlatform = 33;
    static constexpr std::uint64_t kTransportFeatureMask = 0x129000000ull;
    /// Guest accesses are split so that no piece crosses such a page.
    static constexpr std::uint64_t kGuestPage = 4096;

    // Status bits.
    static constexpr std::uint8_t kAcknowledge = 0x01;
    static constexpr std::uint8_t kDriver = 0x02;
    static constexpr std::uint8_t kDriverOk = 0x04;
    static constexpr std::uint8_t kFeaturesOk = 0x08;
    static constexpr std::uint8_t kNeedsReset = 0x40;
    static constexpr std::uint8_t kFailed = 0x80;

    static constexpr std::uint32_t kInterruptUsed = 1;
    static constexpr std::uint32_t kInterruptConfig = 2;

    /// The class record of one device type: its virtio device ID and the
    /// parameter tables its transport's factory publishes.
    class Class
    {
    public:
        /// Feature bit → (name, description), for the debug view.
        using FeatureNames = std::map<std::uint32_t, std::pair<std::string, std::string>>;
        struct ParameterTable
        {
            vexal::VOKAParameterInfo_t const* entries;
            std::uint32_t count;
        };

        /// Appends the shared transport parameter table.
        explicit Class(std::uint16_t type);
        Class(Class const&) = delete;
        Class& operator=(Class const&) = delete;
        /// Adds the device type's feature names; a bit already named keeps its name.
        virtual void addFeatureNames(FeatureNames& names, bool legacy) const;
        virtual ~Class();

        std::uint16_t type() const { return type_; }
        std::vector<ParameterTable> const& parameterTables() const { return tables_; }
        void addParameterTable(vexal::VOKAParameterInfo_t const* entries, std::uint32_t count)
        {
            tables_.push_back({entries, count});
        }
        /// prefix followed by the type's name ("Net", "Block", … "Reserved").
        std::string appendTypeName(std::string const& prefix) const;

    private:
        std::uint16_t type_;
        std::vector<ParameterTable> tables_;
    };

    /// A configuration write handler: called with the written bytes and
    /// ((offset within the field) << 4) | length; false refuses the write.
    struct ConfigWriteHandler
    {
        void* object = nullptr;
        bool (*call)(void* object, std::uint8_t const* data, std::uint32_t offsetAndLength) = nullptr;
    };

    /// The transport and the class record must outlive the device.
    VirtioDevice(VirtioComponent* transport, Class const* deviceClass, zg::Params const& params);
    VirtioDevice(VirtioDevice const&) = delete;
    VirtioDevice& operator=(VirtioDevice const&) = delete;

    // Hooks of the device type.
    /// The transport's init; the device type sets its features here.
    virtual void onInit() {}
    /// The driver's feature choice is final; true accepts it.
    virtual bool checkFeatures() { return true; }
    /// DRIVER_OK was set with accepted features; true activates the queues.
    virtual bool activate() { return true; }
    /// The driver notified an active queue.
    virtual void notifyQueue(std::uint32_t index, VirtQueue& queue) = 0;
    /// At the start of every device reset and of terminateDevice.
    virtual void onStop() {}
    /// At the end of every device reset.
    virtual void onReset() {}
    /// At the end of terminateDevice.
    virtual void onTerminate() {}
    virtual ~VirtioDevice();
    virtual void setupQueue(std::uint32_t index, std::uint64_t descriptors, std::uint64_t available, std::uint64_t used,
                            std::uint16_t size);
    virtual void setupLegacyQueue(std::uint32_t index, std::uint64_t descriptors, std::uint32_t alignment,
                                  std::uint16_t size);

    // What the transport calls.
    void setDriverFeatures(std::uint32_t value, std::uint32_t select);
    void setStatus(std::uint8_t value);
    void acknowledgeInterrupt(std::uint32_t value);
    void notify(std::uint32_t index);
    void resetQueue(std::uint32_t index);
    void terminateDevice();
    void readConfig(std::uint32_t offset, void* destination, std::uint32_t length) const;
    void writeConfig(std::uint32_t offset, void const* source, std::uint32_t length);
    std::uint64_t deviceFeatures() const { return deviceFeatures_; }
    std::uint64_t driverFeatures() const { return driverFeatures_; }
    std::uint32_t interruptStatus() const { return interruptStatus_; }
    std::uint32_t configGeneration() const { return configGeneration_; }
    std::uint8_t status() const { return status_; }
    std::uint16_t classType() const { return class_->type(); }
    Class const& deviceClass() const { return *class_; }
    /// −1 (all ones) until the device type sets it.
    std::uint32_t configSize() const { return configSize_; }
    std::vector<VirtQueue*> const& queues() const { return queues_; }
    bool activated() const { return activated_; }
    std::uint32_t negotiation() const { return negotiation_; }

    // For device types and queues.
    void setDeviceFeatures(std::uint64_t features, std::uint64_t mask);
    void addQueue(VirtQueue* queue, std::uint32_t index);
    void addWritableConfigField(std::uint32_t offset, std::uint32_t size, bool exact, ConfigWriteHandler handler);
    void configChanged();
    bool readGuest(std::uint64_t address, void* destination, std::uint32_t length);
    bool writeGuest(std::uint64_t address, void const* source, std::uint32_t length);
    bool probeGuest(std::uint64_t address, std::uint32_t length);
    bool readFromSegments(SegmentList const& segments, void* destination, std::uint32_t offset, std::uint32_t length);
    bool writeToSegments(SegmentList const& segments, void const* source, std::uint32_t offset, std::uint32_t length);
    std::ostream& warningStream();
    std::ostream& errorStream();
    std::ostream& infoStream();

    bool hasFeature(std::uint32_t bit) const { return ((driverFeatures_ >> bit) & 1) != 0; }
    bool offersFeature(std::uint32_t bit) const { return ((deviceFeatures_ >> bit) & 1) != 0; }
    /// Whether ring, descriptor and header fields are byte-swapped: every
    /// ring byte order but 1 (little-endian).
    bool swapped() const { return ringByteOrder_ != 1; }
    std::uint16_t ring16(std::uint16_t value) const { return swapped() ? swap16(value) : value; }
    std::uint32_t ring32(std::uint32_t value) const { return swapped() ? swap32(value) : value; }
    std::uint64_t ring64(std::uint64_t value) const { return swapped() ? swap64(value) : value; }
    bool legacy() const;
    /// Sets interrupt status bit 0 and raises the line for the queue.
    void raiseUsedInterrupt(std::uint32_t queueIndex);
    /// A queue broke: on a modern device the driver is told to reset.
    void queueFailed();
    VirtioComponent* transport() const { return transport_; }

    static std::uint16_t swap16(std::uint16_t v) { return static_cast<std::uint16_t>((v >> 8) | (v << 8)); }
    static std::uint32_t swap32(std::uint32_t v) { return __builtin_bswap32(v); }
    static std::uint64_t swap64(std::uint64_t v) { return __builtin_bswap64(v); }

protected:
    void setConfigSpace(std::uint8_t* config, std::uint32_t size)
    {
        config_ = config;
        configSize_ = size;
    }

private:
    struct WritableField
    {
        std::uint32_t offset;
        std::uint32_t size;
        bool exact;
        ConfigWriteHandler handler;
    };

    bool accessGuest(bool write, std::uint64_t address, std::uint8_t* data, std::uint32_t length);
    void deviceReset();
    void clearQueues();
    void lowerIfRaised();
    void raiseConfigInterrupt();

    Class const* class_;
    std::uint64_t deviceFeatures_ = 0;
    std::uint64_t driverFeatures_ = 0;
    std::uint32_t negotiation_ = 0;
    bool activated_ = false;
    std::uint32_t interruptStatus_ = 0;
    std::uint32_t configGeneration_ = 0;
    std::uint8_t status_ = 0;
    std::uint32_t ringByteOrder_ = 0;
    std::vector<WritableField> writableFields_;
    std::uint8_t* config_ = nullptr;
    std::uint32_t configSize_ = 0xFFFFFFFFu;
    VirtioComponent* transport_;
    pv::RandomContextTransactionGenerator* generator_ = nullptr;
    pv::TransactionAttributes readAttributes_;
    pv::TransactionAttributes writeAttributes_;
    bool secureAccesses_ = false;
    std::vector<VirtQueue*> queues_;
};

/// The base through which a device type names its class record.
template <class DeviceClass>
class VirtioDeviceWithClass
{
public:
    /// The one record of the type, made at first use.
    static DeviceClass const& classRecord()
    {
        static DeviceClass const record;
        return record;
    }
};

}  // namespace virtio_v1

#endif
