#include "Framework/components/VOKABase.h"
#include "Framework/components/generated/ComponentFactoryBase.h"
#include "Framework/components/generated/CompositionChildren.h"
#include "Framework/components/runtime/FennickComponent.h"

#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

// A platform of test components made as generated ones are: factories,
// a composition "top" with the children a (a composition holding b), c
// (parameters forced and filtered by top) and d.
namespace test_composition {

std::vector<std::string>& events()
{
    static std::vector<std::string> log;
    return log;
}

void record(std::string text)
{
    events().push_back(std::move(text));
}

std::string describe(zg::Params const& params)
{
    std::string text;
    for (auto const& entry : params)
        text += (text.empty() ? "" : ",") + entry.first + "=" + entry.second;
    return text;
}

// The debug view that a composition gets until generated views exist; it
// logs its deletion.
class RecordingView : public zg::VOKABase
{
public:
    explicit RecordingView(std::string const& name) : zg::VOKABase(name, nullptr), name_(name) {}
    ~RecordingView() override { record("view " + name_ + " deleted"); }

private:
    std::string name_;
};

vexal::VOKAParameterInfo_t const* leafParameters()
{
    static vexal::VOKAParameterInfo_t const parameters[] = {
        {0, "size", vexal::VOKA_PARAM_INT, "Size in bytes", 0, 0, 0xFFFF, 0x10, ""},
        {1, "mode", vexal::VOKA_PARAM_STRING, "Mode", 0, 0, 0, 0, "fast"},
        {2, "diagnostics", vexal::VOKA_PARAM_INT, "Diagnostics level", 1, 0, 3, 0, ""},
    };
    return parameters;
}

constexpr std::uint32_t kLeafParameterCount = 3;

// A component without children, binding what generated ones bind themselves.
class TestLeaf : public FennickComponent
{
public:
    TestLeaf(std::string const& path, zg::SimulationContext* context, zg::Params const& params)
        : FennickComponent(path.c_str(), context, params)
    {
        record("made " + getName() + " with " + describe(params));
        controlPort().configure.bindMember<&TestLeaf::configure>(this);
        controlPort().init.bindMember<&TestLeaf::init>(this);
        controlPort().reset.bindMember<&TestLeaf::reset>(this);
        controlPort().terminate.bindMember<&TestLeaf::terminate>(this);
        controlPort().loadApplicationFile.bindMember<&TestLeaf::loadApplicationFile>(this);
        bindDefaultBehaviours();
    }

    void loadApplicationFile(std::string const& fileName) { record("load " + getName() + " " + fileName); }

    void configure(zg::Params const& params)
    {
        record("configure " + getName() + " with " + describe(params));
        auto* view = new RecordingView(getName());
        setDebugView(view);
        view->setupParameters(leafParameters(), kLeafParameterCount, params);
    }
    void init()
    {
        deliverPendingMessages();
        record("init " + getName());
    }
    void reset(int level)
    {
        defaultReset(this, level);
        record("reset " + getName() + " " + std::to_string(level));
    }
    void terminate()
    {
        record("terminate " + getName());
        defaultTerminate(this);
    }
};

// A composition built from its rows, with its own configure as generated
// compositions have it.
class TestComposition : public FennickComponent
{
public:
    TestComposition(std::string const& path, zg::SimulationContext* context, zg::Params const& params,
                    Meridan_NMS::CompositionChildRow const* rows, std::size_t count)
        : FennickComponent(path.c_str(), context, params), children_(*this, rows, count)
    {
        message("made " + getName(), kSeverityInfo);
        controlPort().configure.bindMember<&TestComposition::configure>(this);
        children_.bindLifecycle();
        bindDefaultBehaviours();
    }

    void configure(zg::Params const& params)
    {
        children_.configure(params);
        record("configure " + getName());
        setDebugView(new RecordingView(getName()));
    }

    Meridan_NMS::CompositionChildren& children() { return children_; }

private:
    Meridan_NMS::CompositionChildren children_;
};

vexal::VOKATargetInfo_t const* targetInfo(char const* name)
{
    static std::vector<std::unique_ptr<vexal::VOKATargetInfo_t>> records;
    records.push_back(
        std::make_unique<vexal::VOKATargetInfo_t>(0, name, "", "1.0", "", "Peripheral", 0, false, 0, "", 0, "", false));
    return records.back().get();
}

class TestLeafFactory : public ComponentFactoryBase
{
public:
    void dereference() override { delete this; }
    zg::ComponentBase* instantiate(std::string const& name, zg::SimulationContext* context,
                                   zg::Params const& params) override
    {
        return new TestLeaf(name, context, params);
    }

protected:
    void describe() override
    {
        static vexal::VOKATargetInfo_t const* const info = targetInfo("TestLeaf");
        addTargetInfo({info, kLeafParameterCount, leafParameters(), "", nullptr}, "");
    }
};

class TestCompositionFactory : public ComponentFactoryBase
{
public:
    template <std::size_t N>
    TestCompositionFactory(char const* type, Meridan_NMS::CompositionChildRow const (&rows)[N])
        : type_(type), rows_(rows), count_(N)
    {
    }
    void dereference() override { delete this; }
    zg::ComponentBase* instantiate(std::string const& name, zg::SimulationContext* context,
                                   zg::Params const& params) override
    {
        return new TestComposition(name, context, params, rows_, count_);
    }

protected:
    void describe() override
    {
        addTargetInfo({targetInfo(type_), 0, nullptr, "", nullptr}, "");
        Meridan_NMS::CompositionChildren::publishChildren(*this, rows_, count_);
    }

private:
    char const* type_;
    Meridan_NMS::CompositionChildRow const* rows_;
    std::size_t count_;
};

zg::ComponentFactory* makeLeafFactory()
{
    return new TestLeafFactory;
}

Meridan_NMS::CompositionChildRow const kMidRows[] = {{"b", &makeLeafFactory, nullptr, nullptr, nullptr}};

zg::ComponentFactory* makeMidFactory()
{
    return new TestCompositionFactory("TestMid", kMidRows);
}

// What top decides about c: size is forced (and hidden), mode shown with
// another default, diagnostics with a narrower range and another default.
class ParameterFilter_c_of_TestLeaf_to_TestTop : public ParameterFilter
{
public:
    ParameterFilter_c_of_TestLeaf_to_TestTop()
    {
        vexal::VOKAParameterInfo_t& size = findOrAddOverride(overrides, "size");
        size.id = kHiddenIdWord;
        size.dataType = vexal::VOKA_PARAM_INT;
        size.defaultValue = 0x40;
        findOrAddOverride(overrides, "mode") =
            vexal::VOKAParameterInfo_t(1, "mode", vexal::VOKA_PARAM_STRING, "Mode as top runs it", 0, 0, 0, 0, "slow");
        findOrAddOverride(overrides, "diagnostics") =
            vexal::VOKAParameterInfo_t(2, "diagnostics", vexal::VOKA_PARAM_INT, "Level", 1, 0, 2, 1, "");
    }
};

ParameterFilter* makeFilterOfC()
{
    return new ParameterFilter_c_of_TestLeaf_to_TestTop;
}

char const* const kOverriddenOfC[] = {"mode", "diagnostics", nullptr};
Meridan_NMS::ForcedParameter const kForcedOfC[] = {{"size", "0x40"}, {nullptr, nullptr}};

Meridan_NMS::CompositionChildRow const kTopRows[] = {
    {"a", &makeMidFactory, nullptr, nullptr, nullptr},
    {"c", &makeLeafFactory, &makeFilterOfC, kOverriddenOfC, kForcedOfC},
    {"d", &makeLeafFactory, nullptr, nullptr, nullptr},
};

zg::ComponentFactory* makeTopFactory()
{
    return new TestCompositionFactory("TestTop", kTopRows);
}

std::vector<std::string> parameterNames(vexal::VOKA* view)
{
    vexal::VOKAParameterInfo_t infos[8];
    std::uint32_t count = 0;
    EXPECT_EQ(view->VOKAGetParameters(0, 8, &count, infos), vexal::VOKA_STATUS_OK);
    std::vector<std::string> names;
    for (std::uint32_t i = 0; i < count; ++i)
        names.push_back(std::string(infos[i].name) + "=" +
                        (infos[i].dataType == vexal::VOKA_PARAM_STRING ? std::string(infos[i].defaultString)
                                                                       : std::to_string(infos[i].defaultValue)));
    return names;
}

// The export wrapper's side: drives top's "$control" (as the link source)
// and logs the messages that come up.
class CompositionTest : public testing::Test
{
protected:
    void SetUp() override
    {
        events().clear();
        zg::ComponentFactory* factory = makeTopFactory();
        top_ = static_cast<TestComposition*>(zg::instantiateComponent(factory, "top", nullptr, kParams));
        factory->dereference();
        wrapper_.message.bind(this, &receive);
        zg::Port::connectToWithResult(&wrapper_, &top_->controlPort());
    }
    void TearDown() override { delete top_; }

    static void receive(void* /*context*/, std::string const& text, int severity)
    {
        record("message " + text + " " + std::to_string(severity));
    }

    FennickComponent* find(std::string const& name)
    {
        for (std::size_t i = 0; i < top_->children().size(); ++i) {
            auto* child = static_cast<FennickComponent*>(top_->children().child(i));
            if (name == child->getName())
                return child;
        }
        auto* a = static_cast<TestComposition*>(top_->children().child(0));
        return static_cast<FennickComponent*>(a->children().child(0));
    }

    zg::Params const kParams{
        {"a.b.size", "9"}, {"c.size", "5"}, {"c.diagnostics", "9"}, {"d.x", "1"}, {"top_only", "1"}};
    zg::ZGControlProtocol wrapper_;
    TestComposition* top_ = nullptr;
};

// c's user values: diagnostics=9 is clamped to the filter's 2, the absent
// mode takes the filter's default, size=5 gives way to the forced value.
TEST_F(CompositionTest, ChildrenAreMadeThroughTheirFactoriesWithTheirEntriesAndTheForcedValues)
{
    EXPECT_EQ(events(), (std::vector<std::string>{
                            "made b with size=9",
                            "made c with diagnostics=2,mode=slow,size=0x40",
                            "made d with x=1",
                        }));
    EXPECT_EQ(find("b")->getHierarchicalName(), "a.b");
    EXPECT_EQ(find("c")->getHierarchicalName(), "top.c");
    EXPECT_EQ(find("c")->getParent(), top_);
}

TEST_F(CompositionTest, ThePublishedParameterListHidesForcedEntries)
{
    std::vector<std::pair<std::string, std::vector<std::string>>> published;
    zg::ComponentFactory* factory = makeTopFactory();
    for (std::uint32_t i = 0; i < factory->getNumberOfTargetInfos(); ++i) {
        zg::TargetInfoEntry const* entry = factory->getTargetInfo(i);
        std::vector<std::string> names;
        for (std::uint32_t p = 0; p < entry->parameterCount; ++p)
            names.emplace_back(entry->parameterInfos[p].name);
        published.emplace_back(entry->instancePath, names);
    }
    factory->dereference();
    std::vector<std::string> const all{"size", "mode", "diagnostics"};
    std::vector<std::pair<std::string, std::vector<std::string>>> const expected{
        {"", {}}, {"a", {}}, {"a.b", all}, {"c", {"mode", "diagnostics"}}, {"d", all},
    };
    EXPECT_EQ(published, expected);
}

TEST_F(CompositionTest, LifecycleCallsTravelDownTheTreeInDeclarationOrder)
{
    events().clear();
    wrapper_.configure(kParams);
    wrapper_.init();
    wrapper_.reset(1);
    wrapper_.terminate();
    EXPECT_EQ(events(), (std::vector<std::string>{
                            "configure b with size=9",
                            "configure a",
                            "configure c with diagnostics=9,size=5",
                            "configure d with x=1",
                            "configure top",
                            "message made top 1",
                            "message made a 1",
                            "init b",
                            "init c",
                            "init d",
                            "reset b 1",
                            "reset c 1",
                            "reset d 1",
                            "terminate b",
                            "view b deleted",
                            "view a deleted",
                            "terminate c",
                            "view c deleted",
                            "terminate d",
                            "view d deleted",
                            "view top deleted",
                        }));
}

TEST_F(CompositionTest, ResetSkipsAnUnconnectedChildAfterTheCompositionsOwnMessages)
{
    wrapper_.configure(kParams);
    wrapper_.init();
    top_->children().port(1).disconnectFrom(find("c")->getPort("$control"));
    top_->setConfigurationError();
    events().clear();
    testing::internal::CaptureStderr();
    wrapper_.reset(3);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "the unconnected port is skipped, not called";
    EXPECT_EQ(events(), (std::vector<std::string>{
                            "message Shutting down due to prior errors. -2",
                            "reset b 3",
                            "reset d 3",
                        }));
    // Reconnected, so that terminate reaches c and deletes its view.
    zg::Port::connectToWithResult(&top_->children().port(1), find("c")->getPort("$control"));
    wrapper_.terminate();
}

TEST_F(CompositionTest, PopulateVOKAMapCollectsEveryViewUnderItsPathThroughTheFilters)
{
    wrapper_.configure(kParams);
    zg::ComponentBase::VOKAMap map{{"sys.top.d", nullptr}};
    wrapper_.populateVOKAMap(map, "sys.");
    std::vector<std::string> keys;
    for (auto const& entry : map)
        keys.push_back(entry.first);
    EXPECT_EQ(keys, (std::vector<std::string>{"sys.top", "sys.top.a", "sys.top.a.b", "sys.top.c", "sys.top.d"}));
    EXPECT_EQ(map["sys.top"], top_->getDebugView());
    EXPECT_EQ(map["sys.top.a.b"], find("b")->getDebugView());
    EXPECT_EQ(map["sys.top.d"], nullptr) << "an entry the caller holds keeps its interface";

    auto* viewOfC = static_cast<vexal::VOKA*>(find("c")->getDebugView());
    auto* seenOfC = static_cast<vexal::VOKA*>(map["sys.top.c"]);
    ASSERT_NE(seenOfC, nullptr);
    EXPECT_NE(seenOfC, viewOfC) << "a filtered child is seen through a parameter proxy";
    EXPECT_EQ(parameterNames(viewOfC), (std::vector<std::string>{"size=16", "mode=fast", "diagnostics=0"}));
    EXPECT_EQ(parameterNames(seenOfC), (std::vector<std::string>{"mode=slow", "diagnostics=1"}));

    zg::ComponentBase::VOKAMap again;
    wrapper_.populateVOKAMap(again, "");
    EXPECT_EQ(again.size(), 5u);
    EXPECT_EQ(again["top.c"], seenOfC) << "the own map is filled once";
    wrapper_.terminate();
}

// A file loaded through the composition's debug view reaches every child,
// nested ones through their composition, and is recorded with the
// composition.
TEST_F(CompositionTest, ADebuggerLoadReachesEveryChildAndIsRecorded)
{
    events().clear();
    top_->debugPort().LoadApplicationFile("app.axf");
    EXPECT_EQ(events(), (std::vector<std::string>{"load b app.axf", "load c app.axf", "load d app.axf"}));
    EXPECT_EQ(top_->applications(), (FennickComponent::ApplicationMap{{"app.axf", ""}}));
}

}  // namespace test_composition
