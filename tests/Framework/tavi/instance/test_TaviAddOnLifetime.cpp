#include "Framework/tavi/TaviErrorException.h"
#include "Framework/tavi/TaviOutgoingRequest.h"
#include "Framework/tavi/instance/TaviInstance.h"
#include "Framework/tavi/instance/TaviInstanceCheckpoint.h"
#include "Framework/tavi/instance/TaviInstanceMemory.h"
#include "Framework/tavi/instance/TaviInstanceResource.h"
#include "Framework/tavi/instance/TaviInstanceSimulation.h"
#include "Framework/tavi/instance/TaviInstanceSimulationTime.h"

#include "support/TaviTestRouter.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace tavi {
namespace q0lyn {
namespace {
namespace addon_lifetime_test {

/// An add-on destroyed before its instance takes its functions with it: a
/// later request is answered as for any function the instance lacks, instead
/// of running a handler of freed memory.
TEST(AddOnLifetime, AnAddOnDestroyedBeforeItsInstanceTakesItsFunctionsAlong)
{
    struct Case
    {
        char const* name;
        char const* function;
        std::function<std::shared_ptr<void>(TaviInstance&)> make;
    };
    const Case cases[] = {
        {"checkpoint", "checkpoint_save", [](TaviInstance& i) { return std::make_shared<TaviInstanceCheckpoint>(&i); }},
        {"memory", "memory_getMemorySpaces", [](TaviInstance& i) { return std::make_shared<TaviInstanceMemory>(&i); }},
        {"resource", "resource_getList", [](TaviInstance& i) { return std::make_shared<TaviInstanceResource>(&i); }},
        {"simulation time", "simulationTime_get",
         [](TaviInstance& i) { return std::make_shared<TaviInstanceSimulationTime>(&i); }},
        {"simulation", "simulation_waitForInstantiation",
         [](TaviInstance& i) { return std::make_shared<TaviInstanceSimulation>(&i); }},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        TaviTestRouter router;
        TaviInstance target(&router, "target", TaviInstance::THROW_ON_ERROR);
        TaviInstance client(&router, "client", TaviInstance::THROW_ON_ERROR);
        std::shared_ptr<void> addOn = c.make(target);
        ASSERT_TRUE(target.functionDecoder.isRegistered(c.function));
        addOn.reset();
        EXPECT_FALSE(target.functionDecoder.isRegistered(c.function));

        TaviOutgoingRequest request;
        request.beginRequest(c.function, target.getInstId());
        EXPECT_EQ(E_function_not_supported_by_instance, client.taviCallNoThrow.call(request));
        // The instance's own functions stay.
        EXPECT_TRUE(target.functionDecoder.isRegistered("instance_ping"));
    }
}

/// A second add-on of a kind fails on the first name, which belongs to the
/// first add-on; destroying the second leaves the first one's functions.
TEST(AddOnLifetime, ASecondAddOnThatFailedToAttachLeavesTheFirstOnesFunctions)
{
    TaviTestRouter router;
    TaviInstance target(&router, "target", TaviInstance::THROW_ON_ERROR);
    TaviInstanceCheckpoint first(&target);
    {
        TaviInstanceCheckpoint second;
        EXPECT_THROW(second.attachTo(&target), TaviInternalError);
    }
    EXPECT_TRUE(target.functionDecoder.isRegistered("checkpoint_save"));
    EXPECT_TRUE(target.functionDecoder.isRegistered("checkpoint_restore"));
}

}  // namespace addon_lifetime_test
}  // namespace
}  // namespace q0lyn
}  // namespace tavi
