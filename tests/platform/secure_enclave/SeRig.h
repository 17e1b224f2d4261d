#ifndef TESTS_PLATFORM_SECURE_ENCLAVE_SERIG_H
#define TESTS_PLATFORM_SECURE_ENCLAVE_SERIG_H

// The secure enclave as the platform top holds it, without a kernel: built
// through its factory as "top:se" on a test scheduler, its terminal quiet and
// without a telnet server, its OTP image in a temporary folder, its messages
// recorded; recording slaves on its three outgoing bus ports, test masters on
// its two incoming ones and on "crypto_decoder" (beside the crypto
// accelerator's DMA), and the debug views of its children as each child
// itself publishes them (no enclave filter between).

#include "Framework/pv/masters/TransactionGenerator.h"
#include "Framework/pv/masters/TransactionGeneratorFactory.h"
#include "Framework/zg/interfaces/VOKA.h"
#include "Framework/zg/support/GlobalData.h"
#include "platform/secure_enclave/Halvo_SE.h"

#include "tests/platform/external_system/support/RecordingSlave.h"
#include "tests/platform/host_blocks/HostBlockRig.h"
#include "tests/support/ChildViews.h"
#include "tests/support/ManualScheduler.h"
#include "tests/support/NamedRegisters.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace se_test {

using Meridan_NMS::Component__Halvo_SE;
using Meridan_NMS::Halvo_SE_ComponentFactoryClass;
using SE = Component__Halvo_SE;

/// What child `name` was made with, from the process's parameter log: the
/// text of `key`, none when absent.
inline std::optional<std::string> given(std::string const& name, std::string const& key)
{
    zg::ParameterLog const& log = zg::GlobalData::parameterLog();
    auto const child = log.find("se:" + name);
    if (child == log.end())
        return std::nullopt;
    auto const value = child->second.find(key);
    if (value == child->second.end())
        return std::nullopt;
    return value->second;
}

/// Clears the process's parameter log and turns logging on while it lives.
struct ClearedParameterLog
{
    ClearedParameterLog() { zg::GlobalData::parameterLog().clear(); }
    zg_test::ScopedEnv logging{"TOVARO_LOGPARAMS", "1"};
};

/// The parameters with the terminal quiet, without a telnet server, and the
/// OTP image in `folder`.
inline zg::Params enclaveParams(zg::Params params, zg_test::TempDir const& folder)
{
    zg::Params::Entry(params, "secenc_terminal.start_telnet").setCString("false");
    zg::Params::Entry(params, "secenc_terminal.quiet").setCString("true");
    if (params.find("nvm.raw_image") == params.end())
        zg::Params::Entry(params, "nvm.raw_image").setCString(folder.file("nvm_image.bin").c_str());
    return params;
}

/// A bus master of the test on one of the enclave's bus inputs.
class TestMaster
{
public:
    TestMaster(char const* name, zg::Port* target) : master_(std::make_unique<pv::BusMasterImpl>(name, nullptr))
    {
        zg::Port::connectToWithResult(&master_->wendra_m, target);
        generator_ = master_->control.createTransactionGenerator();
    }
    /// A read of 1 << log2Size bytes: the status byte (1 OK, 2 abort).
    std::uint8_t read(std::uint64_t address, std::uint64_t& value, std::int32_t log2Size = 0)
    {
        std::uint8_t status = 0;
        value = 0;
        generator_->read(address, log2Size, &value, false, &status);
        return status;
    }
    std::uint8_t write(std::uint64_t address, std::uint64_t value, std::int32_t log2Size = 2)
    {
        std::uint8_t status = 0;
        generator_->write(address, log2Size, &value, false, &status);
        return status;
    }

private:
    std::unique_ptr<pv::BusMasterImpl> master_;
    pv::TransactionGenerator* generator_ = nullptr;
};

class SeRig : private ClearedParameterLog
{
public:
    explicit SeRig(zg::Params const& params = zg::Params())
        : rig(enclaveParams(params, folder), "top:se", &scheduler), se(*rig.block),
          core("top:core", se.child(SE::kAhbDecoder)->getPort("wendra_s")),
          crypto("top:crypto", se.child(SE::kCryptoDecoder)->getPort("wendra_s")),
          fromHost("top:host", se.getPort("host_to_se_wendra_s")),
          fromExtsys("top:extsys", se.getPort("extsys_to_se_wendra_s"))
    {
        zg::Port::connectToWithResult(se.getPort("se_to_host_access_wendra_m"), toHostAccess.port());
        zg::Port::connectToWithResult(se.getPort("se_to_host_wendra_m"), toHost.port());
        zg::Port::connectToWithResult(se.getPort("se_to_extsys_wendra_m"), toExtsys.port());
        for (char const* line :
             {"soc_reset_out", "host_cpuwait", "host_reset_req", "se_mhu_reset", "sec2ap_mhu0_intr_rec_m",
              "sec2ap_mhu1_intr_rec_m", "se_to_extsys0_mhu0_intr_rec_m", "se_to_extsys0_mhu1_intr_rec_m"})
            outside.signal(se.getPort(line), line);
    }

    /// configure, init and reset(0), then the children's own views.
    void start()
    {
        rig.start();
        cpu = childView(SE::kCpu);
    }

    /// The debug view child `index` publishes for itself; null when none.
    vexal::VOKA* childView(std::size_t index) { return zg_test::ownChildView(se, index); }

    /// A parameter's value as `view` lists it; none when it lists no such
    /// name.
    static std::optional<std::string> parameter(vexal::VOKA* view, std::string const& name)
    {
        return zg_test::listedParameter(view, name);
    }

    /// An "Inputs" register of the core ("intisr[3]", "stcalib.count"...);
    /// all ones when missing.
    std::uint64_t input(std::string const& name)
    {
        if (cpu == nullptr)
            return ~std::uint64_t{0};
        return zg_test::readRegister(*cpu, "Inputs", name.c_str()).value_or(~std::uint64_t{0});
    }

    /// Bytes through the core's bus master (its debug memory): the status of
    /// the access.
    vexal::VOKAReturn_t coreRead(std::uint64_t address, std::uint64_t& value, std::uint32_t bytes = 1)
    {
        value = 0;
        vexal::VOKAAddrComplete_t where{};
        where.location.addr = address;
        std::uint32_t done = 0;
        auto* data = reinterpret_cast<std::uint8_t*>(&value);
        return cpu == nullptr ? vexal::VOKA_STATUS_GeneralError : cpu->VOKAMemRead(where, 1, bytes, data, &done, true);
    }
    vexal::VOKAReturn_t coreWrite(std::uint64_t address, std::uint32_t value)
    {
        vexal::VOKAAddrComplete_t where{};
        where.location.addr = address;
        std::uint32_t done = 0;
        std::uint8_t bytes[4] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                                 static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
        return cpu == nullptr ? vexal::VOKA_STATUS_GeneralError : cpu->VOKAMemWrite(where, 1, 4, bytes, &done, true);
    }

    /// Drives an input port of the enclave (or of a child) once through a
    /// transient driver.
    static void drive(zg::Port* port, zg::Signal::State state)
    {
        Meridan_NMS::Signal_63 driver;
        zg::Port::connectToWithResult(&driver, port);
        driver.setValue(state);
        driver.disconnectFrom(port);
    }

    zg_test::TempDir folder{"se"};
    zg_test::ManualScheduler scheduler;
    host_blocks_test::HostBlockRig<Component__Halvo_SE, Halvo_SE_ComponentFactoryClass> rig;
    Component__Halvo_SE& se;
    extsys_test::RecordingSlave toHostAccess;
    extsys_test::RecordingSlave toHost;
    extsys_test::RecordingSlave toExtsys;
    /// The outgoing lines, as the platform top joins them.
    host_blocks_test::OutputRecorder outside;
    /// Beside the core on "ahbdecoder": bus accesses with their side
    /// effects (the core's debug memory makes debug ones).
    TestMaster core;
    TestMaster crypto;
    TestMaster fromHost;
    TestMaster fromExtsys;
    vexal::VOKA* cpu = nullptr;
};

}  // namespace se_test

#endif
