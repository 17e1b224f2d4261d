// The crypto accelerator's model through its ports: a power-on reset on
// "po_reset_n" reads the lifecycle state from the OTP device on "wendra_nvm"
// and drives "lcs" and "dcu_en"; the OTP window's size; the access filter
// after a reset; a bypass transfer from RAM to RAM on "wendra_m".

#include "Framework/components/VOKAInterface.h"
#include "Framework/pv/memory/AccessModes.h"

#include "SarnicRig.h"
#include "tests/support/SignalProbe.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace test_sarnic_model_on_bus_detail {

using namespace sarnic_test;

/// The component around the model's own core, with RAM on its DMA master,
/// an 8 KiB OTP on its NVM master, and probes on its outputs.
class ModelRig
{
public:
    explicit ModelRig(std::string const& cmMask = "0xFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF",
                      std::string const& widthDef = "6")
        : ram(pv::createBusSlave("top:ram", nullptr, 0x10000, 3))
    {
        zg::Params const params{
            {"DEFAULT_DCU_VAL_LCS_CM", "0xFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF"},
            {"DEFAULT_DCU_VAL_LCS_SECURE", "0x0"},
            {"DCU_PERMANENT_DISABLE_MASK_VAL_LCS_CM", cmMask},
            {"DCU_PERMANENT_DISABLE_MASK_VAL_LCS_SECURE", "0xFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF"},
            {"ICV_DCU_RESTRICTION_MASK", "0x0000000000000000ffffffffffffffff"},
            {"OTP_ADDR_WIDTH_DEF", widthDef},
        };
        unit = std::make_unique<ns_Sarnic::Sarnic>("top:cc", &context, params);
        ram->setAccess(0, ~std::uint64_t{0}, pv::ACCESSTYPE_READ_WRITE, pv::ACCESSMODE_MEMORY);
        ram->provideReadWriteStorage(0, ramBytes.size(), ramBytes.data());
        otp.memory.assign(0x2000, 0);
        zg::Port::connectToWithResult(unit->getPort("wendra_m"), &ram->wendra_s);
        zg::Port::connectToWithResult(unit->getPort("wendra_nvm"), &otp.slave->wendra_s);
        bus.connect(unit->getPort("wendra_s"));
        bus.attributes(true, true);
        lcs.setValue.bind(&lcsValue,
                          [](void* self, std::uint32_t value) { *static_cast<std::uint32_t*>(self) = value; });
        zg::Port::connectToWithResult(&lcs, unit->getPort("lcs"));
        for (std::uint32_t i = 0; i < ns_Sarnic::Sarnic::kDcuEnCount; ++i)
            zg::Port::connectToWithResult(&dcu[i].port, unit->getPort("dcu_en[" + std::to_string(i) + "]"));
        zg::Port::connectToWithResult(&powerOn, unit->getPort("po_reset_n"));
        unit->getControlPort().init();
    }
    ~ModelRig()
    {
        bus.release();
        unit.reset();
    }
    ModelRig(ModelRig const&) = delete;
    ModelRig& operator=(ModelRig const&) = delete;

    void setOtpWord(std::uint32_t offset, std::uint32_t value) { std::memcpy(&otp.memory[offset], &value, 4); }
    int dcuDrives() const
    {
        int drives = 0;
        for (zg_test::SignalProbe const& probe : dcu)
            drives += probe.drives;
        return drives;
    }

    zg_test::TestSimulationContext context;
    std::vector<std::uint8_t> ramBytes = std::vector<std::uint8_t>(0x10000);
    std::unique_ptr<pv::BusSlave> ram;
    RecordingDevice otp;
    std::unique_ptr<ns_Sarnic::Sarnic> unit;
    Master bus{"top:cpu"};
    zg::ValuePort lcs;
    std::uint32_t lcsValue = 0xFF;
    zg_test::SignalProbe dcu[ns_Sarnic::Sarnic::kDcuEnCount];
    zg::Signal powerOn;
};

TEST(SarnicModelOnBus, PowerOnReadsTheLifecycleAndDrivesTheDebugOutputs)
{
    struct Case
    {
        char const* name;
        std::uint32_t w40;
        std::uint32_t w84;
        char const* cmMask;
        std::uint32_t lcs;
        int drives;
        bool asserted;
    };
    Case const cases[] = {
        {"CM", 0, 0, "0xFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF", 0, 128, true},
        {"CM under a mask of 0", 0, 0, "0x0", 0, 0, false},
        {"Secure", 0xFFFFFFFF, 0x1, "0x0", 5, 0, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        ModelRig rig(c.cmMask);
        rig.setOtpWord(0x40, c.w40);
        rig.setOtpWord(0x84, c.w84);
        rig.powerOn.setValue(zg::Signal::Set);
        EXPECT_EQ(c.lcs, rig.lcsValue);
        EXPECT_EQ(c.drives, rig.dcuDrives());
        EXPECT_EQ(c.asserted, rig.dcu[127].asserted());
        std::uint32_t value = 0;
        EXPECT_EQ(1, rig.bus.read(0x1F14, value));
        EXPECT_EQ(c.lcs, value & 7);
    }
}

TEST(SarnicModelOnBus, OtpWindowSizeFollowsTheAddressWidth)
{
    struct Case
    {
        char const* widthDef;
        std::uint32_t expected;
        bool otpRead;
    };
    Case const cases[] = {{"6", 0x5A5A5A5A, false}, {"11", 0x01000100, true}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.widthDef);
        ModelRig rig("0x0", c.widthDef);
        rig.setOtpWord(0x100, 0x01000100);
        rig.powerOn.setValue(zg::Signal::Set);
        rig.otp.accesses.clear();
        std::uint32_t value = 0x5A5A5A5A;
        EXPECT_EQ(1, rig.bus.read(0x2100, value));
        EXPECT_EQ(c.expected, value);
        EXPECT_EQ(c.otpRead, !rig.otp.accesses.empty());
        value = 0;
        EXPECT_EQ(1, rig.bus.read(0x1F2C, value));
        EXPECT_EQ(std::stoul(c.widthDef), value);
    }
}

TEST(SarnicModelOnBus, AfterAResetEveryRegisterRefusesWhatIsNotSecure)
{
    ModelRig rig;
    // Before any reset the filter flags are open: a non-secure write answers
    // OK and the hook's refusal leaves the register as it was.
    rig.bus.attributes(false, true);
    EXPECT_EQ(1, rig.bus.write(0x930, 0x12));
    rig.bus.attributes(true, true);
    std::uint32_t value = 0;
    EXPECT_EQ(1, rig.bus.read(0x930, value));
    EXPECT_EQ(0u, value);

    rig.powerOn.setValue(zg::Signal::Set);
    rig.bus.attributes(false, true);
    EXPECT_EQ(2, rig.bus.read(0x930, value));
    value = 0;
    EXPECT_EQ(0u, tq::VOKAInterface::invokeRegisterReadHook(&rig.unit->view(), 0x1E38, &value, sizeof value, true));
    EXPECT_EQ(0x55u, value);
    // The filter register opens the hook, yet the flags set by the reset
    // still refuse.
    rig.bus.attributes(true, true);
    EXPECT_EQ(1, rig.bus.write(0x1E38, 0));
    rig.bus.attributes(false, true);
    value = 0x77;
    rig.bus.read(0x930, value);
    EXPECT_EQ(0x77u, value);
}

TEST(SarnicModelOnBus, BypassMovesRamToRam)
{
    ModelRig rig;
    rig.powerOn.setValue(zg::Signal::Set);
    std::uint8_t pattern[300];
    for (std::size_t i = 0; i < sizeof pattern; ++i)
        pattern[i] = static_cast<std::uint8_t>(i * 13 + 5);
    std::uint8_t* const ram = rig.ramBytes.data();
    std::memcpy(ram + 0x1003, pattern, sizeof pattern);
    EXPECT_EQ(1, rig.bus.write(0xD28, 0x8001));
    EXPECT_EQ(1, rig.bus.write(0xD2C, sizeof pattern));
    EXPECT_EQ(1, rig.bus.write(0xC28, 0x1003));
    EXPECT_EQ(1, rig.bus.write(0xC2C, sizeof pattern));
    EXPECT_EQ(0, std::memcmp(pattern, ram + 0x8001, sizeof pattern));
    std::uint32_t value = 0;
    EXPECT_EQ(1, rig.bus.read(0xA00, value));
    EXPECT_EQ(0x8C0u, value);
}

}  // namespace test_sarnic_model_on_bus_detail
