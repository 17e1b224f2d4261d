#ifndef TESTS_PLATFORM_BOARD_DEVICES_CARDTESTSUPPORT_H
#define TESTS_PLATFORM_BOARD_DEVICES_CARDTESTSUPPORT_H

// What the memory card's tests share: image files of a given size, Python
// (standard library only) as the independent maker and reader of images, and
// file permissions that hold for the test process even when it runs as root.

#include "Framework/components/runtime/ComponentFactory.h"
#include "Framework/components/runtime/FennickComponent.h"
#include "Framework/zg/objects/ZGControlProtocol.h"
#include "Framework/zg/parameters/Params.h"
#include "Framework/zg/ports/ClockSignal.h"

#include "tests/support/ManualScheduler.h"
#include "tests/support/SettableClock.h"
#include "tests/support/TestSimulationContext.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <linux/capability.h>
#include <memory>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace card_test {

constexpr std::uint64_t kKiB = 1024;
constexpr std::uint64_t kMiB = 1024 * kKiB;

using Messages = std::vector<std::pair<std::string, int>>;

/// Simulated time without the kernel: a manual scheduler published as
/// "scheduler" in a context, and a 1 MHz clock (one tick per microsecond).
struct TimedWorld
{
    TimedWorld()
    {
        context.components().registerComponent("scheduler", &scheduler);
        clockPort.setClock(&clock);
    }
    ~TimedWorld() { context.components().unregisterComponent("scheduler"); }
    TimedWorld(TimedWorld const&) = delete;
    TimedWorld& operator=(TimedWorld const&) = delete;

    static constexpr zg_test::ManualScheduler::Units kTick = 1000000;

    zg_test::ManualScheduler scheduler;
    zg_test::TestSimulationContext context;
    zg_test::TestClock clock{1e6};
    zg::ClockSignal clockPort;
};

/// A component of type Component made by Factory in `world` as "top:<name>",
/// its messages kept; terminated when it goes.
template <class Component, class Factory>
class Made
{
public:
    Made(TimedWorld& world, char const* name, zg::Params const& params)
    {
        zg::ComponentFactory* const factory = Factory::create();
        block.reset(static_cast<Component*>(factory->instantiate(name, &world.context, params)));
        factory->dereference();
        parent.message.bind(&messages, [](void* self, std::string const& text, int severity) {
            static_cast<Messages*>(self)->emplace_back(text, severity);
        });
        zg::Port::connectToWithResult(&parent, &block->controlPort());
    }
    ~Made()
    {
        if (block != nullptr)
            block->controlPort().terminate();
    }
    Made(Made const&) = delete;
    Made& operator=(Made const&) = delete;

    /// configure, init and reset(0) as the simulation runs them.
    void start()
    {
        block->controlPort().configure(zg::Params());
        block->controlPort().init();
        block->controlPort().reset(0);
    }
    Messages takeMessages() { return std::exchange(messages, Messages()); }

    std::unique_ptr<Component> block;
    zg::ZGControlProtocol parent;
    Messages messages;
};

/// A file of `size` zero bytes that takes no disk space.
inline std::string sparseImage(std::string const& path, std::uint64_t size)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc);
    std::filesystem::resize_file(path, size);
    return path;
}

/// The byte at offset i of the patterned images (Python's pattern() gives
/// the same bytes).
inline std::uint8_t patternByte(std::uint64_t i)
{
    return static_cast<std::uint8_t>((i * 7 + 3) % 251);
}

/// Runs a Python program with the directory as d; it may use pattern(n), the
/// first n bytes of the patterned images.
inline void python(std::string const& dir, std::string const& program)
{
    std::ofstream(dir + "/script.py") << "import os, sys\nd = sys.argv[1]\n"
                                      << "def pattern(n):\n    period = bytes((i * 7 + 3) % 251 for i in range(251))\n"
                                      << "    return (period * (n // 251 + 1))[:n]\n"
                                      << program;
    ASSERT_EQ(0, std::system(("python3 '" + dir + "/script.py' '" + dir + "'").c_str())) << program;
}

/// The bytes of a file.
inline std::string fileBytes(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// While it lives, the process's file-permission overrides are off, so that a
/// root test process is refused writes to a read-only file as any user is.
class ObeyFilePermissions
{
public:
    ObeyFilePermissions()
    {
        if (!capabilities(SYS_capget))
            return;
        saved_ = data_[0].effective;
        data_[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        changed_ = capabilities(SYS_capset);
    }
    ~ObeyFilePermissions()
    {
        if (!changed_)
            return;
        data_[0].effective = saved_;
        capabilities(SYS_capset);
    }
    ObeyFilePermissions(ObeyFilePermissions const&) = delete;
    ObeyFilePermissions& operator=(ObeyFilePermissions const&) = delete;

private:
    bool capabilities(long call)
    {
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        header_.pid = 0;
        return syscall(call, &header_, data_) == 0;
    }

    __user_cap_header_struct header_{};
    __user_cap_data_struct data_[2]{};
    std::uint32_t saved_ = 0;
    bool changed_ = false;
};

}  // namespace card_test

#endif
