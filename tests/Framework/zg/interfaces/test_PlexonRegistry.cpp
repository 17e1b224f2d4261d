#include "Framework/zg/interfaces/PlexonRegistry.h"
#include "Framework/zg/interfaces/VOKA.h"
#include "Framework/zg/interfaces/VOKASimulation.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace {

// A bare interface object to register; registries never call it.
class Dummy : public vexal::Plexon
{
public:
    vexal::Plexon* ObtainInterface(char const*, uint32_t, uint32_t*) override { return nullptr; }
};

class Collect : public vexal::PlexonRegistryIF::Visitor
{
public:
    void visit(char const* name, uint32_t revision) override { seen.emplace_back(name, revision); }
    std::vector<std::pair<std::string, uint32_t>> seen;
};

TEST(PlexonRegistry, AnswersItselfAsPlexonAndOptionallyAsRegistry)
{
    vexal::PlexonRegistry plain("plain", false);
    EXPECT_EQ(&plain, plain.ObtainInterface("vexal.Plexon", 0, nullptr));
    EXPECT_EQ(nullptr, plain.ObtainInterface("vexal.PlexonRegistry", 0, nullptr));

    vexal::PlexonRegistry full("full", true);
    EXPECT_EQ(&full, full.ObtainInterface("vexal.Plexon", 0, nullptr));
    EXPECT_EQ(static_cast<vexal::Plexon*>(&full), full.ObtainInterface("vexal.PlexonRegistry", 0, nullptr));
    EXPECT_STREQ("full", full.GetName());
}

TEST(PlexonRegistry, OlderRevisionNeverDisplacesNewer)
{
    vexal::PlexonRegistry reg("r", false);
    Dummy v2, v1, v2b;
    reg.RegisterInterface("x", 2, &v2);
    reg.RegisterInterface("x", 1, &v1);
    uint32_t actual = 99;
    EXPECT_EQ(&v2, reg.ObtainInterface("x", 2, &actual));
    EXPECT_EQ(2u, actual);
    // The same revision registered again replaces the earlier interface.
    reg.RegisterInterface("x", 2, &v2b);
    EXPECT_EQ(&v2b, reg.ObtainInterface("x", 0, nullptr));
}

TEST(PlexonRegistry, IgnoresNullAndEmptyRegistrationsAndQueries)
{
    vexal::PlexonRegistry reg("r", false);
    Dummy d;
    reg.RegisterInterface("", 0, &d);
    reg.RegisterInterface(nullptr, 0, &d);
    reg.RegisterInterface("y", 0, nullptr);
    Collect names;
    reg.EnumerateInterfaces(names);
    ASSERT_EQ(1u, names.seen.size());
    EXPECT_EQ("vexal.Plexon", names.seen[0].first);
    EXPECT_EQ(nullptr, reg.ObtainInterface(nullptr, 0, nullptr));
    EXPECT_EQ(nullptr, reg.ObtainInterface("", 0, nullptr));
    EXPECT_EQ(nullptr, reg.ObtainInterface("y", 0, nullptr));
    reg.UnregisterInterface("unknown");
    reg.UnregisterInterface("vexal.Plexon");
    EXPECT_EQ(nullptr, reg.ObtainInterface("vexal.Plexon", 0, nullptr));
}

TEST(PlexonRegistry, SuccessfulQueryWithoutActualRevisionPointer)
{
    vexal::PlexonRegistry reg("r", false);
    Dummy d;
    reg.RegisterInterface("x", 5, &d);
    EXPECT_EQ(&d, reg.ObtainInterface("x", 3, nullptr));
}

TEST(PlexonRegistry, EnumeratesByNameNotByRegistrationOrder)
{
    vexal::PlexonRegistry reg("r", true);
    Dummy d;
    reg.RegisterInterface("zeta", 1, &d);
    reg.RegisterInterface("Alpha", 2, &d);
    reg.RegisterInterface("alpha", 3, &d);
    Collect names;
    reg.EnumerateInterfaces(names);
    std::vector<std::pair<std::string, uint32_t>> expected = {
        {"Alpha", 2}, {"alpha", 3}, {"vexal.Plexon", 0}, {"vexal.PlexonRegistry", 0}, {"zeta", 1}};
    EXPECT_EQ(expected, names.seen);
}

TEST(PlexonRegistry, TooNewRevisionIsSilentWithoutHint)
{
    vexal::PlexonRegistry reg("r", false);
    Dummy d;
    reg.RegisterInterface("x", 2, &d);
    uint32_t actual = 77;
    testing::internal::CaptureStderr();
    EXPECT_EQ(nullptr, reg.ObtainInterface("x", 3, &actual));
    EXPECT_EQ("", testing::internal::GetCapturedStderr());
    EXPECT_EQ(77u, actual);
}

TEST(PlexonRegistry, TooNewRevisionPrintsErrorWithHint)
{
    vexal::PlexonRegistry reg("r", false);
    Dummy d;
    reg.RegisterInterface("x", 2, &d);
    reg.SetRevisionErrorHint("You need a newer release of the model to work with this plugin.\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(nullptr, reg.ObtainInterface("x", 3, nullptr));
    EXPECT_EQ("Error: Newer revision '3' of interface 'x' requested than available (2).\n"
              "       You need a newer release of the model to work with this plugin.\n",
              testing::internal::GetCapturedStderr());
    // Unknown names stay silent even with a hint.
    testing::internal::CaptureStderr();
    EXPECT_EQ(nullptr, reg.ObtainInterface("nothere", 0, nullptr));
    EXPECT_EQ("", testing::internal::GetCapturedStderr());
}

TEST(InterfaceClasses, NamesAndRevisions)
{
    struct Case
    {
        char const* name;
        uint32_t revision;
        char const* expected;
    };
    const Case cases[] = {
        {vexal::Plexon::IFNAME(), vexal::Plexon::IFREVISION(), "vexal.Plexon"},
        {vexal::PlexonRegistryIF::IFNAME(), vexal::PlexonRegistryIF::IFREVISION(), "vexal.PlexonRegistry"},
        {vexal::VOKA::IFNAME(), vexal::VOKA::IFREVISION(), "vexal.VOKA2"},
        {vexal::VOKABroker::IFNAME(), vexal::VOKABroker::IFREVISION(), "vexal.VOKABroker2"},
        {vexal::VOKASimulationFactory::IFNAME(), vexal::VOKASimulationFactory::IFREVISION(),
         "vexal.VOKASimulationFactory2"},
        {vexal::VOKASimulation::IFNAME(), vexal::VOKASimulation::IFREVISION(), "vexal.VOKASimulation2"},
        {vexal::VOKASimulationCallback::IFNAME(), vexal::VOKASimulationCallback::IFREVISION(),
         "vexal.VOKASimulationCallback2"},
        {vexal::VOKACallbackObj::IFNAME(), vexal::VOKACallbackObj::IFREVISION(), "vexal.VOKACallbackObj2"},
        {vexal::VOKAErrorCallback::IFNAME(), vexal::VOKAErrorCallback::IFREVISION(), "vexal.VOKAErrorCallback2"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_STREQ(c.expected, c.name);
        EXPECT_EQ(0u, c.revision);
    }
}

}  // namespace
