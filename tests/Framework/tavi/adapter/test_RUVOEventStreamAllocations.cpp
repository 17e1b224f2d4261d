// A program of its own: it counts heap allocations (see AllocationCount.h).
#include "Framework/tavi/adapter/VOKATaviComponentAdapter.h"
#include "Framework/tavi/instance/TaviInstance.h"
#include "Framework/trace/sources/ComponentTrace.h"
#include "Framework/trace/sources/EventSource.h"

#include "support/TaviTestMessages.h"
#include "support/TaviTestRouter.h"
#include "tests/support/AllocationCount.h"
#include "tests/support/ManualScheduler.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>

namespace {

using tavi::q0lyn::TaviInstance;

// Once a stream has sent its first event, a trace record becomes an event
// without a heap allocation, whatever its fields: numbers, a field wider
// than a word, a variable-size field with its "__size" member, a text, and
// a field whose name is too long for a packed member name. The router drops
// the events before it records them, so only the sending side is counted.
TEST(RUVOEventStreamAllocations, ARecordAllocatesNothingOnceTheStreamHasSent)
{
    tavi::q0lyn::TaviTestRouter router;
    zg_test::ManualScheduler scheduler;
    zg::ComponentTrace trace;
    zg::EventSource<uint64_t, int32_t, bool, uint64_t, uint64_t, zg::TraceBytes, char const*, uint32_t> source("INSN",
                                                                                                               "");
    source.addField("PC", "", RUVO::v1::kFieldUnsigned, 8, 0);
    source.addField("DELTA", "", RUVO::v1::kFieldSigned, 4, 0);
    source.addField("TAKEN", "", RUVO::v1::kFieldBool, 1, 0);
    source.addField("WIDE", "", RUVO::v1::kFieldUnsigned, 16, 0);
    source.addField("DATA", "", RUVO::v1::kFieldUnsigned, 0, 32);
    source.addField("NAME", "", RUVO::v1::kFieldString, 0, 32);
    source.addField("A_FIELD_NAME_LONGER_THAN_A_KEY", "", RUVO::v1::kFieldUnsigned, 4, 0);
    trace.addTraceSource(&source);
    TaviInstance component(&router, "component.cpu", TaviInstance::THROW_ON_ERROR);
    VOKATaviComponentAdapter adapter(&component, &trace, &scheduler, nullptr);
    std::string const create = R"({"jsonrpc":"2.0","method":"eventStream_create","params":{"instId":)" +
                               std::to_string(component.getInstId()) + R"(,"evSrcId":0,"ecInstId":0)";
    ASSERT_EQ(0, router.callJson(create + R"(},"id":1})").code);
    ASSERT_EQ(0, router.callJson(create + R"(,"options":{"useByteArray":false}},"id":2})").code);

    size_t sent = 0;
    router.filter = [&sent](uint64_t const*) {
        ++sent;
        return false;
    };
    uint8_t const data[20] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
    auto fire = [&](uint64_t pc) {
        scheduler.advance(1);
        source.fire(pc, -1, true, pc, ~pc, zg::TraceBytes{data, static_cast<uint16_t>(pc % 21)},
                    "an instruction with a long name", 7);
    };
    fire(20);
    ASSERT_EQ(2u, sent);

    AllocationCount allocations;
    for (uint64_t pc = 0; pc < 100; ++pc)
        fire(pc);
    EXPECT_EQ(0u, allocations.stop());
    EXPECT_EQ(202u, sent);
    router.filter = nullptr;
    ASSERT_EQ(0, router
                     .callJson(R"({"jsonrpc":"2.0","method":"eventStream_destroy","params":{"instId":)" +
                               std::to_string(component.getInstId()) + R"(,"esId":0},"id":3})")
                     .code);
    ASSERT_EQ(0, router
                     .callJson(R"({"jsonrpc":"2.0","method":"eventStream_destroy","params":{"instId":)" +
                               std::to_string(component.getInstId()) + R"(,"esId":1},"id":4})")
                     .code);
}

}  // namespace
