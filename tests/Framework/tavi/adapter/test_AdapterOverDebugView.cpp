// The adapter over the generic debug view of a component, to show that both
// sides agree on the chunk conventions of registers and on memory data.

#include "Framework/tavi/adapter/VOKATaviComponentAdapter.h"
#include "Framework/tavi/instance/TaviInstance.h"
#include "Framework/tavi/instance/TaviInstanceAddOns.h"
#include "Framework/tavi/instance/TaviInstanceResource.h"

#include "support/TaviTestMessages.h"
#include "support/TaviTestRouter.h"
#include "tests/support/TestTarget.h"

#include <gtest/gtest.h>
#include <string>

namespace tavi {
namespace q0lyn {
namespace {
namespace debug_view_test {

// Sends JSON requests through a router to an adapter built on the view that a test component owns,
// then checks the reply text and the component's own variables. Resource names are turned into
// rscIds first, so the test does not depend on the order in which resources are published. The
// single test runs reads and writes in sequence on one component.
class AdapterOverDebugViewTest : public ::testing::Test
{
protected:
    TaviTestRouter router;
    TestTarget component;
    TaviInstance instance{&router, "component.top.target", TaviInstance::THROW_ON_ERROR};
    // Members are built in this order and destroyed in reverse, so the instance and component
    // exist before the adapter that points to them and outlast it.
    VOKATaviComponentAdapter adapter{&instance, component.view.get(), nullptr, nullptr};

    TaviTestReply call(std::string const& method, std::string const& params)
    {
        const std::string instId = std::to_string(instance.getInstId());
        return router.callJson(R"({"jsonrpc":"2.0","id":1,"method":")" + method + R"(","params":{"instId":)" + instId +
                               (params.empty() ? "" : "," + params) + "}}");
    }

    /// The rscId of the resource `name` as text.
    std::string id(char const* name)
    {
        TaviInstanceResource& resources = *instance.getAddOns()->getResourceAddOn();
        for (size_t i = 0; i < resources.getResourceCount(); ++i)
            if (resources.getResource(i).name == name)
                return std::to_string(i);
        // The failure is recorded without stopping the test; "0" keeps the request well-formed
        // JSON.
        ADD_FAILURE() << "no resource " << name;
        return "0";
    }
};

TEST_F(AdapterOverDebugViewTest, ReadsAndWritesRegistersParametersAndMemory)
{
    TaviTestReply reply = call("resource_read", R"("rscIds":[)" + id("R96") + "," + id("R128") + "," + id("NAME") +
                                                    "," + id("CHUNKED") + "," + id("clock") + "]");
    ASSERT_EQ(0, reply.code) << reply.message;
    // R96 and R128 take two data words each and clock one; the two texts go to the separate list,
    // in request order.
    EXPECT_EQ(R"({"data":[1229801703532086340,1431660134,81985529216486895,18364758544493064720,32],)"
              R"("strings":["0123456789abcdefghijklmnopqrstuvwxyzABCD",)"
              R"("chunked-string-register-value-of-some-length"]})",
              reply.result);

    // NAME comes first but takes its value from the strings, so both data words, 1 and 2, belong
    // to R96.
    reply = call("resource_write",
                 R"("rscIds":[)" + id("NAME") + "," + id("R96") + R"(],"data":[1,2],"strings":["exactly sixteen!"])");
    ASSERT_EQ(0, reply.code) << reply.message;
    EXPECT_EQ("{}", reply.result);
    EXPECT_EQ("exactly sixteen!", component.name);
    EXPECT_EQ(1u, component.wide96[0]);
    EXPECT_EQ(2u, component.wide96[1]);

    // The word is 0x123456789ABCDEF0: two 4-byte items fill addresses 16 to 23, lowest byte first.
    reply = call("memory_write", R"("spaceId":0,"address":16,"byteWidth":4,"count":2,"data":[1311768467463790320])");
    ASSERT_EQ(0, reply.code) << reply.message;
    EXPECT_EQ(0xF0, component.ram[16]);
    EXPECT_EQ(0x12, component.ram[23]);
    // The same eight bytes read as four 2-byte items must pack into the same word.
    reply = call("memory_read", R"("spaceId":0,"address":16,"byteWidth":2,"count":4)");
    EXPECT_EQ(R"({"data":[1311768467463790320]})", reply.result);
    // The first block lists 1, 2, 4, 8, 16 and 4096 bytes; 4096 bytes at 16
    // would leave the block.
    EXPECT_EQ(R"({"supportedByteWidths":4127})", call("memory_getSidebandInfo", R"("spaceId":0,"address":0)").result);
    // The mask is the sum of the widths: 1+2+4+8+16 is 31, and 4096 more gives 4127.
    EXPECT_EQ(R"({"supportedByteWidths":31})", call("memory_getSidebandInfo", R"("spaceId":0,"address":16)").result);
}

}  // namespace debug_view_test
}  // namespace
}  // namespace q0lyn
}  // namespace tavi
