#include "Framework/components/runtime/FennickComponent.h"

#include "tests/support/ChildProcess.h"

#include <csignal>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace test_fennick_component {

using Messages = std::vector<std::pair<std::string, int>>;

FennickComponent* makeComponent(char const* path, zg::Params const& params = {},
                                FennickComponent::PropertyEntry const* properties = nullptr,
                                zg::SimulationContext* context = nullptr)
{
    return new FennickComponent(path, context, params, properties);
}

// The parent's side of the component's "$control": receives its messages.
struct MessageSink
{
    zg::ZGControlProtocol port;
    Messages received;

    explicit MessageSink(FennickComponent& component)
    {
        port.message.bind(this, &receive);
        zg::Port::connectToWithResult(&port, &component.controlPort());
    }
    static void receive(void* context, std::string const& text, int severity)
    {
        static_cast<MessageSink*>(context)->received.emplace_back(text, severity);
    }
};

TEST(FennickComponentTest, NamesComeFromTheInstancePath)
{
    struct Case
    {
        char const* path;
        char const* name;
        char const* prefix;
        char const* hierarchical;
    };
    Case const cases[] = {
        {"uart0", "uart0", "uart0.", "uart0"},
        {"a.b:c", "c", "c.", "a.b.c"},
        {"a:b:c", "c", "c.", "a:b.c"},
        {"top.sub:uart0", "uart0", "uart0.", "top.sub.uart0"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.path);
        FennickComponent* component = makeComponent(c.path);
        EXPECT_EQ(component->getName(), c.name);
        EXPECT_EQ(component->instancePrefix(), c.prefix);
        EXPECT_EQ(component->getHierarchicalName(), c.hierarchical);
        EXPECT_NE(component->findPort("$control"), nullptr);
        delete component;
    }
}

TEST(FennickComponentTest, IntParametersReadBasePrefixesAndClampOnlyAValidRange)
{
    struct Case
    {
        char const* text;  // null: absent
        std::int64_t def, min, max, expected;
    };
    Case const cases[] = {
        {"0x10", 5, 0, 100, 16}, {"010", 5, 0, 100, 8},   {"TRUE", 5, 0, 100, 1},  {"", 5, 0, 100, 5},
        {nullptr, 5, 0, 100, 5}, {"200", 5, 0, 100, 100}, {"-3", 5, 0, 100, 0},    {"200", 5, 100, 0, 200},
        {"-1", 5, 1, 0, -1},     {"7", 5, 7, 7, 7},       {"false", 5, 0, 100, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.text == nullptr ? "(absent)" : c.text);
        zg::Params params;
        if (c.text != nullptr)
            params["p"] = c.text;
        FennickComponent* component = makeComponent("top:x", params);
        EXPECT_EQ(component->getIntParameter("p", c.def, c.min, c.max), c.expected);
        delete component;
    }
}

TEST(FennickComponentTest, BoolAndStringParameters)
{
    zg::Params params{{"f1", "FALSE"}, {"f2", "0"}, {"f3", ""}, {"t1", "no"}, {"t2", "off"}, {"s", ""}};
    FennickComponent* component = makeComponent("x", params);
    for (char const* name : {"f1", "f2", "f3"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(component->getBoolParameter(name, true));
    }
    for (char const* name : {"t1", "t2"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(component->getBoolParameter(name, false));
    }
    EXPECT_TRUE(component->getBoolParameter("absent", true));
    EXPECT_EQ(component->getStringParameter("s", "d"), "");
    EXPECT_EQ(component->getStringParameter("absent", std::string("d")), "d");
    std::string out;
    FennickComponent::getStringParameter(out, params, "t1", "d");
    EXPECT_EQ(out, "no");
    delete component;
}

TEST(FennickComponentTest, PropertyTableKeepsEmbeddedNulsAndLaterEntriesWin)
{
    FennickComponent::PropertyEntry const table[] = {
        {"version", "1.0", 0}, {"blob", "a\0b", 3}, {"version", "2.0\0ignored", 0}, {nullptr, nullptr, 0}};
    FennickComponent* component = makeComponent("x", {}, table);
    EXPECT_EQ(component->properties().at("blob"), std::string("a\0b", 3));
    EXPECT_EQ(component->properties().at("version"), "2.0");
    EXPECT_EQ(component->properties().size(), 2u);
    delete component;
}

TEST(FennickComponentMessagesTest, HeldMessagesAreDeliveredInOrderAtInit)
{
    FennickComponent* component = makeComponent("top:x");
    MessageSink sink(*component);
    component->message("constructed", FennickComponent::kSeverityWarning);
    component->printMessage(FennickComponent::kSeverityError, "%s=%d", "value", 3);
    // The reset's flush without printing leaves a held queue alone.
    component->flushMessages(false);
    EXPECT_TRUE(sink.received.empty());
    EXPECT_EQ(component->pendingMessageCount(), 2u);
    component->deliverPendingMessages();
    component->message("init", FennickComponent::kSeverityInfo);
    EXPECT_EQ(sink.received, (Messages{{"constructed", 0}, {"value=3", -1}, {"init", 1}}));
    delete component;
}

TEST(FennickComponentMessagesTest, MessagesWaitForAReceiverAfterInit)
{
    FennickComponent* component = makeComponent("top:x");
    component->deliverPendingMessages();
    component->message("first", 0);
    component->message("second", 1);
    EXPECT_EQ(component->pendingMessageCount(), 2u);
    MessageSink sink(*component);
    component->message("third", 2);
    EXPECT_EQ(sink.received, (Messages{{"first", 0}, {"second", 1}, {"third", 2}}));
    delete component;
}

TEST(FennickComponentMessagesTest, PrintingFlushWritesPrefixesBySeverity)
{
    ChildResult const result = runInChild([] {
        FennickComponent* component = makeComponent("x");
        component->message("d", 2);
        component->message("i", 1);
        component->message("w", 0);
        component->message("e", -1);
        component->message("other", 7);
        component->flushMessages(true);
        int const left = static_cast<int>(component->pendingMessageCount());
        delete component;
        return left;
    });
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, "DEBUG: d\nINFO: i\nWARNING: w\nERROR: e\nother\n");
}

TEST(FennickComponentMessagesTest, FatalMessageInTheConstructorPrintsTheQueueAndAborts)
{
    ChildResult const result = runInChild([] {
        FennickComponent* component = makeComponent("top:x");
        component->message("queued warning", FennickComponent::kSeverityWarning);
        component->message("queued error", FennickComponent::kSeverityError);
        component->message("cannot go on", FennickComponent::kSeverityFatal);
        return 0;
    });
    EXPECT_FALSE(result.exited);
    EXPECT_EQ(result.status, SIGABRT);
    EXPECT_EQ(result.output, "WARNING: queued warning\nERROR: queued error\nFATAL ERROR: cannot go on\n");
}

TEST(FennickComponentMessagesTest, EveryResetAfterAConfigurationErrorSendsTheShutdownMessage)
{
    FennickComponent* component = makeComponent("top:x");
    MessageSink sink(*component);
    component->message("bad configuration", FennickComponent::kSeverityError);
    component->setConfigurationError();
    component->deliverPendingMessages();
    FennickComponent::defaultReset(component, 0);
    FennickComponent::defaultReset(component, 0);
    EXPECT_EQ(sink.received, (Messages{{"bad configuration", -1},
                                       {"Shutting down due to prior errors.", -2},
                                       {"Shutting down due to prior errors.", -2}}));
    delete component;
}

TEST(FennickComponentMessagesTest, SerializeReportsMissingCheckpointSupport)
{
    FennickComponent* component = makeComponent("top:x");
    MessageSink sink(*component);
    component->deliverPendingMessages();
    component->serialize("state", nullptr);
    EXPECT_EQ(sink.received,
              (Messages{{"x : component needs serialization, but it hasn't been implemented yet!\n", -1}}));
    delete component;
}

TEST(FennickComponentTest, ChildrenReceiveControlCallsAndCollectUnderTheParentName)
{
    FennickComponent* parent = makeComponent("top");
    FennickComponent* child = makeComponent("top:uart0");
    zg::ComponentBase::VOKAMap map;
    parent->collectVOKAInterfaces(map, "ignored.");
    EXPECT_TRUE(map.empty());

    std::vector<std::string> prefixes;
    struct Recorder
    {
        std::vector<std::string>* prefixes;
        static void populate(void* self, zg::ComponentBase::VOKAMap&, std::string const& prefix)
        {
            static_cast<Recorder*>(self)->prefixes->push_back(prefix);
        }
    } recorder{&prefixes};
    child->controlPort().populateVOKAMap.bind(&recorder, &Recorder::populate);
    parent->addSubcomponent(child);
    EXPECT_EQ(child->getParent(), parent);
    parent->collectVOKAInterfaces(map, "ignored.");
    EXPECT_EQ(prefixes, std::vector<std::string>{"top."});

    delete parent;
}

}  // namespace test_fennick_component
