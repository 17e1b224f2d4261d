/*
 * Presents a virtio device to a driver as a memory-mapped register window, in either the modern or
 * the legacy layout. A bus access enters through wendra_s_, passes the register slave and reaches
 * busRead or busWrite, which send offsets from 0x100 up to the device's configuration space and
 * lower ones to readRegister or writeRegister. Per-queue registers act on the queue last chosen
 * through kQueueSel and are stored until kQueueReady or kQueuePFN hands them to the device. A
 * device must be attached with setDevice before init runs, since init and the register code use
 * device_ unchecked.
 */
#include "models/virtio/VirtioMMIO.h"

#include "Framework/components/runtime/TargetInfoEntry.h"
#include "Framework/pv/masters/BusMasterFactory.h"
#include "Framework/pv/memory/BusSlave.h"
#include "Framework/pv/memory/BusSlaveFactory.h"
#include "Framework/zg/interfaces/SimulationContext.h"
#include "Framework/zg/interfaces/VOKA.h"
#include "Framework/zg/parameters/Params.h"
#include "models/virtio/Messages.h"
#include "models/virtio/VirtioDevice.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <utility>

namespace virtio_v1 {

namespace {

pv::Tx_Result ok()
{
    return pv::Tx_Result(1);
}

pv::Tx_Result abortResult()
{
    return pv::Tx_Result(2);
}

// Register offsets, all multiples of 4 and below kConfigOffset. The queue address registers depend
// on their numeric order: descriptors, then available, then used, with bit 2 of the offset telling
// the high word from the low one. Some registers exist on one interface only and abort bus
// accesses on the other.
enum Register : std::uint32_t
{
    kMagicValue = 0x000,
    kVersion = 0x004,
    kDeviceID = 0x008,
    kVendorID = 0x00C,
    kDeviceFeatures = 0x010,
    kDeviceFeaturesSel = 0x014,
    kDriverFeatures = 0x020,
    kDriverFeaturesSel = 0x024,
    kGuestPageSize = 0x028,
    kQueueSel = 0x030,
    kQueueNumMax = 0x034,
    kQueueNum = 0x038,
    kQueueAlign = 0x03C,
    kQueuePFN = 0x040,
    kQueueReady = 0x044,
    kQueueNotify = 0x050,
    kInterruptStatus = 0x060,
    kInterruptACK = 0x064,
    kStatus = 0x070,
    kQueueDescLow = 0x080,
    kQueueDescHigh = 0x084,
    kQueueAvailLow = 0x090,
    kQueueAvailHigh = 0x094,
    kQueueUsedLow = 0x0A0,
    kQueueUsedHigh = 0x0A4,
    kConfigGeneration = 0x0FC,
};

// Replaces the low half and keeps the high one, so a driver may write the two halves of an address
// in either order. With word 0x100000000 and value 0x2000 the result is 0x100002000.
void setLow(std::uint64_t& word, std::uint32_t value)
{
    word = (word & ~0xFFFFFFFFull) | value;
}

void setHigh(std::uint64_t& word, std::uint32_t value)
{
    // The value is widened before the shift, because shifting a 32-bit operand by 32 is undefined.
    word = (word & 0xFFFFFFFFull) | (std::uint64_t{value} << 32);
}

// Clearing the lowest set bit leaves nothing when at most one bit was set: 8 & 7 is 0, while 6 & 5
// is 4. Zero passes too, as 0 - 1 wraps to all ones and the AND is still 0.
bool powerOfTwoOrZero(std::uint32_t value)
{
    return (value & (value - 1)) == 0;
}

}  // namespace

VirtioComponent::VirtioComponent(std::string const& instanceName, zg::SimulationContext* context,
                                 zg::Params const& params)
    : zg::Component(instanceName, context)
{
    zg::Params::ConstEntry(params, msg::kParamEnabled).getBool(enabled_);
    std::string transport = zg::Params::getStringOrEmpty(params, msg::kParamTransport);
    // Lower-casing makes the parameter case-insensitive. The lambda takes unsigned char because
    // tolower is undefined for negative values other than EOF.
    std::transform(transport.begin(), transport.end(), transport.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Any other text, including an empty one, selects the modern interface.
    legacy_ = transport == msg::kLegacyTransport;

    pv::BusMasterFactory* const factory = pv::BusMasterFactory::create();
    zg::ComponentBase* const master = factory->instantiate(makeChildName(msg::kMasterSuffix), context, zg::Params());
    addBusSlave(master);
    zg::Port::connectToWithResult(master->getPort(msg::kChildMasterBus), &virtio_m_);
    zg::Port::connectToWithResult(&masterControl_, master->getPort(msg::kChildMasterControl));
    factory->dereference();

    publishPeerPort(msg::kPortBusSlave, &wendra_s_);
    publishPeerPort(msg::kPortDma, &virtio_m_);

    zg::ZGControlProtocol& control = getControlPort();
    control.init.bindMember<&VirtioComponent::init>(this);
    control.reset.bindMember<&VirtioComponent::reset>(this);
    control.terminate.bindMember<&VirtioComponent::terminate>(this);
}

// The device goes before the adopted ports it may still use. Left to themselves, the members would
// be destroyed in reverse order of declaration, which puts owned_ first.
VirtioComponent::~VirtioComponent()
{
    ownedDevice_.reset();
    owned_.clear();
}

// Takes ownership and keeps device_ as a plain alias for the rest of the code.
void VirtioComponent::setDevice(std::unique_ptr<VirtioDevice> device)
{
    ownedDevice_ = std::move(device);
    device_ = ownedDevice_.get();
}

// Debug accesses arriving over the bus are refused by default; a transport that wants them
// overrides this and busDebugWrite.
pv::Tx_Result VirtioComponent::busDebugRead(pv::ReadTransaction /*transaction*/)
{
    return abortResult();
}

pv::Tx_Result VirtioComponent::busDebugWrite(pv::WriteTransaction /*transaction*/)
{
    return abortResult();
}

void VirtioComponent::setupDebugView(zg::TargetInfoEntry const& /*entry*/, zg::Params const& /*params*/) {}

std::ostream& VirtioComponent::messagePrefix(std::ostream& stream) const
{
    return stream << zg::instancePathBelowRoot(*this) << ": ";
}

void VirtioComponent::init()
{
    // Comes before the slave is created, because the size of the register window is taken from the
    // device's configuration size at that moment.
    device_->onInit();
    createRegisterSlave();
    // These name virtual functions, so the calls reach the overrides of the concrete transport.
    devicePort_.read.bindMember<&VirtioComponent::busRead>(this);
    devicePort_.write.bindMember<&VirtioComponent::busWrite>(this);
    devicePort_.debugRead.bindMember<&VirtioComponent::busDebugRead>(this);
    devicePort_.debugWrite.bindMember<&VirtioComponent::busDebugWrite>(this);
}

void VirtioComponent::reset(int /*level*/)
{
    transportRegisterReset();
}

void VirtioComponent::terminate()
{
    device_->terminateDevice();
    onTransportTerminate();
}

// Shared by the component reset and by a driver writing zero to kStatus. It clears transport state
// and leaves the device to the caller.
void VirtioComponent::transportRegisterReset()
{
    onTransportReset();
    // The entries are cleared but the vector keeps its length, so queues seen before need no new
    // allocation.
    std::fill(queueRegisters_.begin(), queueRegisters_.end(), QueueRegisters());
    queueSel_ = 0;
    // No queue is selected after a reset, not even queue 0, so a driver must write kQueueSel
    // before its queue register writes take effect.
    queueSelected_ = false;
    deviceFeaturesSel_ = 0;
    driverFeaturesSel_ = 0;
    queueNotify_ = 0;
    interruptAck_ = 0;
}

VirtioMMIO::VirtioMMIO(std::string const& instanceName, zg::SimulationContext* context, zg::Params const& params)
    : VirtioComponent(instanceName, context, params)
{
    publishPeerPort(msg::kPortInterrupt, &intr_);
}

VirtioMMIO::~VirtioMMIO()
{
    // Done here and not left to the base destructor, which runs after intr_ and view_ are gone;
    // the device could otherwise outlive the signal it raises. The base destructor then finds both
    // members empty.
    ownedDevice_.reset();
    owned_.clear();
    if (view_ != nullptr) {
        // The interface must be withdrawn while the view still exists, otherwise the registration
        // would refer to a deleted object.
        unregisterVOKAInterface("");
        view_.reset();
    }
}

std::uint32_t VirtioMMIO::windowSize() const
{
    // Adds the 0x100 bytes of registers and rounds up to a multiple of 0x400. A configuration size
    // of 0 or 0x300 gives 0x400, and 0x301 gives 0x800.
    return (device_->configSize() + 0x4FF) & 0xFFFFFC00u;
}

void VirtioMMIO::createRegisterSlave()
{
    // Accesses up to 8 bytes reach the device whole, so that an 8-byte access
    // aborts here instead of being split by the bus into two that succeed.
    pv::BusSlave* const slave =
        pv::createBusSlave(makeChildName(msg::kSlaveSuffix), getSimulationContext(), windowSize(), 3);
    addBusSlave(slave);
    // The slave sits between the two ports: transactions come in on wendra_s_ and leave towards
    // devicePort_, whose handlers init binds.
    zg::Port::connectToWithResult(&wendra_s_, slave->getPort(msg::kChildSlaveBus));
    zg::Port::connectToWithResult(slave->getPort(msg::kChildSlaveDevice), &devicePort_);
}

// All queues and configuration changes share one line, so the index is not used; the driver reads
// kInterruptStatus to learn the cause.
void VirtioMMIO::raiseInterrupt(std::int32_t /*queueIndex*/)
{
    intr_.setValue(zg::Signal::Set);
}

void VirtioMMIO::lowerInterrupt()
{
    intr_.setValue(zg::Signal::Clear);
}

void VirtioMMIO::setupDebugView(zg::TargetInfoEntry const& entry, zg::Params const& params)
{
    zg::SimulationContext* const context = getSimulationContext();
    view_ =
        std::make_unique<VirtioMMIODeviceVOKA>(*this, context != nullptr ? context->getExecutionComponent() : nullptr);
    std::uint32_t revision = 0;
    registerVOKAInterface("", view_->ObtainInterface(vexal::VOKA::IFNAME(), 0, &revision));
    view_->setupParameters(entry.parameterInfos, entry.parameterCount, params);
}

pv::Tx_Result VirtioMMIO::busRead(pv::ReadTransaction transaction)
{
    std::uint64_t const offset = transaction.address;
    if (offset >= kConfigOffset) {
        // Configuration space takes accesses of 1, 2 or 4 bytes; a wider one gets a count of 0 and
        // aborts below.
        std::uint32_t const bytes = transaction.widthLog2 <= 2 ? 1u << transaction.widthLog2 : 0;
        std::uint64_t const at = offset - kConfigOffset;
        // The sum is formed in 64 bits, so it cannot wrap. With a configuration size of 6, a
        // 4-byte read at 2 passes and one at 4 aborts, even if the window itself extends further.
        if (bytes == 0 || at + bytes > device_->configSize())
            return abortResult();
        std::uint8_t buffer[4] = {};
        device_->readConfig(static_cast<std::uint32_t>(at), buffer, bytes);
        // A read without a data pointer still reaches the device and succeeds; just the copy is
        // left out.
        if (transaction.data != nullptr)
            std::memcpy(transaction.data, buffer, bytes);
        return ok();
    }
    // Registers accept aligned 4-byte accesses only, unlike configuration space.
    if (transaction.widthLog2 != 2 || (offset & 3) != 0)
        return abortResult();
    std::uint32_t value = 0;
    if (!readRegister(static_cast<std::uint32_t>(offset), value, false))
        return abortResult();
    return transaction.setReturnData32(value);
}

pv::Tx_Result VirtioMMIO::busWrite(pv::WriteTransaction transaction)
{
    std::uint64_t const offset = transaction.address;
    if (offset >= kConfigOffset) {
        std::uint32_t const bytes = transaction.widthLog2 <= 2 ? 1u << transaction.widthLog2 : 0;
        std::uint64_t const at = offset - kConfigOffset;
        // Unlike a read, a write without data aborts, as there is nothing to store.
        if (bytes == 0 || at + bytes > device_->configSize() || transaction.data == nullptr)
            return abortResult();
        device_->writeConfig(static_cast<std::uint32_t>(at), transaction.data, bytes);
        return ok();
    }
    if (transaction.widthLog2 != 2 || (offset & 3) != 0 || transaction.data == nullptr)
        return abortResult();
    std::uint32_t value = 0;
    std::memcpy(&value, transaction.data, sizeof value);
    return writeRegister(static_cast<std::uint32_t>(offset), value) ? ok() : abortResult();
}

// Returning debug marks a register the driver may not read: the bus path passes false and aborts,
// while a debug reader gets the value. Cases that return true are readable on both paths.
bool VirtioMMIO::readRegister(std::uint32_t offset, std::uint32_t& value, bool debug)
{
    // Null while no queue is selected; queue registers then read as 0.
    QueueRegisters const* const q = selectedQueue();
    bool const modern = !legacy_;
    value = 0;
    switch (offset) {
    case kMagicValue:
        value = kMagic;
        return true;
    case kVersion:
        value = legacy_ ? 1 : 2;
        return true;
    case kDeviceID:
        value = device_->classType();
        return true;
    case kVendorID:
        value = kVendor;
        return true;
    case kDeviceFeatures:
        // The selector picks the half of the 64-bit feature set: 0 gives bits 0 to 31, 1 gives
        // bits 32 to 63.
        value = static_cast<std::uint32_t>(device_->deviceFeatures() >> (deviceFeaturesSel_ != 0 ? 32 : 0));
        return true;
    case kDeviceFeaturesSel:
        value = deviceFeaturesSel_;
        return debug;
    case kDriverFeatures:
        value = static_cast<std::uint32_t>(device_->driverFeatures() >> (driverFeaturesSel_ != 0 ? 32 : 0));
        return debug;
    case kDriverFeaturesSel:
        value = driverFeaturesSel_;
        return debug;
    case kGuestPageSize:
        if (modern)
            return debug;
        // Shifted in 64 bits because pageShift_ can be 32, in which case the truncated result is
        // 0.
        value = static_cast<std::uint32_t>(std::uint64_t{1} << pageShift_);
        return debug;
    case kQueueSel:
        value = queueSel_;
        return debug;
    case kQueueNumMax:
        // Zero tells the driver that the queue is not available. On the legacy interface that also
        // covers a queue whose address is already set.
        if (q != nullptr && (modern || q->descriptors == 0))
            value = kMaxQueueSize;
        return true;
    case kQueueNum:
        value = q != nullptr ? q->size : 0;
        return debug;
    case kQueueAlign:
        value = q != nullptr && legacy_ ? q->readyOrAlign : 0;
        return debug;
    case kQueuePFN:
        if (modern)
            return debug;
        value = q != nullptr ? static_cast<std::uint32_t>(q->descriptors >> pageShift_) : 0;
        return true;
    case kQueueReady:
        if (!modern)
            return debug;
        value = q != nullptr ? q->readyOrAlign : 0;
        return true;
    case kQueueNotify:
        value = queueNotify_;
        return debug;
    case kInterruptStatus:
        value = device_->interruptStatus();
        return true;
    case kInterruptACK:
        value = interruptAck_;
        return debug;
    case kStatus:
        value = device_->status();
        return true;
    case kQueueDescLow:
    case kQueueDescHigh:
    case kQueueAvailLow:
    case kQueueAvailHigh:
    case kQueueUsedLow:
    case kQueueUsedHigh: {
        if (!modern || q == nullptr)
            return debug;
        // For offset 0x094 the comparisons pick the available address, and bit 2 then picks its
        // high word.
        std::uint64_t const word = offset < kQueueAvailLow  ? q->descriptors
                                   : offset < kQueueUsedLow ? q->available
                                                            : q->used;
        value = static_cast<std::uint32_t>(word >> ((offset & 4) != 0 ? 32 : 0));
        return debug;
    }
    case kConfigGeneration:
        if (!modern)
            return debug;
        value = device_->configGeneration();
        return true;
    default:
        return debug;
    }
}

// Keeps the rule selectedQueue relies on: queueSelected_ is true only while queueSel_ is a valid
// index into queueRegisters_. An unknown index is still stored, for debug reads, but selects
// nothing.
void VirtioMMIO::writeQueueSel(std::uint32_t value)
{
    queueSel_ = value;
    std::vector<VirtQueue*> const& queues = device_->queues();
    if (value < queues.size() && queues[value] != nullptr) {
        // Grows on demand, so selecting queue 3 first creates entries 0 to 3. Growth may move the
        // entries, which makes earlier pointers from selectedQueue stale.
        if (queueRegisters_.size() <= value)
            queueRegisters_.resize(value + 1);
        // With the component disabled no queue is ever selected, so kQueueNumMax reads 0 and the
        // driver finds no usable queue.
        queueSelected_ = enabled_;
    } else {
        queueSelected_ = false;
    }
}

// False, which aborts the bus access, is kept for registers that are read-only, unknown or foreign
// to the current interface. Unusable values and writes without a selected queue are ignored and
// still return true.
bool VirtioMMIO::writeRegister(std::uint32_t offset, std::uint32_t value)
{
    QueueRegisters* const q = selectedQueue();
    bool const modern = !legacy_;
    switch (offset) {
    case kDeviceFeaturesSel:
        // Other values leave the previous selection in place.
        if (value <= 1)
            deviceFeaturesSel_ = value;
        return true;
    case kDriverFeatures:
        device_->setDriverFeatures(value, driverFeaturesSel_);
        return true;
    case kDriverFeaturesSel:
        if (value <= 1)
            driverFeaturesSel_ = value;
        return true;
    case kGuestPageSize:
        if (modern)
            return false;
        // Computes the base-2 logarithm: for 4096, value - 1 is 4095 with 20 leading zeros, giving
        // 12. A size of 1 is handled apart because __builtin_clz(0) is undefined. Zero wraps to
        // all ones and gives 32.
        if (powerOfTwoOrZero(value))
            pageShift_ = value - 1u == 0 ? 0 : 32 - __builtin_clz(value - 1u);
        return true;
    case kQueueSel:
        writeQueueSel(value);
        return true;
    case kQueueNum:
        if (q == nullptr)
            return true;
        // The limit is tested first, so an accepted size fits the 16-bit field. A rejected one
        // leaves the old size in force.
        if (value > kMaxQueueSize)
            messagePrefix(warningStream()) << msg::kQueueSizeTooLarge << std::flush;
        else if (!powerOfTwoOrZero(value))
            messagePrefix(warningStream()) << msg::kQueueSizeNotPowerOf2 << std::flush;
        else
            q->size = static_cast<std::uint16_t>(value);
        return true;
    case kQueueAlign:
        if (modern)
            return false;
        if (q != nullptr && powerOfTwoOrZero(value))
            q->readyOrAlign = value;
        return true;
    case kQueuePFN:
        if (modern)
            return false;
        if (q == nullptr)
            return true;
        // 64 bits: a page shift of 32 moves the number into the high word.
        q->descriptors = std::uint64_t{value} << pageShift_;
        // This write starts the legacy queue with the alignment and size stored so far, so those
        // and the page size must be written earlier. Page number 0x80 with 4 KiB pages gives
        // address 0x80000; page number 0 stops the queue.
        if (value != 0)
            device_->setupLegacyQueue(queueSel_, q->descriptors, q->readyOrAlign, q->size);
        else
            device_->resetQueue(queueSel_);
        return true;
    case kQueueReady:
        if (!modern)
            return false;
        if (q == nullptr)
            return true;
        q->readyOrAlign = value;
        // Bit 0 alone decides. The three addresses and the size are handed over here, so later
        // writes to them do not reach the device until kQueueReady is written again.
        if ((value & 1) != 0)
            device_->setupQueue(queueSel_, q->descriptors, q->available, q->used, q->size);
        else
            device_->resetQueue(queueSel_);
        return true;
    case kQueueNotify: {
        std::vector<VirtQueue*> const& queues = device_->queues();
        // The value names the queue directly, independent of kQueueSel. An index without a queue
        // is recorded but not passed on.
        if (value < queues.size() && queues[value] != nullptr)
            device_->notify(value);
        queueNotify_ = value;
        return true;
    }
    case kInterruptACK:
        // The transport leaves intr_ alone here; it drops when lowerInterrupt is called.
        device_->acknowledgeInterrupt(value);
        interruptAck_ = value;
        return true;
    case kStatus:
        // Just the low byte counts, so 0x100 resets as well. The transport registers are cleared
        // before the device sees the zero status.
        if ((value & 0xFF) == 0)
            transportRegisterReset();
        device_->setStatus(static_cast<std::uint8_t>(value));
        return true;
    case kQueueDescLow:
    case kQueueDescHigh:
    case kQueueAvailLow:
    case kQueueAvailHigh:
    case kQueueUsedLow:
    case kQueueUsedHigh: {
        if (!modern)
            return false;
        if (q == nullptr)
            return true;
        // A reference, so the half written below lands in the stored address itself. The device is
        // not told until the queue is made ready.
        std::uint64_t& word = offset < kQueueAvailLow  ? q->descriptors
                              : offset < kQueueUsedLow ? q->available
                                                       : q->used;
        if ((offset & 4) != 0)
            setHigh(word, value);
        else
            setLow(word, value);
        return true;
    }
    default:
        return false;
    }
}

}  // namespace virtio_v1
