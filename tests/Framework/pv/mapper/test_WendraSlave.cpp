// The bus-slave wrapper port: the inner slave it builds and names, and the
// accesses through the port that reach the owner's interface with the
// wrapper's index.

#include "Framework/pv/mapper/RemapRequest.h"
#include "Framework/pv/mapper/WendraSlave.h"
#include "Framework/pv/memory/BusSlave.h"
#include "Framework/pv/memory/SlaveConfig.h"
#include "Framework/zg/objects/Component.h"
#include "Framework/zg/objects/Port.h"

#include "tests/Framework/pv/memory/SlaveRequests.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace test_wendra_slave_detail {

/// Records every call with its index; reads answer 0xC0DE0000 | index.
class RecordingDevice : public pv::wendraslave_t::device_if
{
public:
    // One line per call, in order: name, index, address, width as a log2, value. For example,
    // "write 5 0x24 w2 0xaabbccdd" is a four-byte write at 0x24 on index 5. Tests compare whole
    // vectors, so changing the format means changing the expected strings.
    std::vector<std::string> calls;

    pv::Tx_Result read(std::uint32_t index, pv::ReadTransaction transaction) override
    {
        return answer("read", index, transaction);
    }
    pv::Tx_Result write(std::uint32_t index, pv::WriteTransaction transaction) override
    {
        return record("write", index, transaction.address, transaction.data, transaction.widthLog2);
    }
    pv::Tx_Result debugRead(std::uint32_t index, pv::ReadTransaction transaction) override
    {
        return answer("debugRead", index, transaction);
    }
    pv::Tx_Result debugWrite(std::uint32_t index, pv::WriteTransaction transaction) override
    {
        return record("debugWrite", index, transaction.address, transaction.data, transaction.widthLog2);
    }
    unsigned remapPage(std::uint32_t index, pv::TransactionAttributes* attributes, std::uint64_t pageBase,
                       bool isRead) override
    {
        // The longest possible line takes 42 bytes with its terminator: ten index digits and
        // sixteen address digits plus the fixed text.
        char line[64];
        std::snprintf(line, sizeof line, "remapPage %u 0x%llx %d", index, static_cast<unsigned long long>(pageBase),
                      isRead ? 1 : 0);
        calls.push_back(line);
        seenAttributes = attributes;
        return route;
    }

    // Returned by remapPage as the routing decision. The default makes an access through a router
    // abort, so a test that wants the device reached must set 0 first.
    unsigned route = 0xFFFFFFFFu;
    // Kept as a pointer so that a test can compare identity. It refers to the caller's attributes
    // and must not be followed once they are gone.
    pv::TransactionAttributes* seenAttributes = nullptr;

private:
    pv::Tx_Result answer(char const* what, std::uint32_t index, pv::ReadTransaction const& transaction)
    {
        // Puts the index into the data, so the reader can check which wrapper answered: index 5
        // reads as 0xC0DE0005.
        std::uint32_t const value = 0xC0DE0000u | index;
        // Copies four bytes whatever the width says, so the transaction's buffer must have room
        // for four. The accesses made here are that wide.
        std::memcpy(transaction.data, &value, 4);
        // Passes null data so that reads log the value 0x0; the value column carries information
        // for writes alone.
        return record(what, index, transaction.address, nullptr, transaction.widthLog2);
    }
    pv::Tx_Result record(char const* what, std::uint32_t index, std::uint64_t address, std::uint8_t const* data,
                         std::uint32_t widthLog2)
    {
        // Stays zero for null data. Otherwise four bytes are copied in host order, which restores
        // the number the master wrote.
        std::uint32_t value = 0;
        if (data != nullptr)
            std::memcpy(&value, data, 4);
        char line[96];
        std::snprintf(line, sizeof line, "%s %u 0x%llx w%u 0x%x", what, index, static_cast<unsigned long long>(address),
                      widthLog2, value);
        calls.push_back(line);
        return pv::Tx_Result(1);
    }
};

/// A bus master port on the wrapper, as the owner's peer sees it.
struct Master
{
    // Connects once at construction, so the wrapper must already exist; its inner components are
    // built before this in the tests.
    explicit Master(pv::wendraslave_t& wrapper) { zg::Port::connectToWithResult(&port, &wrapper); }

    pv::Tx_Result read(std::uint64_t address, std::uint32_t& value, bool debug = false)
    {
        pv::TransactionAttributes attributes;
        // The debug choice travels as an attribute bit, not as a separate call on the port; the
        // slave side turns it into debugRead or debugWrite on the device.
        if (debug)
            attributes.attributes |= pv::TransactionAttributes::kDebug;
        // A channel is opened for this one access with these attributes, so a debug access leaves
        // nothing behind for the next one. The final 2 in the access below is the log2 size, four
        // bytes.
        slave_test::OpenChannel<pv::AccessRead> open(port, attributes);
        return open.access(address, reinterpret_cast<std::uint8_t*>(&value), 2);
    }
    pv::Tx_Result write(std::uint64_t address, std::uint32_t value, bool debug = false)
    {
        pv::TransactionAttributes attributes;
        if (debug)
            attributes.attributes |= pv::TransactionAttributes::kDebug;
        slave_test::OpenChannel<pv::AccessWrite> open(port, attributes);
        // The by-value parameter serves as the data buffer, which is enough because it lives until
        // the access returns.
        return open.access(address, reinterpret_cast<std::uint8_t*>(&value), 2);
    }

    pv::Bus port;
};

pv::slave_config_t defaultConfig()
{
    // Zeroes the structure first, so fields that the initialiser does not touch hold a defined
    // value.
    pv::slave_config_t config{};
    pv::initDefaultSlaveAccess(&config);
    return config;
}

/// A remap request as a mapper hands it over, without a mapper behind it.
class StandaloneRemapRequest : public pv::RemapRequest
{
public:
    pv::CapturedTransaction& captureTransaction() override { return captured_; }
    // Does nothing because the test reads the decision from the return value of remap and waits
    // for no completion.
    void complete(std::uint32_t) override {}

private:
    pv::CapturedTransaction captured_;
};

TEST(WendraSlave, TheDefaultRemapAsksForThePageOfTheLiveAttributes)
{
    struct Case
    {
        std::uint64_t address;
        std::uint8_t isRead;
        char const* call;
    };
    // The page base is the address with its low twelve bits cleared: 0x5FFF becomes 0x5000. The
    // second address lies in the topmost page and shows that the mask is 64 bits wide, since a
    // 32-bit one would lose the upper half.
    Case const cases[] = {
        {0x5FFF, 1, "remapPage 3 0x5000 1"},
        {0xFFFFFFFFFFFFF001ull, 0, "remapPage 3 0xfffffffffffff000 0"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.call);
        RecordingDevice device;
        // Differs from the default route, so the 0 expected from remap must have come from
        // remapPage.
        device.route = 0;
        StandaloneRemapRequest request;
        pv::TransactionAttributes live;
        request.liveAttributes = &live;
        request.address = c.address;
        request.isRead = c.isRead;
        // RecordingDevice does not override remap, so this runs the interface's default, which
        // calls back into remapPage.
        EXPECT_EQ(0u, static_cast<pv::wendraslave_t::device_if&>(device).remap(3, request));
        EXPECT_EQ(std::vector<std::string>({c.call}), device.calls);
        // Compares addresses: the device must receive the live attributes themselves, not a copy,
        // so that changes it makes would reach the request.
        EXPECT_EQ(&live, device.seenAttributes);
    }
}

TEST(WendraSlave, InnerSlaveIsNamedFromNameAndIndexUnderTheOwner)
{
    RecordingDevice device;
    {
        pv::wendraslave_t wrapper;
        // The null argument before the configuration means no owner, so the hierarchical name is
        // just "regs[2]". The final false leaves the router out.
        wrapper.buildInnerComponents(nullptr, 2, "regs", 0x1000, &device, nullptr, defaultConfig(), false);
        ASSERT_NE(nullptr, wrapper.slave());
        EXPECT_EQ("regs[2]", wrapper.slave()->getHierarchicalName());
        EXPECT_EQ(nullptr, wrapper.router());
    }
    // Declared before the wrapper, so the owner outlives it.
    zg::Component owner("top.timer", nullptr);
    pv::wendraslave_t wrapper;
    wrapper.buildInnerComponents(nullptr, 0, "wendra_read_s", 0x1000, &device, &owner, defaultConfig(), false);
    ASSERT_NE(nullptr, wrapper.slave());
    EXPECT_EQ("wendra_read_s[0]", wrapper.slave()->getName());
    EXPECT_EQ("top.timer.wendra_read_s[0]", wrapper.slave()->getHierarchicalName());
}

TEST(WendraSlave, AccessesWithoutRoutingReachTheInterfaceWithTheIndex)
{
    RecordingDevice device;
    pv::wendraslave_t wrapper;
    wrapper.buildInnerComponents(nullptr, 5, "regs", 0x1000, &device, nullptr, defaultConfig(), false);
    Master master(wrapper);

    std::uint32_t value = 0;
    EXPECT_EQ(1u, master.read(0x10, value).status);
    EXPECT_EQ(0xC0DE0005u, value);
    EXPECT_EQ(1u, master.write(0x24, 0xAABBCCDD).status);
    EXPECT_EQ(1u, master.read(0x30, value, true).status);
    EXPECT_EQ(1u, master.write(0x34, 0x01020304, true).status);
    // The slave reduces addresses modulo its size.
    EXPECT_EQ(1u, master.read(0x1008, value).status);
    // Address 0x1008 arrives as 0x8 because the slave is 0x1000 bytes large. The value 0x01020304
    // appears without its leading zero, as the format does not pad.
    EXPECT_EQ(std::vector<std::string>({"read 5 0x10 w2 0x0", "write 5 0x24 w2 0xaabbccdd", "debugRead 5 0x30 w2 0x0",
                                        "debugWrite 5 0x34 w2 0x1020304", "read 5 0x8 w2 0x0"}),
              device.calls);
}

TEST(WendraSlave, TwoWrappersOfOneOwnerAreToldApartByTheirIndex)
{
    RecordingDevice device;
    zg::Component owner("top.counter", nullptr);
    pv::wendraslave_t control;
    pv::wendraslave_t read;
    control.buildInnerComponents(nullptr, 0, "wendra_control_s", 0x1000, &device, &owner, defaultConfig(), false);
    read.buildInnerComponents(nullptr, 1, "wendra_read_s", 0x1000, &device, &owner, defaultConfig(), false);
    Master toControl(control);
    Master toRead(read);
    // Writes through index 1 first, at the same address the other wrapper uses next, so only the
    // index and the order of calls distinguish the two.
    EXPECT_EQ(1u, toRead.write(0x8, 7).status);
    EXPECT_EQ(1u, toControl.write(0x8, 9).status);
    EXPECT_EQ(std::vector<std::string>({"write 1 0x8 w2 0x7", "write 0 0x8 w2 0x9"}), device.calls);
}

TEST(WendraSlave, TheSlaveConfigurationIsPassedOn)
{
    // With no transaction kind carried out, every access completes with
    // status 1 without reaching the device.
    pv::slave_config_t config = defaultConfig();
    config.transactionKindMask = 0;
    RecordingDevice device;
    pv::wendraslave_t wrapper;
    wrapper.buildInnerComponents(nullptr, 0, "regs", 0x1000, &device, nullptr, config, false);
    Master master(wrapper);
    std::uint32_t value = 0;
    EXPECT_EQ(1u, master.read(0x10, value).status);
    EXPECT_EQ(1u, master.write(0x10, 1).status);
    EXPECT_TRUE(device.calls.empty());
}

}  // namespace test_wendra_slave_detail

namespace test_wendra_slave_detail {

TEST(WendraSlaveRouting, TheRouterIsNamedAfterTheSlaveAndOwnedLikeIt)
{
    RecordingDevice device;
    {
        pv::wendraslave_t wrapper;
        // The final true builds a router in front of the slave, so accesses are decided by
        // remapPage before they reach it.
        wrapper.buildInnerComponents(nullptr, 2, "regs", 0x1000, &device, nullptr, defaultConfig(), true);
        ASSERT_NE(nullptr, wrapper.router());
        EXPECT_EQ("regs[2]", wrapper.slave()->getName());
        EXPECT_EQ("regs[2]_router", wrapper.router()->getName());
        // Without an owner the wrapper deletes both (the leak check sees it).
    }
    zg::Component owner("top.timer", nullptr);
    pv::wendraslave_t wrapper;
    wrapper.buildInnerComponents(nullptr, 1, "wendra_s", 0x1000, &device, &owner, defaultConfig(), true);
    ASSERT_NE(nullptr, wrapper.router());
    EXPECT_EQ("top.timer.wendra_s[1]_router", wrapper.router()->getHierarchicalName());
}

struct RouteCase
{
    char const* label;
    unsigned route;
    // Expected for the read and for the write alike: 1 for completion, 2 for an abort.
    std::uint32_t status;
    /// What a successful read returns.
    std::uint32_t readValue;
    bool reachesDevice;
};

TEST(WendraSlaveRouting, TheInterfaceDecidesEveryAccessThroughTheRouter)
{
    // Route 0 is the output the slave sits on. Outputs 5 and 63 have nothing connected and abort
    // with 2, while 0xFFFFFFFE is not an output but completes with 1, reads as zero and never
    // calls the device's read or write.
    RouteCase const cases[] = {
        {"route 0 reaches the slave", 0, 1, 0xC0DE0004u, true},
        {"an unconnected output aborts", 5, 2, 0, false},
        {"the highest output is unconnected too", 63, 2, 0, false},
        {"complete without effect", 0xFFFFFFFEu, 1, 0, false},
        {"anything else aborts", 0xFFFFFFFFu, 2, 0, false},
    };
    for (RouteCase const& c : cases) {
        SCOPED_TRACE(c.label);
        RecordingDevice device;
        device.route = c.route;
        pv::wendraslave_t wrapper;
        wrapper.buildInnerComponents(nullptr, 4, "regs", 0x1000, &device, nullptr, defaultConfig(), true);
        Master master(wrapper);
        // Starts nonzero so that the 0 expected for "complete without effect" must have been
        // written by the read rather than left over.
        std::uint32_t value = 0x5A5A5A5Au;
        EXPECT_EQ(c.status, master.read(0x2010, value).status);
        // After an abort the value is not compared, as an aborted read gives no promise about the
        // buffer.
        if (c.status == 1) {
            EXPECT_EQ(c.readValue, value);
        }
        // Uses another page than the read, so a second remapPage call is expected, this time with
        // isRead 0. The device then sees 0x3024 reduced by the slave size, 0x24.
        EXPECT_EQ(c.status, master.write(0x3024, 0x11223344).status);
        // The page is asked for before the device is touched, also when the access then aborts, so
        // this entry is expected in every case.
        std::vector<std::string> expected = {"remapPage 4 0x2000 1"};
        if (c.reachesDevice)
            expected.push_back("read 4 0x10 w2 0x0");
        expected.push_back("remapPage 4 0x3000 0");
        if (c.reachesDevice)
            expected.push_back("write 4 0x24 w2 0x11223344");
        EXPECT_EQ(expected, device.calls);
    }
}

}  // namespace test_wendra_slave_detail
