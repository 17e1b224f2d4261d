#include "Framework/zg/interfaces/ComponentRegistry.h"
#include "Framework/zg/interfaces/SimpleComponentRegistry.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace {

// A component that answers one interface name at one revision.
class FakeComponent : public vexal::Plexon
{
public:
    FakeComponent(char const* ifName, std::uint32_t revision) : ifName_(ifName), revision_(revision) {}
    vexal::Plexon* ObtainInterface(char const* name, std::uint32_t minRevision, std::uint32_t* actual) override
    {
        if (std::strcmp(name, ifName_) != 0 || minRevision > revision_)
            return nullptr;
        if (actual != nullptr)
            *actual = revision_;
        return &answer;
    }

    struct Answer : vexal::Plexon
    {
        vexal::Plexon* ObtainInterface(char const*, std::uint32_t, std::uint32_t*) override { return nullptr; }
    } answer;

private:
    char const* ifName_;
    std::uint32_t revision_;
};

// A holder that answers nothing, and one that records what it was asked.
class Recorder : public vexal::Plexon
{
public:
    vexal::Plexon* ObtainInterface(char const* name, std::uint32_t minRevision, std::uint32_t* actual) override
    {
        asked = name;
        askedRevision = minRevision;
        if (actual != nullptr)
            *actual = 7;
        return answer;
    }
    std::string asked;
    std::uint32_t askedRevision = 99;
    vexal::Plexon* answer = nullptr;
};

struct ObtainCase
{
    char const* name;
    std::uint32_t revision;
    bool answers;
};

TEST(ComponentRegistry, ObtainInterfaceWithoutParent)
{
    ObtainCase const cases[] = {
        {"zg.ComponentRegistry", 0, true},
        {"vexal.Plexon", 0, true},
        {"zg.ComponentRegistry", 1, false},
        {"vexal.Plexon", 1, false},
        {"vexal.PlexonRegistry", 0, false},
        {"zg.componentregistry", 0, false},
        {"", 0, false},
    };
    zg::SimpleComponentRegistry registry;
    for (ObtainCase const& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " rev " + std::to_string(c.revision));
        std::uint32_t actual = 55;
        vexal::Plexon* answer = registry.ObtainInterface(c.name, c.revision, &actual);
        EXPECT_EQ(c.answers ? static_cast<vexal::Plexon*>(&registry) : nullptr, answer);
        EXPECT_EQ(c.answers ? 0U : 55U, actual);
    }
    EXPECT_EQ(&registry, registry.ObtainInterface("zg.ComponentRegistry", 0, nullptr));
    EXPECT_EQ(nullptr, registry.ObtainInterface(nullptr, 0, nullptr));
}

TEST(ComponentRegistry, ObtainInterfaceGoesToTheParent)
{
    Recorder parent;
    zg::SimpleComponentRegistry registry(&parent);
    FakeComponent other("x", 0);
    parent.answer = &other;
    std::uint32_t actual = 0;
    // Even its own name is the parent's to answer.
    EXPECT_EQ(&other, registry.ObtainInterface("zg.ComponentRegistry", 3, &actual));
    EXPECT_EQ("zg.ComponentRegistry", parent.asked);
    EXPECT_EQ(3U, parent.askedRevision);
    EXPECT_EQ(7U, actual);
    parent.answer = nullptr;
    EXPECT_EQ(nullptr, registry.ObtainInterface("vexal.Plexon", 0, nullptr));
}

class NameCollector : public zg::ComponentRegistry::ComponentListVisitor
{
public:
    void visit(char const* name, vexal::Plexon* component) override { seen.emplace_back(name, component); }
    std::vector<std::pair<std::string, vexal::Plexon*>> seen;
};

TEST(ComponentRegistry, EntriesFindVisitHideAndCount)
{
    zg::SimpleComponentRegistry registry;
    FakeComponent b("x", 0), a("x", 0), upper("x", 0), replacement("x", 0);
    registry.registerComponent("b", &b);
    registry.registerComponent("a.core", &a);
    registry.registerComponent("Z", &upper);
    registry.registerComponent(nullptr, &a);
    registry.registerComponent("null", nullptr);
    EXPECT_EQ(nullptr, registry.findComponent("null"));
    EXPECT_EQ(nullptr, registry.findComponent(nullptr));

    NameCollector all;
    registry.visitComponents(&all);
    std::vector<std::pair<std::string, vexal::Plexon*>> const byteOrder = {{"Z", &upper}, {"a.core", &a}, {"b", &b}};
    EXPECT_EQ(byteOrder, all.seen);
    registry.visitComponents(nullptr);

    // Hidden entries are still found but no longer visited.
    registry.hideComponent("a.core");
    registry.hideComponent("unknown");
    registry.hideComponent(nullptr);
    EXPECT_EQ(&a, registry.findComponent("a.core"));
    NameCollector visible;
    registry.visitComponents(&visible);
    std::vector<std::pair<std::string, vexal::Plexon*>> const withoutHidden = {{"Z", &upper}, {"b", &b}};
    EXPECT_EQ(withoutHidden, visible.seen);

    EXPECT_EQ(2, registry.adjustUseCount("b", 2));
    EXPECT_EQ(-1, registry.adjustUseCount("b", -3));
    EXPECT_EQ(0, registry.adjustUseCount("unknown", 5));
    EXPECT_EQ(0, registry.adjustUseCount(nullptr, 5));

    // Registering again replaces the entry: visible again, count back to 0.
    registry.registerComponent("a.core", &replacement);
    EXPECT_EQ(&replacement, registry.findComponent("a.core"));
    EXPECT_EQ(1, registry.adjustUseCount("a.core", 1));
    NameCollector again;
    registry.visitComponents(&again);
    EXPECT_EQ(3U, again.seen.size());

    registry.unregisterComponent("b");
    registry.unregisterComponent("unknown");
    registry.unregisterComponent(nullptr);
    EXPECT_EQ(nullptr, registry.findComponent("b"));
}

TEST(ComponentRegistry, ObtainComponentInterface)
{
    zg::SimpleComponentRegistry registry;
    FakeComponent uart("vexal.VOKA2", 1);
    registry.registerComponent("uart0", &uart);
    Recorder noRegistry;

    struct Case
    {
        char const* what;
        vexal::Plexon* holder;
        char const* component;
        char const* ifName;
        std::uint32_t revision;
        char const* error;  // null: success
    };
    Case const cases[] = {
        {"found", &registry, "uart0", "vexal.VOKA2", 0, nullptr},
        {"found at its revision", &registry, "uart0", "vexal.VOKA2", 1, nullptr},
        {"no holder", nullptr, "uart0", "vexal.VOKA2", 0, "componentRegistryInterface pointer may not be NULL"},
        {"no component name", &registry, nullptr, "vexal.VOKA2", 0, "componentName pointer may not be NULL"},
        {"no interface name", &registry, "uart0", nullptr, 0, "ifName pointer may not be NULL"},
        {"holder without registry", &noRegistry, "uart0", "vexal.VOKA2", 0, "ComponentRegistry interface not found"},
        {"unknown component", &registry, "uart1", "vexal.VOKA2", 0, "component not found in component registry"},
        {"unknown interface", &registry, "uart0", "vexal.Plexon", 0, "interface not found"},
        {"newer revision", &registry, "uart0", "vexal.VOKA2", 2, "interface not found"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error = "untouched";
        std::uint32_t actual = 99;
        vexal::Plexon* answer =
            zg::obtainComponentInterface(c.holder, c.component, c.ifName, c.revision, &actual, &error);
        if (c.error == nullptr) {
            EXPECT_EQ(&uart.answer, answer);
            EXPECT_EQ(1U, actual);
            EXPECT_EQ("untouched", error);
        } else {
            EXPECT_EQ(nullptr, answer);
            EXPECT_EQ(c.error, error);
        }
        // Without an error text the outcome is the same.
        EXPECT_EQ(answer, zg::obtainComponentInterface(c.holder, c.component, c.ifName, c.revision, nullptr, nullptr));
    }
}

}  // namespace
