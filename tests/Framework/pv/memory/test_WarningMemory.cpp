// The warning memory: every access is reported, then answered or aborted.

#include "Framework/pv/memory/BusSlave.h"
#include "Framework/pv/memory/WarningMemory.h"
#include "Framework/pv/memory/WarningMemoryFactory.h"
#include "Framework/zg/parameters/Params.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace test_warning_memory_detail {

// Built through its factory with the parameters a composition passes.
std::unique_ptr<WarningMemory_NS::WarningMemory> makeMemory(zg::Params params)
{
    if (params.find("warning") == params.end())
        params["warning"] = "Invalid access";
    WarningMemory_Factory* const factory = WarningMemory_Factory::create();
    std::unique_ptr<WarningMemory_NS::WarningMemory> memory(
        static_cast<WarningMemory_NS::WarningMemory*>(factory->instantiate("top:warn", nullptr, params)));
    factory->dereference();
    return memory;
}

struct ReadCase
{
    char const* label;
    zg::Params params;
    bool debug;
    std::uint64_t address;
    std::uint32_t widthLog2;
    std::uint32_t status;
    std::uint64_t value;
    char const* output;
};

TEST(WarningMemory, ReadsAreReportedThenAnsweredOrAborted)
{
    zg::Params const wide{{"read_data", "0x8877665544332211"}, {"warn_on_reads", "false"}};
    ReadCase const cases[] = {
        {"defaults", {}, false, 0x1004, 2, 1, 0, "WARNING: Invalid access: Read 4 bytes from 0x1004.\n\n"},
        {"debug read", {}, true, 0x1004, 2, 1, 0, "WARNING: Invalid access: Read 4 bytes from 0x1004.\n\n"},
        {"aborting",
         {{"abort_on_reads", "true"}},
         false,
         0x10,
         0,
         2,
         0,
         "WARNING: Invalid access: Read 1 bytes from 0x10, Aborting.\n\n"},
        {"empty warning text", {{"warning", ""}}, false, 0x0, 3, 1, 0, "WARNING: : Read 8 bytes from 0x0.\n\n"},
        {"16 bits at 2", wide, false, 0x2, 1, 1, 0x4433, ""},
        {"16 bits at 6: bits 63 to 48", wide, false, 0x6, 1, 1, 0x8877, ""},
        {"32 bits at 4", wide, false, 0x4, 2, 1, 0x88776655, ""},
        {"64 bits", wide, false, 0x8, 3, 1, 0x8877665544332211ull, ""},
        {"16 bits at 6 of a 32-bit value",
         {{"read_data", "0x44332211"}, {"warn_on_reads", "0"}},
         false,
         0x6,
         1,
         1,
         0,
         ""},
    };
    for (ReadCase const& c : cases) {
        SCOPED_TRACE(c.label);
        std::unique_ptr<WarningMemory_NS::WarningMemory> memory = makeMemory(c.params);
        std::uint8_t data[16];
        std::memset(data, 0xCC, sizeof data);
        pv::ReadTransaction transaction;
        transaction.address = c.address;
        transaction.widthLog2 = c.widthLog2;
        transaction.data = data;
        pv::Device& device = memory->slave()->device;
        testing::internal::CaptureStdout();
        pv::Tx_Result const result = c.debug ? device.debugRead(transaction) : device.read(transaction);
        EXPECT_EQ(c.output, testing::internal::GetCapturedStdout());
        EXPECT_EQ(c.status, result.status);
        if (c.status == 1) {
            std::uint64_t value = 0;
            std::memcpy(&value, data, std::size_t{1} << c.widthLog2);
            EXPECT_EQ(c.value, value);
        } else {
            EXPECT_EQ(0xCC, data[0]);
        }
    }
}

struct WriteCase
{
    char const* label;
    zg::Params params;
    bool debug;
    std::uint32_t widthLog2;
    std::uint32_t status;
    char const* output;
};

TEST(WarningMemory, WritesAreReportedAndDroppedOrAborted)
{
    WriteCase const cases[] = {
        {"defaults", {}, false, 2, 1, "WARNING: Invalid access: Write 4 bytes 0x44332211 to 0x20. Ignoring.\n\n"},
        {"debug write", {}, true, 0, 1, "WARNING: Invalid access: Write 1 bytes 0x11 to 0x20. Ignoring.\n\n"},
        {"aborting",
         {{"abort_on_writes", "true"}},
         false,
         1,
         2,
         "WARNING: Invalid access: Write 2 bytes 0x2211 to 0x20. Aborting.\n\n"},
        {"aborting silently", {{"abort_on_writes", "true"}, {"warn_on_writes", "false"}}, false, 3, 2, ""},
        {"128 bits show both halves ORed",
         {},
         false,
         4,
         1,
         "WARNING: Invalid access: Write 16 bytes 0xffffeeddffbbbbbb to 0x20. Ignoring.\n\n"},
    };
    std::uint8_t const data[16] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88,
                                   0xAA, 0x99, 0x88, 0xBB, 0x99, 0x88, 0x99, 0x77};
    for (WriteCase const& c : cases) {
        SCOPED_TRACE(c.label);
        std::unique_ptr<WarningMemory_NS::WarningMemory> memory = makeMemory(c.params);
        pv::WriteTransaction transaction;
        transaction.address = 0x20;
        transaction.widthLog2 = c.widthLog2;
        transaction.data = data;
        pv::Device& device = memory->slave()->device;
        testing::internal::CaptureStdout();
        pv::Tx_Result const result = c.debug ? device.debugWrite(transaction) : device.write(transaction);
        EXPECT_EQ(c.output, testing::internal::GetCapturedStdout());
        EXPECT_EQ(c.status, result.status);
    }
}

TEST(WarningMemory, ReadDataKeepsAll64Bits)
{
    std::unique_ptr<WarningMemory_NS::WarningMemory> memory =
        makeMemory({{"read_data", "0xFFFFFFFF00000001"}, {"warn_on_reads", "false"}});
    EXPECT_EQ(0xFFFFFFFF00000001ull, memory->readData());
}

}  // namespace test_warning_memory_detail

namespace test_warning_memory_detail {

TEST(WarningMemory, AccessesOnItsBusPortReachTheHandlersThroughTheInnerSlave)
{
    std::unique_ptr<WarningMemory_NS::WarningMemory> memory = makeMemory({{"read_data", "0x8877665544332211"}});
    std::uint16_t half = 0;
    pv::ReadTransaction read;
    read.address = 0x1006;
    read.widthLog2 = 1;
    read.data = reinterpret_cast<std::uint8_t*>(&half);
    testing::internal::CaptureStdout();
    EXPECT_EQ(1u, memory->bus.read(read).status);
    EXPECT_EQ("WARNING: Invalid access: Read 2 bytes from 0x1006.\n\n", testing::internal::GetCapturedStdout());
    EXPECT_EQ(0x8877, half);

    std::uint32_t const word = 0xDEADBEEF;
    pv::WriteTransaction write;
    write.address = 0x2000;
    write.widthLog2 = 2;
    write.data = reinterpret_cast<std::uint8_t const*>(&word);
    testing::internal::CaptureStdout();
    EXPECT_EQ(1u, memory->bus.debugWrite(write).status);
    EXPECT_EQ("WARNING: Invalid access: Write 4 bytes 0xdeadbeef to 0x2000. Ignoring.\n\n",
              testing::internal::GetCapturedStdout());
}

}  // namespace test_warning_memory_detail
