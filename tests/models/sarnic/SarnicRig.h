#ifndef TESTS_MODELS_SARNIC_SARNICRIG_H
#define TESTS_MODELS_SARNIC_SARNICRIG_H

// A crypto accelerator as the secure enclave holds it: bus masters on both
// slave ports, a recording device behind the DMA and NVM master ports, and a
// core whose bus hooks stand in for the model's filter and OTP window (the
// rules are given below), so that the component's own paths can be watched.

#include "Framework/pv/masters/TransactionGenerator.h"
#include "Framework/pv/masters/TransactionGeneratorFactory.h"
#include "Framework/pv/memory/BusSlave.h"
#include "Framework/pv/memory/BusSlaveFactory.h"
#include "Framework/zg/parameters/Params.h"
#include "Framework/zg/ports/Device.h"
#include "models/sarnic/Sarnic.h"
#include "models/sarnic/core/SarnicCore.h"

#include "tests/support/TestBusMaster.h"
#include "tests/support/TestSimulationContext.h"
#include "tests/support/TraceEventRecorder.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace sarnic_test {

/// Offsets of the registers the tests use.
namespace reg {
constexpr std::uint64_t rngImr = 0x100;
constexpr std::uint64_t trngDebugControl = 0x138;
constexpr std::uint64_t aesBusy = 0x470;
constexpr std::uint64_t aesControl = 0x4C0;
constexpr std::uint64_t contextId = 0x930;
constexpr std::uint64_t apbFiltering = 0x1E38;
constexpr std::uint64_t otpWindow = 0x2000;
}  // namespace reg

/// The core the tests build on. Bus hooks: a non-debug access that is not
/// secure is refused while bit 0 of AO_AO_APB_FILTERING is set; reads of the
/// OTP window (0x2000 on) fill the buffer with 0x0A0B0C0D. Every hook call
/// and reset is counted; the read of CC_CTL_CONTEXT_ID is replaced: it counts
/// its calls and, while markContextIdReads is set, sets bits 31:16 of what
/// the base read gives to 0xC0DE.
class TestCore : public SarnicCore
{
public:
    struct HookCall
    {
        std::uint64_t address;
        std::uint32_t size;
        bool secure;
        bool privileged;
        bool debug;
    };

    bool onBusRead(std::uint64_t address, std::uint8_t* data, std::uint32_t size, bool secure, bool privileged,
                   bool debug) override
    {
        busReads.push_back({address, size, secure, privileged, debug});
        if (address >= reg::otpWindow) {
            std::uint32_t const word = 0x0A0B0C0D;
            std::memcpy(data, &word, sizeof word);
        }
        return admits(secure, debug);
    }
    bool onBusWrite(std::uint64_t address, std::uint8_t const*, std::uint32_t size, bool secure, bool privileged,
                    bool debug) override
    {
        busWrites.push_back({address, size, secure, privileged, debug});
        return admits(secure, debug);
    }
    bool onCodeRead(std::uint64_t address, std::uint8_t* data, std::uint32_t size, bool secure, bool privileged,
                    bool debug) override
    {
        codeReads.push_back({address, size, secure, privileged, debug});
        std::memset(data, 0x5A, size);
        return address < 0x100;
    }
    void onSystemReset(bool asserted) override { systemResets.push_back(asserted); }
    void onPowerOnReset(bool asserted) override { powerOnResets.push_back(asserted); }
    void resetCore(int level) override
    {
        resetLevels.push_back(level);
        SarnicCore::resetCore(level);
    }
    std::uint32_t get_CONTEXT_ID() override
    {
        ++contextIdReads;
        return (markContextIdReads ? 0xC0DE0000u : 0u) | SarnicCore::get_CONTEXT_ID();
    }

    /// Both filter flags on every register, as the model's reset sets them.
    void restrictAll()
    {
        for (IndexEntry const& entry : offsetIndex()) {
            entry.reg->setSecureOnly(true);
            entry.reg->setPrivilegedOnly(true);
        }
    }

    std::vector<HookCall> busReads;
    std::vector<HookCall> busWrites;
    std::vector<HookCall> codeReads;
    std::vector<bool> systemResets;
    std::vector<bool> powerOnResets;
    std::vector<int> resetLevels;
    int contextIdReads = 0;
    bool markContextIdReads = false;

private:
    bool admits(bool secure, bool debug) const { return debug || secure || (AO_AO_APB_FILTERING.getValue() & 1) == 0; }
};

/// A device behind a master port: records each access (address, bytes,
/// read) and answers reads from `memory` at the address's offset in it
/// (modulo its size). `failAt` makes the access at that address abort.
struct RecordingDevice
{
    struct Access
    {
        std::uint64_t address;
        std::uint32_t bytes;
        bool read;
        bool operator==(Access const& other) const
        {
            return address == other.address && bytes == other.bytes && read == other.read;
        }
    };

    RecordingDevice() : slave(pv::createBusSlave("top:mem", nullptr, 0, 3))
    {
        zg::Port::connectToWithResult(&slave->device, &device);
        device.read.bind(this, [](void* self, pv::ReadTransaction tx) {
            return static_cast<RecordingDevice*>(self)->access(tx.address, tx.widthLog2, tx.data, true);
        });
        device.write.bind(this, [](void* self, pv::WriteTransaction tx) {
            return static_cast<RecordingDevice*>(self)->access(tx.address, tx.widthLog2,
                                                               const_cast<std::uint8_t*>(tx.data), false);
        });
    }

    pv::Tx_Result access(std::uint64_t address, std::uint32_t widthLog2, std::uint8_t* data, bool read)
    {
        std::uint32_t const bytes = 1u << widthLog2;
        accesses.push_back({address, bytes, read});
        if (address == failAt)
            return pv::Tx_Result(2);
        for (std::uint32_t i = 0; i < bytes; ++i) {
            std::uint8_t& cell = memory[(address + i) % memory.size()];
            if (read)
                data[i] = cell;
            else
                cell = data[i];
        }
        return pv::Tx_Result(1);
    }

    std::unique_ptr<pv::BusSlave> slave;
    pv::Device device;
    std::vector<Access> accesses;
    std::vector<std::uint8_t> memory = std::vector<std::uint8_t>(64);
    std::uint64_t failAt = ~std::uint64_t{0};
};

using Master = zg_test::TestBusMaster;

class SarnicRig
{
public:
    explicit SarnicRig(zg::Params const& params = zg::Params(), bool initialise = true)
    {
        auto owned = std::make_unique<TestCore>();
        core = owned.get();
        unit = std::make_unique<ns_Sarnic::Sarnic>("top:cc", &context, params, std::move(owned));
        bus.connect(unit->getPort("wendra_s"));
        bus.attributes(true, true);
        code.connect(unit->getPort("wendra_code"));
        zg::Port::connectToWithResult(unit->getPort("wendra_m"), &dma.slave->wendra_s);
        zg::Port::connectToWithResult(unit->getPort("wendra_nvm"), &nvm.slave->wendra_s);
        if (initialise)
            init();
    }
    ~SarnicRig()
    {
        trace.reset();
        bus.release();
        code.release();
        unit.reset();
    }
    SarnicRig(SarnicRig const&) = delete;
    SarnicRig& operator=(SarnicRig const&) = delete;

    /// The control port's init; then every listed source is recorded.
    void init()
    {
        unit->getControlPort().init();
        trace = std::make_unique<zg_test::TraceEventRecorder>(unit->view().getComponentTrace());
        trace->attachAll();
    }

    zg_test::TestSimulationContext context;
    TestCore* core = nullptr;
    std::unique_ptr<ns_Sarnic::Sarnic> unit;
    Master bus{"top:cpu"};
    Master code{"top:fetch"};
    RecordingDevice dma;
    RecordingDevice nvm;
    std::unique_ptr<zg_test::TraceEventRecorder> trace;
};

}  // namespace sarnic_test

#endif
