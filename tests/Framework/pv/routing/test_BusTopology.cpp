// The bus map registry without a bus: node names, the event dispatch and the
// texts of unhandled errors and warnings.

#include "Framework/pv/routing/BusMapSingleton.h"
#include "Framework/pv/routing/BusNode.h"

#include "RegistryReset.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace routing_test {
namespace {

using pv::BusMapSingleton;

// Records every event offered to it; handles the kinds it is told to.
class RecordingHandler : public pv::BusNode::Handler
{
public:
    explicit RecordingHandler(std::vector<std::uint32_t> handles = {}) : handles_(std::move(handles)) {}

    bool handle(std::uint32_t kind, char const* text) override
    {
        events.emplace_back(kind, text != nullptr ? text : "<null>");
        for (std::uint32_t handled : handles_) {
            if (handled == kind)
                return true;
        }
        return false;
    }

    std::vector<std::pair<std::uint32_t, std::string>> events;

private:
    std::vector<std::uint32_t> handles_;
};

class BusTopology : public ::testing::Test
{
protected:
    void SetUp() override { resetRegistry(); }
    void TearDown() override { resetRegistry(); }

    BusMapSingleton& registry = BusMapSingleton::instance();
};

struct NamingCase
{
    char const* text;
    bool cut;
    char const* name;
    bool named;
};

TEST_F(BusTopology, NodeNamesAreCutAtTheLastPointAndSetOnce)
{
    NamingCase const cases[] = {
        {"top.sub.slave", true, "top.sub", true},
        {"top.sub.decoder", false, "top.sub.decoder", true},
        {"slave", true, "slave", true},
        {".slave", true, "", true},
        {"", true, "", false},
    };
    for (NamingCase const& c : cases) {
        SCOPED_TRACE(c.text);
        pv::SlaveBusNode node;
        node.setName(c.text, c.cut);
        EXPECT_EQ(c.name, node.getName());
        EXPECT_EQ(c.named, node.isNamed());
        node.setName("other.name", false);
        EXPECT_EQ(c.named ? c.name : "other.name", node.getName());
    }
}

TEST_F(BusTopology, NodeKindsAndRevision)
{
    pv::BusNode placeholder;
    pv::MasterBusNode master;
    pv::DecoderBusNode decoder;
    pv::MapperBusNode mapper;
    pv::SlaveBusNode slave;
    struct
    {
        pv::BusNode const* node;
        std::uint32_t kind;
        bool isMaster;
    } const cases[] = {
        {&placeholder, 0, false}, {&master, 1, true}, {&decoder, 3, false}, {&mapper, 4, false}, {&slave, 5, false}};
    for (auto const& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(c.kind, c.node->getNodeType());
        EXPECT_EQ(c.isMaster, c.node->isMaster());
        EXPECT_EQ(2u, c.node->getNodeRevision());
    }
}

TEST_F(BusTopology, RunDiscoveryOnceRunsTheWholeSequenceOnlyTheFirstTime)
{
    RecordingHandler listener;
    registry.raise(BusMapSingleton::kRunDiscoveryOnce, nullptr);
    registry.raise(BusMapSingleton::kRunDiscoveryOnce, nullptr);
    std::vector<std::pair<std::uint32_t, std::string>> const expected = {
        {7, "<null>"}, {6, "<null>"}, {0, "<null>"}, {1, "<null>"}, {2, "<null>"}, {7, "<null>"},
    };
    EXPECT_EQ(expected, listener.events);
}

TEST_F(BusTopology, DiscoverOnceTakesTheDiscoveryMutexAndRunsOnce)
{
    RecordingHandler listener;
    BusMapSingleton::discoverOnce();
    BusMapSingleton::discoverOnce();
    std::size_t walks = 0;
    for (auto const& event : listener.events)
        walks += event.first == BusMapSingleton::kDiscoverNow ? 1 : 0;
    EXPECT_EQ(1u, walks);
}

TEST_F(BusTopology, UnhandledErrorsAndWarningsGoToStandardError)
{
    struct
    {
        std::uint32_t kind;
        char const* text;
        char const* printed;
    } const cases[] = {
        {BusMapSingleton::kErrorText, "disk full\n", "ERROR: disk full\n"},
        {BusMapSingleton::kWarningText, "odd bus\n", "WARNING: odd bus\n"},
        {BusMapSingleton::kWarningText, nullptr, "WARNING: "},
        // A name carrying a conversion is printed as it is.
        {BusMapSingleton::kWarningText, "master=%s%n\n", "WARNING: master=%s%n\n"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.printed);
        RecordingHandler bystander;
        testing::internal::CaptureStderr();
        registry.raise(c.kind, c.text);
        EXPECT_EQ(c.printed, testing::internal::GetCapturedStderr());
        EXPECT_EQ(1u, bystander.events.size());
    }
}

TEST_F(BusTopology, TheFirstListenerThatHandlesAWarningEndsTheOffer)
{
    RecordingHandler first({BusMapSingleton::kWarningText});
    RecordingHandler second;
    testing::internal::CaptureStderr();
    registry.raise(BusMapSingleton::kWarningText, "seen\n");
    EXPECT_EQ("", testing::internal::GetCapturedStderr());
    EXPECT_EQ(1u, first.events.size());
    EXPECT_TRUE(second.events.empty());
    // Other kinds reach every listener, handled or not.
    registry.raise(BusMapSingleton::kDiscoveryFinished, nullptr);
    EXPECT_EQ(1u, second.events.size());
}

TEST_F(BusTopology, DeniedKindsAreDroppedAndADeniedQuitBecomesAWarning)
{
    registry.denied.insert(BusMapSingleton::kQuitRequest);
    RecordingHandler listener;
    testing::internal::CaptureStderr();
    registry.raise(BusMapSingleton::kQuitRequest, "bye");
    EXPECT_EQ("WARNING: Simulation exit has been requested, but has been denied\n",
              testing::internal::GetCapturedStderr());
    std::vector<std::pair<std::uint32_t, std::string>> const expected = {
        {5, "Simulation exit has been requested, but has been denied\n"}};
    EXPECT_EQ(expected, listener.events);

    registry.denied.insert(BusMapSingleton::kWarningText);
    listener.events.clear();
    testing::internal::CaptureStderr();
    registry.raise(BusMapSingleton::kQuitRequest, "bye");
    registry.raise(BusMapSingleton::kWarningText, "hidden\n");
    EXPECT_EQ("", testing::internal::GetCapturedStderr());
    EXPECT_TRUE(listener.events.empty());
}

TEST_F(BusTopology, ADestroyedListenerIsNoLongerOffered)
{
    auto* leaving = new RecordingHandler;
    RecordingHandler staying;
    delete leaving;
    registry.raise(BusMapSingleton::kDiscoveryFinished, nullptr);
    EXPECT_EQ(1u, staying.events.size());
}

}  // namespace
}  // namespace routing_test
