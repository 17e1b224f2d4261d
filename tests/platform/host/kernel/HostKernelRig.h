#ifndef TESTS_PLATFORM_HOST_KERNEL_HOSTKERNELRIG_H
#define TESTS_PLATFORM_HOST_KERNEL_HOSTKERNELRIG_H

// The host composition elaborated as the platform top does, its Zentra
// cluster and interrupt controller from libZentra.so: recording slaves on its
// three outgoing bus ports, bus masters for its incoming bus ports and for
// its children's bus inputs, the debug views of its models by path.

#include "Framework/zg/interfaces/VOKA.h"
#include "platform/host/Halvo_Host.h"

#include "tests/platform/external_system/support/RecordingSlave.h"
#include "tests/platform/host/HostRig.h"
#include "tests/platform/host_blocks/kernel/KernelBlockRig.h"
#include "tests/support/NamedRegisters.h"

#include <cstdint>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace host_kernel_test {

using host_blocks_kernel_test::Instance;
using Meridan_NMS::Component__Halvo_Host;
using Host = Component__Halvo_Host;

/// One access's outcome: the status byte (1 OK, 2 abort) and the data read.
struct Outcome
{
    std::uint8_t status;
    std::uint64_t value;
    bool operator==(Outcome const& other) const { return status == other.status && value == other.value; }
};

inline std::ostream& operator<<(std::ostream& out, Outcome const& outcome)
{
    return out << "{status " << int{outcome.status} << ", 0x" << std::hex << outcome.value << std::dec << "}";
}

class HostKernelRig
{
public:
    /// Elaborated unless `later`: then the test joins what it needs first
    /// and calls elaborate.
    explicit HostKernelRig(zg::Params const& params = zg::Params(), bool later = false)
        : instance(harness, "top:host", host_test::withQuietTerminals(params)),
          host(static_cast<Host&>(instance.component()))
    {
        zg::Port::connectToWithResult(instance.port("ext_wendra_m"), ext.port());
        zg::Port::connectToWithResult(instance.port("host_to_se_wendra_m"), toEnclave.port());
        zg::Port::connectToWithResult(host.getIndexedPort("host_to_extsys_wendra_m", 0), toExternalSystem.port());
        if (!later)
            elaborate();
    }

    void elaborate()
    {
        instance.elaborate();
        zg::ZGControlProtocol::VOKAMap map;
        instance.parent().populateVOKAMap(map, "");
        for (auto const& entry : map)
            views[entry.first] = static_cast<vexal::VOKA*>(
                entry.second->ObtainInterface(vexal::VOKA::IFNAME(), vexal::VOKA::IFREVISION(), nullptr));
    }

    /// The debug view at `path` ("host.cluster0.cpu0"); null when none.
    vexal::VOKA* view(std::string const& path)
    {
        auto const found = views.find(path);
        return found == views.end() ? nullptr : found->second;
    }

    /// An "Inputs" register of the model at `path`; all ones when missing.
    std::uint64_t input(std::string const& path, std::string const& name)
    {
        vexal::VOKA* const model = view(path);
        if (model == nullptr)
            return ~std::uint64_t{0};
        return zg_test::readRegister(*model, "Inputs", name.c_str()).value_or(~std::uint64_t{0});
    }

    /// `bytes` (1, 2, 4 or 8) at `address` through cluster0.cpu0's memory
    /// space; status 1 when the debugger's read succeeded, else 2.
    Outcome coreRead(std::uint64_t address, std::uint32_t bytes = 4)
    {
        std::uint64_t value = 0;
        vexal::VOKA* const cpu = view("host.cluster0.cpu0");
        vexal::VOKAAddrComplete_t where{};
        where.location.addr = address;
        std::uint32_t done = 0;
        bool const ok = cpu != nullptr && cpu->VOKAMemRead(where, 1, bytes, reinterpret_cast<std::uint8_t*>(&value),
                                                           &done, true) == vexal::VOKA_STATUS_OK;
        return {static_cast<std::uint8_t>(ok ? 1 : 2), value};
    }
    bool coreWrite(std::uint64_t address, std::uint64_t value, std::uint32_t bytes = 4)
    {
        vexal::VOKA* const cpu = view("host.cluster0.cpu0");
        vexal::VOKAAddrComplete_t where{};
        where.location.addr = address;
        std::uint32_t done = 0;
        return cpu != nullptr && cpu->VOKAMemWrite(where, 1, bytes, reinterpret_cast<std::uint8_t const*>(&value),
                                                   &done, true) == vexal::VOKA_STATUS_OK;
    }

    /// A read of 2^log2 bytes by a test master joined to `input` (debug
    /// accesses: what a debugger sees, without side effects).
    Outcome masterRead(zg::Port* input, std::uint64_t address, int log2 = 2)
    {
        std::uint64_t value = 0;
        std::uint8_t status = 0;
        masters.on(input).read(address, log2, &value, true, &status);
        return {status, value};
    }

    /// A debug write of 2^log2 bytes by a test master joined to `input`;
    /// the status byte.
    std::uint8_t masterWrite(zg::Port* input, std::uint64_t address, std::uint64_t value, int log2 = 2)
    {
        std::uint8_t status = 0;
        masters.on(input).write(address, log2, &value, true, &status);
        return status;
    }

    zg::Port* childPort(std::size_t child, char const* name, std::uint32_t index = kPlain)
    {
        zg::ComponentBase* const owner = host.child(child);
        return index == kPlain ? owner->getPort(name) : owner->getIndexedPort(name, index);
    }
    static constexpr std::uint32_t kPlain = 0xFFFFFFFFu;

    kernel_test::KernelHarness harness;
    extsys_test::RecordingSlave ext;
    extsys_test::RecordingSlave toEnclave;
    extsys_test::RecordingSlave toExternalSystem;
    Instance<Meridan_NMS::Halvo_Host_ComponentFactoryClass> instance;
    Host& host;
    std::map<std::string, vexal::VOKA*> views;
    // Destroyed before the host whose ports they joined.
    host_blocks_kernel_test::Masters masters;
};

}  // namespace host_kernel_test

#endif
