#ifndef TESTS_PLATFORM_SOC_SOCRIG_H
#define TESTS_PLATFORM_SOC_SOCRIG_H

// A SoC block as its composition holds it (the host blocks' rig), with a bus
// master on "wendra_s", a reset driver for a named reset input, and one
// table form for register accesses by bus and by debugger.

#include "tests/platform/host_blocks/HostBlockRig.h"

#include <cstddef>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace soc_test {

using host_blocks_test::Messages;

/// One access: 'W' and 'R' a bus write and read of 1 << log2 bytes at
/// `offset`, 'V' and 'v' a debugger's register write and read of the
/// register at `offset`. A read that gives OK must give `value`.
struct Access
{
    char op;
    std::uint32_t offset;
    std::uint64_t value;
    int log2 = 2;
    std::uint8_t status = 1;
};

inline Access W(std::uint32_t offset, std::uint64_t value, int log2 = 2)
{
    return Access{'W', offset, value, log2, 1};
}
inline Access R(std::uint32_t offset, std::uint64_t value, int log2 = 2)
{
    return Access{'R', offset, value, log2, 1};
}
inline Access V(std::uint32_t offset, std::uint64_t value)
{
    return Access{'V', offset, value, 2, 1};
}
inline Access v(std::uint32_t offset, std::uint64_t value)
{
    return Access{'v', offset, value, 2, 1};
}
inline Access Abort(char op, std::uint32_t offset, int log2)
{
    return Access{op, offset, 0, log2, 2};
}

template <class Component, class Factory>
class SocBlockRig : public host_blocks_test::HostBlockRig<Component, Factory>
{
public:
    using Base = host_blocks_test::HostBlockRig<Component, Factory>;

    /// Built as "top:<name>", its reset input driven through `resetInput`;
    /// `started` runs configure, init and reset and drops their messages.
    SocBlockRig(zg::Params const& params, char const* name, char const* resetInput, bool started = true)
        : Base(params, name)
    {
        Base::connectMaster();
        zg::Port::connectToWithResult(&resetDriver, Base::block->getPort(resetInput));
        if (started) {
            Base::start();
            Base::takeMessages();
        }
    }

    void drive(zg::Signal::State state) { resetDriver.setValue(state); }

    /// Runs the accesses in order, each as its row says.
    void run(std::vector<Access> const& accesses)
    {
        for (std::size_t i = 0; i < accesses.size(); ++i) {
            Access const& access = accesses[i];
            SCOPED_TRACE(testing::Message()
                         << "access " << i << " " << access.op << " 0x" << std::hex << access.offset);
            std::uint64_t value = 0;
            switch (access.op) {
            case 'W':
                EXPECT_EQ(Base::write(access.offset, access.value, access.log2), access.status);
                break;
            case 'R':
                EXPECT_EQ(Base::read(access.offset, value, access.log2), access.status);
                if (access.status == 1) {
                    EXPECT_EQ(value, access.value);
                }
                break;
            case 'V':
                EXPECT_EQ(Base::viewWrite(access.offset, static_cast<std::uint32_t>(access.value)), 0);
                break;
            case 'v':
                EXPECT_EQ(Base::viewRead(access.offset), access.value);
                break;
            default:
                ADD_FAILURE() << "unknown access";
            }
        }
    }

    Meridan_NMS::Signal_63 resetDriver;
};

}  // namespace soc_test

#endif
