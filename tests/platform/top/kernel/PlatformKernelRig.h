#ifndef TESTS_PLATFORM_TOP_KERNEL_PLATFORMKERNELRIG_H
#define TESTS_PLATFORM_TOP_KERNEL_PLATFORMKERNELRIG_H

// The whole platform on the real scheduler mapping, made through its factory
// as a host instantiates it, quiet (no telnet servers, its files in a
// folder of the test's), its Zentra models from libZentra.so.

#include "Framework/zg/interfaces/VOKA.h"
#include "Framework/zg/objects/ComponentBase.h"
#include "platform/top/Meridan.h"
#include "platform/visualisation/Visualisation_sdl2.h"

#include "tests/platform/host_blocks/kernel/KernelBlockRig.h"
#include "tests/support/NamedRegisters.h"
#include "tests/support/TempDir.h"

#include <cstdint>
#include <map>
#include <string>

namespace meridan_kernel_test {

using Top = Meridan_NMS::Component__Meridan;

/// The parameters with every terminal quiet and without its telnet server,
/// the enclave's OTP image and both cards' image files in `dir`.
inline zg::Params quietPlatform(zg::Params params, std::string const& dir)
{
    auto unlessSet = [&params](std::string const& name, std::string const& value) {
        if (params.find(name) == params.end())
            zg::Params::Entry(params, name).setCString(value.c_str());
    };
    for (char const* terminal :
         {"host.host_terminal_0", "host.host_terminal_1", "se.secenc_terminal", "extsys0.extsys_terminal"}) {
        unlessSet(std::string(terminal) + ".start_telnet", "false");
        unlessSet(std::string(terminal) + ".quiet", "true");
    }
    unlessSet("se.nvm.raw_image", dir + "/nvm_image.bin");
    for (char const* card : {"board.msd_mmc", "board.msd_mmc_2"})
        unlessSet(std::string(card) + ".p_mmc_file", dir + "/no-card");
    return params;
}

/// The platform elaborated as "Meridan" with `params`.
class PlatformOnKernel
{
public:
    explicit PlatformOnKernel(zg::Params const& params = zg::Params())
        : instance(harness, "Meridan", quietPlatform(params, dir.path())), top(static_cast<Top&>(instance.component()))
    {
        instance.elaborate();
        harness.run(host_blocks_kernel_test::picoseconds(host_blocks_kernel_test::kUs));
    }

    Meridan_NMS::Component__Visualisation_sdl2& dashboard()
    {
        return dynamic_cast<Meridan_NMS::Component__Visualisation_sdl2&>(*top.child(Top::kVisDashboard));
    }

    /// The debug views of the platform by dotted path ("Meridan.host.gic"),
    /// as the engine collects them.
    zg::ComponentBase::VOKAMap views()
    {
        zg::ComponentBase::VOKAMap map;
        instance.parent().populateVOKAMap(map, "");
        return map;
    }

    /// The debug interface at `path` ("Meridan.se.cpu"); null when none.
    vexal::VOKA* view(std::string const& path)
    {
        auto found = views_.find(path);
        if (found == views_.end()) {
            zg::ComponentBase::VOKAMap const map = views();
            auto const entry = map.find(path);
            vexal::VOKA* const voka = entry == map.end()
                                          ? nullptr
                                          : static_cast<vexal::VOKA*>(entry->second->ObtainInterface(
                                                vexal::VOKA::IFNAME(), vexal::VOKA::IFREVISION(), nullptr));
            found = views_.emplace(path, voka).first;
        }
        return found->second;
    }

    /// A 32-bit access through the memory space of the core at `path`, as a
    /// debugger makes it (side effects included); false when it failed.
    bool coreWrite(std::string const& core, std::uint64_t address, std::uint32_t value)
    {
        vexal::VOKA* const cpu = view(core);
        vexal::VOKAAddrComplete_t where{};
        where.location.addr = address;
        std::uint32_t done = 0;
        return cpu != nullptr && cpu->VOKAMemWrite(where, 1, 4, reinterpret_cast<std::uint8_t const*>(&value), &done,
                                                   true) == vexal::VOKA_STATUS_OK;
    }
    /// The word read, or 0xDEADDEAD when the read failed.
    std::uint32_t coreRead(std::string const& core, std::uint64_t address)
    {
        vexal::VOKA* const cpu = view(core);
        vexal::VOKAAddrComplete_t where{};
        where.location.addr = address;
        std::uint32_t value = 0;
        std::uint32_t done = 0;
        bool const ok = cpu != nullptr && cpu->VOKAMemRead(where, 1, 4, reinterpret_cast<std::uint8_t*>(&value), &done,
                                                           true) == vexal::VOKA_STATUS_OK;
        return ok ? value : 0xDEADDEADu;
    }

    /// The "Inputs" group of the Zentra model at `path`: per input port its
    /// last level ("<port>") and its call count ("<port>.count").
    std::map<std::string, std::uint64_t> inputs(std::string const& path)
    {
        vexal::VOKA* const model = view(path);
        return model == nullptr ? std::map<std::string, std::uint64_t>() : zg_test::readGroup(*model, "Inputs");
    }

    zg_test::TempDir dir{"meridan_top"};
    kernel_test::KernelHarness harness;
    host_blocks_kernel_test::Instance<Meridan_ComponentFactoryClass> instance;
    Top& top;

private:
    std::map<std::string, vexal::VOKA*> views_;
};

}  // namespace meridan_kernel_test

#endif
