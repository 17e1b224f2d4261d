// Register traffic and line changes into the enclave's chassis and system
// control registers and its interrupt collator, the chassis block's masked
// lines feeding the collator as in the enclave. Each step is an op byte:
// bits 1:0 pick the chassis window (0), the system window (1), a chassis
// interrupt line (2) or a reset input (3); bit 2 writes (windows) or asserts
// (lines and inputs). A window step carries a 16-bit little-endian offset
// and, for a write, four data bytes, with the width as log2 of bytes in
// bits 4:3; a line step carries the line number (a byte, taken modulo 128);
// an input step picks reset_in, soc_watchdog_reset, secenc_reset or
// secenc_watchdog_reset by bits 4:3.

#include "Framework/pv/masters/TransactionGenerator.h"
#include "Framework/pv/masters/TransactionGeneratorFactory.h"
#include "Framework/zg/objects/ZGControlProtocol.h"
#include "Framework/zg/parameters/Params.h"
#include "platform/secure_enclave/Halvo_SE_Chassis_CtrlRegs.h"
#include "platform/secure_enclave/Halvo_SE_Interrupt_Collator.h"
#include "platform/secure_enclave/Halvo_SE_System_CtrlRegs.h"

#include "tests/support/TestSimulationContext.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace {

template <class Component, class Factory>
std::unique_ptr<Component> make(zg_test::TestSimulationContext& context, char const* name,
                                zg::ZGControlProtocol& parent)
{
    zg::ComponentFactory* const factory = Factory::create();
    std::unique_ptr<Component> component(
        static_cast<Component*>(factory->instantiate(name, &context, zg::Params{{"diagnostics", "1"}})));
    factory->dereference();
    zg::Port::connectToWithResult(&parent, &component->controlPort());
    component->controlPort().configure(zg::Params());
    component->controlPort().init();
    component->controlPort().reset(0);
    return component;
}

void drive(zg::Port* input, zg::Signal::State state)
{
    zg::Signal driver;
    zg::Port::connectToWithResult(&driver, input);
    driver.setValue(state);
    driver.disconnectFrom(input);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    using namespace Meridan_NMS;
    zg_test::TestSimulationContext context;
    zg::ZGControlProtocol parent;
    parent.message.bind(nullptr, [](void*, std::string const&, int) {});
    auto collator = make<Component__Halvo_SE_Interrupt_Collator, Halvo_SE_Interrupt_Collator_ComponentFactoryClass>(
        context, "fuzz:collator", parent);
    zg::ZGControlProtocol chassisParent;
    chassisParent.message.bind(nullptr, [](void*, std::string const&, int) {});
    zg::ZGControlProtocol systemParent;
    systemParent.message.bind(nullptr, [](void*, std::string const&, int) {});
    auto chassis = make<Component__Halvo_SE_Chassis_CtrlRegs, Halvo_SE_Chassis_CtrlRegs_ComponentFactoryClass>(
        context, "fuzz:chassis", chassisParent);
    auto system = make<Component__Halvo_SE_System_CtrlRegs, Halvo_SE_System_CtrlRegs_ComponentFactoryClass>(
        context, "fuzz:system", systemParent);
    for (int i = 0; i < Component__Halvo_SE_Chassis_CtrlRegs::kInterruptLines; ++i)
        zg::Port::connectToWithResult(&chassis->secenc_chs_intisr_out[i], &collator->input[i]);

    pv::BusMasterImpl chassisMaster("fuzz:m0", nullptr);
    pv::BusMasterImpl systemMaster("fuzz:m1", nullptr);
    zg::Port::connectToWithResult(&chassisMaster.wendra_m, chassis->getPort("wendra_s"));
    zg::Port::connectToWithResult(&systemMaster.wendra_m, system->getPort("wendra_s"));
    pv::TransactionGenerator* const generators[2] = {chassisMaster.control.createTransactionGenerator(),
                                                     systemMaster.control.createTransactionGenerator()};
    char const* const inputs[4] = {"reset_in", "soc_watchdog_reset", "secenc_reset", "secenc_watchdog_reset"};

    // Every component is terminated (which deletes its debug view) however
    // the steps end.
    auto const steps = [&] {
        std::size_t at = 0;
        while (at < size) {
            std::uint8_t const op = data[at++];
            bool const set = (op & 4) != 0;
            zg::Signal::State const state = set ? zg::Signal::Set : zg::Signal::Clear;
            switch (op & 3) {
            case 0:
            case 1: {
                if (at + 2 > size)
                    return;
                std::uint64_t const offset = data[at] | static_cast<std::uint64_t>(data[at + 1] & 0x0F) << 8;
                at += 2;
                std::int32_t const log2 = (op >> 3) & 3;
                std::uint64_t value = 0;
                std::uint8_t status = 0;
                if (set) {
                    if (at + 4 > size)
                        return;
                    value = data[at] | data[at + 1] << 8 | data[at + 2] << 16 |
                            static_cast<std::uint64_t>(data[at + 3]) << 24;
                    at += 4;
                    generators[op & 1]->write(offset, log2, &value, false, &status);
                } else {
                    generators[op & 1]->read(offset, log2, &value, false, &status);
                }
                break;
            }
            case 2:
                if (at >= size)
                    return;
                chassis->onInterrupt(data[at++] % 128, state);
                break;
            default: {
                unsigned const which = (op >> 3) & 3;
                drive(
                    (which < 2 ? static_cast<zg::ComponentBase*>(chassis.get()) : system.get())->getPort(inputs[which]),
                    state);
                break;
            }
            }
        }
    };
    steps();
    chassis->controlPort().terminate();
    system->controlPort().terminate();
    collator->controlPort().terminate();
    return 0;
}
