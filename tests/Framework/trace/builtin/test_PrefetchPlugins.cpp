#include "Framework/trace/builtin/PrefetchParameters.h"
#include "Framework/trace/builtin/PrefetchPlugins.h"
#include "Framework/trace/plugins/GenericPluginFactory.h"
#include "Framework/zg/interfaces/PlexonRegistry.h"
#include "Framework/zg/interfaces/SimpleComponentRegistry.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace test_prefetch_plugins {

std::string hex(uint64_t value)
{
    char text[24];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
    return text;
}

// A processor model's component that takes prefetch factories, standing in
// for the models outside the system.
template <class T>
class Model : public zg::FactoryPluginInterface<T>
{
public:
    using Factory = typename zg::FactoryPluginInterface<T>::Factory;

    vexal::Plexon* ObtainInterface(char const* name, uint32_t, uint32_t*) override
    {
        return std::string(name) == T::IFNAME() ? this : nullptr;
    }
    bool registerFactory(Factory* given, uint32_t major, uint32_t minor, uint32_t patch) override
    {
        factory = given;
        version = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
        return true;
    }

    Factory* factory = nullptr;
    std::string version;
};

struct Released
{
    void operator()(RUVO::v1::PluginInstance* instance) const { instance->Release(); }
};
using InstancePtr = std::unique_ptr<RUVO::v1::PluginInstance, Released>;

// Instantiates plug-in P with values, registers it with a simulation whose
// model takes P's factories and returns the model's plug-in object.
template <class P, class T>
std::unique_ptr<T> pluginThroughModel(std::vector<vexal::VOKAParameterValue_t> const& values, InstancePtr& instance)
{
    zg::GenericPluginFactory<P> factory;
    instance.reset(static_cast<RUVO::v1::PluginInstance*>(
        factory.Instantiate("dp", static_cast<uint32_t>(values.size()), values.data())));
    EXPECT_NE(nullptr, instance);
    vexal::PlexonRegistry registry("simulation", false);
    zg::SimpleComponentRegistry components;
    Model<T> model;
    registry.RegisterInterface("zg.ComponentRegistry", 0, &components);
    components.registerComponent(T::IFNAME(), &model);
    EXPECT_EQ(vexal::VOKA_STATUS_OK, instance->RegisterSimulation(&registry));
    EXPECT_EQ("11.23.25", model.version);
    if (!model.factory)
        return nullptr;
    return std::unique_ptr<T>(model.factory->create());
}

// ---- Instruction prefetch ----

class InstHost : public InstPrefetchHostInterface
{
public:
    explicit InstHost(bool allPresent) : allPresent(allPresent) {}
    bool isPresent(uint64_t address, uint32_t tag) override
    {
        log.push_back("present? " + hex(address) + " tag " + std::to_string(tag));
        return allPresent;
    }
    void prefetch(uint64_t address, uint32_t tag) override
    {
        log.push_back("prefetch " + hex(address) + " tag " + std::to_string(tag));
    }
    bool allPresent;
    std::vector<std::string> log;
};

struct Fetch
{
    uint64_t address;
    uint32_t code;
    uint64_t target;
    uint32_t targetCode;
    bool taken;
};

struct InstCase
{
    char const* name;
    uint32_t lineCount;
    uint32_t lineSize;
    bool allPresent;
    std::vector<Fetch> fetches;
    std::vector<std::string> expected;  // host calls of the last fetch
};

void PrintTo(InstCase const& c, std::ostream* os)
{
    *os << c.name;
}

class InstPrefetch : public testing::TestWithParam<InstCase>
{};

TEST_P(InstPrefetch, ExaminesTheLinesAfterTheFetch)
{
    InstCase const& param = GetParam();
    InstancePtr instance;
    std::unique_ptr<InstPrefetchPluginInterface> plugin =
        pluginThroughModel<InstPrefetchFactoryPlugin, InstPrefetchPluginInterface>({}, instance);
    ASSERT_NE(nullptr, plugin);
    InstHost host(param.allPresent);
    InstPrefetchHandlerInterface* handler = plugin->createHandler(&host, param.lineCount, 7, param.lineSize);
    ASSERT_NE(nullptr, handler);
    for (Fetch const& fetch : param.fetches) {
        host.log.clear();
        handler->onFetch(fetch.address, fetch.code, fetch.target, fetch.targetCode, fetch.taken, false, 0);
    }
    EXPECT_EQ(param.expected, host.log);
    handler->release();
}

INSTANTIATE_TEST_SUITE_P(
    Fetches, InstPrefetch,
    testing::Values(
        InstCase{"NextLineAbsent",
                 2,
                 64,
                 false,
                 {{0x1000, 0, 0, 0, false}},
                 {"present? 0x1004 tag 7", "prefetch 0x1004 tag 7", "present? 0x1044 tag 7", "prefetch 0x1044 tag 7",
                  "present? 0x1084 tag 7", "prefetch 0x1084 tag 7"}},
        InstCase{"NextLinePresent", 2, 64, true, {{0x1000, 0, 0, 0, false}}, {"present? 0x1004 tag 7"}},
        InstCase{"ByteCodeOneByteInstruction", 2, 64, true, {{0x1003, 2, 0, 0, false}}, {"present? 0x1004 tag 7"}},
        InstCase{
            "UnknownCodeKeepsUpperHalf", 2, 64, true, {{0x123456789, 9, 0, 0, false}}, {"present? 0x100000000 tag 7"}},
        InstCase{"TakenBranchMasksTarget", 2, 64, true, {{0x1000, 0, 0x2003, 1, true}}, {"present? 0x2002 tag 7"}},
        InstCase{"CatchUpOverSkippedLines",
                 1,
                 64,
                 true,
                 {{0x1000, 0, 0, 0, false}, {0x1080, 0, 0, 0, false}},
                 {"present? 0x1004 tag 7", "present? 0x1044 tag 7", "present? 0x1084 tag 7"}},
        InstCase{"CatchUpEndsAtTopOfAddressSpace",
                 1,
                 64,
                 true,
                 {{0xFFFFFFFFFFFFFF80ull, 0, 0, 0, false}, {0xFFFFFFFFFFFFFFF0ull, 0, 0, 0, false}},
                 {"present? 0xffffffffffffff84 tag 7", "present? 0xffffffffffffffc4 tag 7",
                  "present? 0xfffffffffffffff4 tag 7"}},
        InstCase{"RunEndsAtTopOfAddressSpace",
                 4,
                 64,
                 false,
                 {{0xFFFFFFFFFFFFFFA0ull, 0, 0, 0, false}},
                 {"present? 0xffffffffffffffa4 tag 7", "prefetch 0xffffffffffffffa4 tag 7",
                  "present? 0xffffffffffffffe4 tag 7", "prefetch 0xffffffffffffffe4 tag 7"}},
        InstCase{"ZeroLineSizeEnds",
                 2,
                 0,
                 true,
                 {{0x1000, 0, 0, 0, false}, {0x2000, 0, 0, 0, false}},
                 {"present? 0x1004 tag 7", "present? 0x2004 tag 7"}}),
    [](testing::TestParamInfo<InstCase> const& info) { return std::string(info.param.name); });

// ---- Data prefetch: binding and parameters ----

vexal::VOKAParameterValue_t intValue(uint32_t id, int64_t value)
{
    return vexal::VOKAParameterValue_t(id, vexal::VOKA_PARAM_INT, value, "");
}

struct BindCase
{
    uint32_t cluster;
    uint32_t subcluster;
    uint32_t core;
    bool bound;
};

TEST(DataPrefetchBinding, CoresBitmapSelectsCoresModulo64)
{
    InstancePtr instance;
    std::unique_ptr<DataPrefetchPluginInterface> plugin =
        pluginThroughModel<DataPrefetchFactoryPlugin, DataPrefetchPluginInterface>(
            {intValue(0, 1), intValue(1, 2), intValue(2, 0x5)}, instance);
    ASSERT_NE(nullptr, plugin);
    BindCase const cases[] = {{1, 2, 0, true},   {1, 2, 1, false}, {1, 2, 2, true},  {1, 2, 3, false}, {1, 2, 64, true},
                              {1, 2, 65, false}, {1, 2, 66, true}, {0, 2, 0, false}, {1, 0, 0, false}};
    for (BindCase const& c : cases) {
        SCOPED_TRACE(std::to_string(c.cluster) + "/" + std::to_string(c.subcluster) + "/" + std::to_string(c.core));
        EXPECT_EQ(c.bound, plugin->isBoundTo(c.cluster, c.subcluster, c.core));
    }

    // Without values every id reads as 0: no core is bound.
    std::unique_ptr<DataPrefetchPluginInterface> unbound =
        pluginThroughModel<DataPrefetchFactoryPlugin, DataPrefetchPluginInterface>({}, instance);
    ASSERT_NE(nullptr, unbound);
    EXPECT_FALSE(unbound->isBoundTo(0, 0, 0));
}

TEST(DataPrefetchParameters, BooleanTakesZeroToOneAndTrackerDefaultsTo100)
{
    std::vector<vexal::VOKAParameterInfo_t> infos;
    zg::prefetch::initPrefetchPluginParameterInfos(infos);
    ASSERT_EQ(11u, infos.size());
    EXPECT_STREQ("prefetch_all_levels", infos[7].name);
    EXPECT_EQ(vexal::VOKA_PARAM_BOOL, infos[7].dataType);
    EXPECT_EQ(0, infos[7].minValue);
    EXPECT_EQ(1, infos[7].maxValue);
    EXPECT_STREQ("pf_tracker_count", infos[4].name);
    EXPECT_EQ(100, infos[4].defaultValue);
    EXPECT_EQ(100, zg::prefetch::parameterValue({}, 9979));
}

// ---- Data prefetch: the stride-stream prefetcher ----

class DataHost : public DataPrefetchHostInterface
{
public:
    explicit DataHost(uint32_t levels) : levels(levels) {}
    uint32_t getCacheLevelCount() override { return levels; }
    bool isPresent(uint64_t address, uint64_t, uint32_t level) override
    {
        EXPECT_EQ(0xFFFFu, level);
        return present.count(address) != 0;
    }
    void prefetch(uint64_t address, uint64_t accessInfo, uint32_t level) override
    {
        EXPECT_EQ(0x77u, accessInfo);
        log.push_back(hex(address) + "@" + std::to_string(level));
    }
    uint32_t levels;
    std::set<uint64_t> present{0x90000, 0x100c0};
    std::vector<std::string> log;
};

struct DataCase
{
    char const* name;
    std::vector<vexal::VOKAParameterValue_t> values;
    bool reset;
    std::vector<uint64_t> accesses;  // 0x90000 and 0x100c0 are present, the rest absent
    std::vector<std::string> expectedPrefetches;
    char const* expectedWarnings;
    char const* expectedStatistics;
};

void PrintTo(DataCase const& c, std::ostream* os)
{
    *os << c.name;
}

class DataPrefetch : public testing::TestWithParam<DataCase>
{};

TEST_P(DataPrefetch, StreamsFollowConfirmedStrides)
{
    DataCase const& param = GetParam();
    InstancePtr instance;
    testing::internal::CaptureStderr();
    std::unique_ptr<DataPrefetchPluginInterface> plugin =
        pluginThroughModel<DataPrefetchFactoryPlugin, DataPrefetchPluginInterface>(param.values, instance);
    EXPECT_EQ(param.expectedWarnings, testing::internal::GetCapturedStderr());
    ASSERT_NE(nullptr, plugin);
    DataHost host(3);
    std::unique_ptr<DataPrefetchHandlerInterface> handler(plugin->createHandler(&host));
    ASSERT_NE(nullptr, handler);
    if (param.reset)
        handler->reset();
    for (uint64_t address : param.accesses)
        handler->onAccess(1, 2, address, 0x77);
    EXPECT_EQ(param.expectedPrefetches, host.log);
    testing::internal::CaptureStdout();
    handler->finish();
    EXPECT_EQ(param.expectedStatistics, testing::internal::GetCapturedStdout());
}

INSTANTIATE_TEST_SUITE_P(
    Accesses, DataPrefetch,
    testing::Values(DataCase{"ThreeMissesStartAStream",
                             {},
                             true,
                             {0x10000, 0x10040, 0x10080, 0x90000},
                             {"0x100c0@65535"},
                             "",
                             "dp: 1 prefetches issued\ndp: 0 hits detected on recent prefetches\n"},
                    DataCase{"AllLevels",
                             {vexal::VOKAParameterValue_t(9978, vexal::VOKA_PARAM_BOOL, 1, "")},
                             true,
                             {0x10000, 0x10040, 0x10080, 0x90000},
                             {"0x100c0@0", "0x100c0@1", "0x100c0@2"},
                             "",
                             "dp: 1 prefetches issued\ndp: 0 hits detected on recent prefetches\n"},
                    DataCase{"FourMissesHoldBack",
                             {},
                             true,
                             {0x10000, 0x10040, 0x10080, 0x100c4, 0x90000},
                             {},
                             "",
                             "dp: 0 prefetches issued\ndp: 0 hits detected on recent prefetches\n"},
                    DataCase{"HitOnRecentPrefetch",
                             {},
                             true,
                             {0x10000, 0x10040, 0x10080, 0x90000, 0x100c0},
                             {"0x100c0@65535", "0x10100@65535"},
                             "",
                             "dp: 2 prefetches issued\ndp: 1 hits detected on recent prefetches\n"},
                    DataCase{"AccessTooFarAllocatesNewEntry",
                             {intValue(9976, 12), intValue(9974, 2)},
                             true,
                             {0x10000, 0x10100, 0x10040, 0x10080, 0x90000},
                             {"0x100c0@65535"},
                             "",
                             "dp: 1 prefetches issued\ndp: 0 hits detected on recent prefetches\n"},
                    DataCase{"OutOfRangeValuesFallBack",
                             {intValue(9974, 0), intValue(9975, 0), intValue(9973, 64),
                              vexal::VOKAParameterValue_t(9978, vexal::VOKA_PARAM_BOOL, 2, "")},
                             true,
                             {0x10000, 0x10040, 0x10080, 0x90000},
                             {"0x100c0@65535"},
                             "WARNING: dp: value 0 of parameter \"lfb_entries\" is outside 1 to 1024; using 8\n"
                             "WARNING: dp: value 0 of parameter \"pf_count\" is outside 1 to 1024; using 4\n"
                             "WARNING: dp: value 64 of parameter \"history_length\" is outside 1 to 63; using 12\n"
                             "WARNING: dp: value 2 of parameter \"prefetch_all_levels\" is outside 0 to 1; using 0\n",
                             "dp: 1 prefetches issued\ndp: 0 hits detected on recent prefetches\n"},
                    DataCase{"AccessBeforeResetDoesNothing",
                             {},
                             false,
                             {0x10000, 0x10040, 0x10080, 0x90000},
                             {},
                             "",
                             "dp: 0 prefetches issued\ndp: 0 hits detected on recent prefetches\n"}),
    [](testing::TestParamInfo<DataCase> const& info) { return std::string(info.param.name); });

}  // namespace test_prefetch_plugins
