#ifndef TESTS_MODELS_VIRTIO_VIRTIORIG_H
#define TESTS_MODELS_VIRTIO_VIRTIORIG_H

// A virtio device on a board as a driver sees it: the transport made by the
// network device's factory (or a scripted device type on a bare transport),
// guest memory in a memory slave behind "virtio_m" (its upper half aborts),
// the registers through a bus master on "wendra_s", the interrupt line
// recorded, and the component's messages kept. The driver lays its rings
// out in guest memory and drives them as a virtio driver does. Simulation
// thread only: a test drains the scheduler itself.

#include "Framework/pv/memory/AccessModes.h"
#include "Framework/pv/memory/BusSlave.h"
#include "Framework/pv/memory/BusSlaveFactory.h"
#include "Framework/zg/objects/ZGControlProtocol.h"
#include "Framework/zg/parameters/Params.h"
#include "models/virtio/VirtioDevice.h"
#include "models/virtio/VirtioMMIO.h"
#include "models/virtio/VirtioNet.h"

#include "tests/Framework/scheduler/clocks/HostThreadTestSupport.h"
#include "tests/support/SignalProbe.h"
#include "tests/support/TestBusMaster.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace virtio_test {

using Bytes = std::vector<std::uint8_t>;
using Messages = std::vector<std::pair<std::string, int>>;

constexpr std::uint64_t kMemorySize = 0x200000;
/// Guest addresses from here on abort.
constexpr std::uint64_t kAbortBase = kMemorySize;
constexpr std::uint64_t kBufferBase = 0x100000;

// Register offsets.
constexpr std::uint32_t kMagic = 0x000, kVersion = 0x004, kDeviceID = 0x008, kVendorID = 0x00C;
constexpr std::uint32_t kDeviceFeatures = 0x010, kDeviceFeaturesSel = 0x014, kDriverFeatures = 0x020;
constexpr std::uint32_t kDriverFeaturesSel = 0x024, kGuestPageSize = 0x028, kQueueSel = 0x030;
constexpr std::uint32_t kQueueNumMax = 0x034, kQueueNum = 0x038, kQueueAlign = 0x03C, kQueuePFN = 0x040;
constexpr std::uint32_t kQueueReady = 0x044, kQueueNotify = 0x050, kInterruptStatus = 0x060;
constexpr std::uint32_t kInterruptACK = 0x064, kStatus = 0x070, kQueueDescLow = 0x080, kQueueDescHigh = 0x084;
constexpr std::uint32_t kQueueAvailLow = 0x090, kQueueAvailHigh = 0x094, kQueueUsedLow = 0x0A0;
constexpr std::uint32_t kQueueUsedHigh = 0x0A4, kConfigGeneration = 0x0FC, kConfig = 0x100;

constexpr std::uint16_t kNext = 1, kWrite = 2, kIndirect = 4;

// Transport feature bits.
constexpr std::uint64_t kNotifyOnEmpty = 1ull << 24;
constexpr std::uint64_t kIndirectDesc = 1ull << 28;
constexpr std::uint64_t kEventIdx = 1ull << 29;
constexpr std::uint64_t kVersion1 = 1ull << 32;

/// A device type whose queues a test drives: every notification pops what
/// the queue holds (unless told not to), remembers the chains and returns
/// them used with the lengths the test chose.
class ScriptedDevice : public virtio_v1::VirtioDevice
{
public:
    static Class const& record()
    {
        static Class const type(2);
        return type;
    }

    ScriptedDevice(virtio_v1::VirtioComponent* transport, zg::Params const& params, std::uint64_t features)
        : VirtioDevice(transport, &record(), params), features_(features), q0(*this, "q0"), q1(*this, "q1")
    {
        setConfigSpace(config.data(), static_cast<std::uint32_t>(config.size()));
        addQueue(&q0, 0);
        addQueue(&q1, 1);
    }

    void onInit() override
    {
        log.push_back("onInit");
        setDeviceFeatures(features_, features_);
    }
    bool checkFeatures() override
    {
        log.push_back("checkFeatures");
        return acceptFeatures;
    }
    bool activate() override
    {
        log.push_back("activate");
        return acceptActivation;
    }
    void notifyQueue(std::uint32_t index, virtio_v1::VirtQueue& queue) override
    {
        log.push_back("notify " + std::to_string(index));
        if (!popOnNotify)
            return;
        virtio_v1::DescriptorChain chain;
        while (queue.pop(chain)) {
            chain.usedLength = usedLength;
            chains.push_back(chain);
            queue.pushUsed(chain);
        }
        queue.flushAndNotify();
    }
    void onStop() override { log.push_back("onStop"); }
    void onReset() override { log.push_back("onReset"); }
    void onTerminate() override { log.push_back("onTerminate"); }

    std::uint64_t features_;
    virtio_v1::VirtQueue q0;
    virtio_v1::VirtQueue q1;
    std::vector<std::uint8_t> config = std::vector<std::uint8_t>(8);
    std::vector<std::string> log;
    std::vector<virtio_v1::DescriptorChain> chains;
    bool acceptFeatures = true;
    bool acceptActivation = true;
    bool popOnNotify = true;
    std::uint32_t usedLength = 0;
};

struct Desc
{
    std::uint64_t address;
    std::uint32_t length;
    std::uint16_t flags;
    std::uint16_t next;
};

/// One queue as the driver laid it out.
struct Ring
{
    std::uint64_t desc = 0;
    std::uint64_t avail = 0;
    std::uint64_t used = 0;
    std::uint16_t size = 0;
    std::uint16_t availIdx = 0;
    std::uint16_t lastUsed = 0;
    std::uint16_t nextDesc = 0;
};

class Rig
{
public:
    /// The network device through its factory.
    explicit Rig(zg::Params params)
    {
        auto* const factory = virtio_v1::VirtioNetFactory<virtio_v1::VirtioMMIO>::create();
        transport.reset(static_cast<virtio_v1::VirtioMMIO*>(factory->instantiate("board:vnet", &sim.context, params)));
        factory->dereference();
        attach(params);
    }
    /// A scripted device on a bare transport.
    Rig(zg::Params params, std::uint64_t features)
    {
        transport = std::make_unique<virtio_v1::VirtioMMIO>("board:vnet", &sim.context, params);
        auto device = std::make_unique<ScriptedDevice>(transport.get(), params, features);
        scripted = device.get();
        transport->setDevice(std::move(device));
        transport->setupDebugView(zg::TargetInfoEntry(), params);
        attach(params);
    }
    ~Rig()
    {
        // The master holds grants into the transport's window: it goes first.
        cpu.release();
        if (transport != nullptr)
            transport->getControlPort().terminate();
        transport.reset();
        ram.reset();
    }
    Rig(Rig const&) = delete;
    Rig& operator=(Rig const&) = delete;

    virtio_v1::VirtioDevice& device() { return *transport->device(); }
    virtio_v1::VirtioNet& net() { return static_cast<virtio_v1::VirtioNet&>(device()); }
    bool legacy() const { return transport->legacy(); }

    // Registers.
    std::uint32_t reg(std::uint32_t offset) { return cpu.read32(offset); }
    std::uint8_t write(std::uint32_t offset, std::uint32_t value, std::int32_t log2Size = 2)
    {
        return cpu.write(offset, value, log2Size);
    }
    std::uint8_t read(std::uint32_t offset, std::uint64_t& value, std::int32_t log2Size)
    {
        return cpu.read(offset, value, log2Size);
    }

    // Guest memory.
    void put(std::uint64_t at, Bytes const& bytes) { std::memcpy(&memory[at], bytes.data(), bytes.size()); }
    Bytes get(std::uint64_t at, std::size_t count) const
    {
        return Bytes(memory.begin() + static_cast<std::ptrdiff_t>(at),
                     memory.begin() + static_cast<std::ptrdiff_t>(at + count));
    }
    template <class T>
    void poke(std::uint64_t at, T value)
    {
        std::memcpy(&memory[at], &value, sizeof value);
    }
    template <class T>
    T peek(std::uint64_t at) const
    {
        T value;
        std::memcpy(&value, &memory[at], sizeof value);
        return value;
    }

    /// Status 0, ACKNOWLEDGE and DRIVER, the features, FEATURES_OK (modern).
    /// The status read back.
    std::uint32_t negotiate(std::uint64_t features, bool reset = true)
    {
        if (reset)
            write(kStatus, 0);
        write(kStatus, 1);
        write(kStatus, 3);
        write(kDriverFeaturesSel, 1);
        write(kDriverFeatures, static_cast<std::uint32_t>(features >> 32));
        write(kDriverFeaturesSel, 0);
        write(kDriverFeatures, static_cast<std::uint32_t>(features));
        if (!legacy())
            write(kStatus, 0xB);
        return reg(kStatus);
    }
    void driverOk() { write(kStatus, legacy() ? 0x7 : 0xF); }

    /// Lays queue `index` out at 0x10000 * (index + 1) and gives it to the device.
    Ring& setupQueue(std::uint32_t index, std::uint16_t size)
    {
        Ring& r = rings[index];
        r = Ring();
        r.size = size;
        r.desc = 0x10000ull * (index + 1);
        r.avail = r.desc + 16ull * size;
        r.used = (r.avail + 2ull * size + 6 + 4095) & ~4095ull;
        write(kQueueSel, index);
        write(kQueueNum, size);
        if (legacy()) {
            write(kGuestPageSize, 4096);
            write(kQueueAlign, 4096);
            write(kQueuePFN, static_cast<std::uint32_t>(r.desc >> 12));
        } else {
            write(kQueueDescLow, static_cast<std::uint32_t>(r.desc));
            write(kQueueDescHigh, 0);
            write(kQueueAvailLow, static_cast<std::uint32_t>(r.avail));
            write(kQueueAvailHigh, 0);
            write(kQueueUsedLow, static_cast<std::uint32_t>(r.used));
            write(kQueueUsedHigh, 0);
            write(kQueueReady, 1);
        }
        return r;
    }

    void putDesc(std::uint64_t table, std::uint32_t i, Desc const& d)
    {
        poke<std::uint64_t>(table + 16ull * i, d.address);
        poke<std::uint32_t>(table + 16ull * i + 8, d.length);
        poke<std::uint16_t>(table + 16ull * i + 12, d.flags);
        poke<std::uint16_t>(table + 16ull * i + 14, d.next);
    }
    /// Writes the descriptors from the ring's next free slot; a descriptor
    /// with NEXT whose next is 0 is linked to the one after it. The head.
    std::uint16_t addChain(std::uint32_t index, std::vector<Desc> descs)
    {
        Ring& r = rings[index];
        auto const head = r.nextDesc;
        for (std::size_t i = 0; i < descs.size(); ++i) {
            std::uint16_t const slot = static_cast<std::uint16_t>((head + i) % r.size);
            if ((descs[i].flags & kNext) != 0 && descs[i].next == 0)
                descs[i].next = static_cast<std::uint16_t>((slot + 1) % r.size);
            putDesc(r.desc, slot, descs[i]);
        }
        r.nextDesc = static_cast<std::uint16_t>((head + descs.size()) % r.size);
        return head;
    }
    /// Puts the head into the available ring and publishes the index.
    void offer(std::uint32_t index, std::uint16_t head)
    {
        Ring& r = rings[index];
        poke<std::uint16_t>(r.avail + 4 + 2ull * (r.availIdx % r.size), head);
        ++r.availIdx;
        poke<std::uint16_t>(r.avail + 2, r.availIdx);
    }
    void notify(std::uint32_t index) { write(kQueueNotify, index); }
    /// The used elements published since the last call, as (id, length).
    std::vector<std::pair<std::uint32_t, std::uint32_t>> takeUsed(std::uint32_t index)
    {
        Ring& r = rings[index];
        std::vector<std::pair<std::uint32_t, std::uint32_t>> used;
        auto const idx = peek<std::uint16_t>(r.used + 2);
        for (; r.lastUsed != idx; ++r.lastUsed) {
            std::uint64_t const at = r.used + 4 + 8ull * (r.lastUsed % r.size);
            used.emplace_back(peek<std::uint32_t>(at), peek<std::uint32_t>(at + 4));
        }
        return used;
    }

    Messages takeMessages() { return std::exchange(messages, Messages()); }
    /// The texts of the kept messages, in order, and forgets them.
    std::vector<std::string> takeTexts()
    {
        std::vector<std::string> texts;
        for (auto const& m : takeMessages())
            texts.push_back(m.first);
        return texts;
    }

    /// The debug view's register number of `name`.
    std::uint32_t viewRegister(std::string const& name) const { return viewRegisters_.at(name); }
    bool hasViewRegister(std::string const& name) const { return viewRegisters_.count(name) != 0; }
    /// A debugger's read and write; false when the view refuses.
    bool viewRead(std::string const& name, std::uint32_t& value)
    {
        vexal::VOKAReg_t record{};
        record.regNumber = viewRegister(name);
        std::uint32_t done = 0;
        bool const ok = transport->view()->VOKARegRead(1, &record, &done, true) == vexal::VOKA_STATUS_OK;
        value = static_cast<std::uint32_t>(record.bytes[0] | record.bytes[1] << 8 | record.bytes[2] << 16 |
                                           static_cast<std::uint32_t>(record.bytes[3]) << 24);
        return ok && done == 1;
    }
    bool viewWrite(std::string const& name, std::uint32_t value)
    {
        vexal::VOKAReg_t record{};
        record.regNumber = viewRegister(name);
        for (int i = 0; i < 4; ++i)
            record.bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
        std::uint32_t done = 0;
        return transport->view()->VOKARegWrite(1, &record, &done, true) == vexal::VOKA_STATUS_OK && done == 1;
    }
    /// Every register and field of the view, in order, with its bit position.
    std::vector<std::pair<std::string, std::uint32_t>> viewMap() const { return viewMap_; }

    zg_test::ManualSchedulerContext sim;
    std::unique_ptr<virtio_v1::VirtioMMIO> transport;
    ScriptedDevice* scripted = nullptr;
    std::vector<std::uint8_t> memory = std::vector<std::uint8_t>(kMemorySize);
    std::unique_ptr<pv::BusSlave> ram;
    zg_test::TestBusMaster cpu{"board:cpu"};
    zg_test::SignalProbe intr;
    zg::ZGControlProtocol parent;
    Messages messages;
    std::map<std::uint32_t, Ring> rings;

private:
    void attach(zg::Params const& params)
    {
        parent.message.bind(&messages, [](void* self, std::string const& text, int severity) {
            static_cast<Messages*>(self)->emplace_back(text, severity);
        });
        zg::Port::connectToWithResult(&parent, &transport->getControlPort());
        ram.reset(pv::createBusSlave("board:ram", nullptr, 0, 3));
        ram->setAccess(0, kMemorySize, pv::ACCESSTYPE_READ_WRITE, pv::ACCESSMODE_MEMORY);
        ram->setAccess(kMemorySize, ~std::uint64_t{0}, pv::ACCESSTYPE_READ_WRITE, pv::ACCESSMODE_ABORT);
        ram->provideReadWriteStorage(0, kMemorySize, memory.data());
        zg::Port::connectToWithResult(transport->getPort("virtio_m"), &ram->wendra_s);
        zg::Port::connectToWithResult(&intr.port, transport->getPort("intr"));
        // Only the host bridge has a configure step.
        for (zg::ComponentBase* child : transport->getBusSlaves()) {
            if (child->getName() == "hostbridge")
                static_cast<zg::Component*>(child)->getControlPort().configure(params);
        }
        transport->getControlPort().init();
        transport->getControlPort().reset(0);
        cpu.connect(transport->getPort("wendra_s"));
        std::uint32_t count = 0;
        vexal::VOKARegInfo_t infos[128];
        transport->view()->VOKARegGetMap(0, 0, 128, &count, infos);
        for (std::uint32_t i = 0; i < count; ++i) {
            viewRegisters_.emplace(infos[i].name, infos[i].regNumber);
            viewMap_.emplace_back(infos[i].name, infos[i].lsbOffset);
        }
    }

    std::map<std::string, std::uint32_t> viewRegisters_;
    std::vector<std::pair<std::string, std::uint32_t>> viewMap_;
};

}  // namespace virtio_test

#endif
