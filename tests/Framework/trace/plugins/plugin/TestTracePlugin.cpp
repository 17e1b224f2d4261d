// A trace plug-in for the plug-in manager tests. It declares the interfaces it
// implements itself, in the slot order plug-ins are compiled against, and uses
// no header of the framework (its symbols stay inside it: hidden visibility,
// -Bsymbolic). Variants by definition:
// TEST_TRACE_PLUGIN_GOOD: factory revisions 0 and 1 (type "TRACE"), parameters
//   "trace-file" (text), "verbose" (boolean), "limit" (integer); instances at
//   revision 1.
// TEST_TRACE_PLUGIN_REV0: factory and instances at revision 0 only, the same
//   parameters.
// TEST_TRACE_PLUGIN_NULLPLEXON: GetPlexon returns null.
// TEST_TRACE_PLUGIN_NOFACTORY: GetPlexon's object offers no factory.
// TEST_TRACE_PLUGIN_NOENTRY: no entry point.
// TEST_TRACE_PLUGIN_TAVI: only taviInitPlugin.
// Every variant exports testTracePluginMade: one line per instance made, "name:
// id=value ..." with the values the factory received.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#define TEST_TRACE_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

// The records and interfaces as a plug-in compiles them, under the names the
// host gives them: a caller checking dynamic types (the undefined-behaviour
// sanitizer) knows the interfaces by name across libraries.
namespace vexal {

constexpr size_t kText = 1024;
struct VOKAParameterInfo_t
{
    uint32_t id;
    char name[kText];
    uint32_t dataType;
    char description[kText];
    uint32_t isRunTime;
    int64_t minValue;
    int64_t maxValue;
    int64_t defaultValue;
    char defaultString[kText];
};
struct VOKAParameterValue_t
{
    uint32_t parameterID;
    uint32_t dataType;
    int64_t intValue;
    char stringValue[kText];
};

class Plexon
{
public:
    virtual ~Plexon() = default;
    virtual Plexon* ObtainInterface(char const* name, uint32_t minRevision, uint32_t* actualRevision) = 0;
};

}  // namespace vexal

namespace RUVO {
namespace v0 {

class PluginFactory : public vexal::Plexon
{
public:
    virtual uint32_t GetNumberOfParameters() = 0;
    virtual uint32_t GetParameterInfos(vexal::VOKAParameterInfo_t* infos) = 0;
    virtual vexal::Plexon* Instantiate(char const* name, uint32_t count, vexal::VOKAParameterValue_t const* values) = 0;
    virtual void Release() = 0;
};

class PluginInstance : public vexal::Plexon
{
public:
    virtual uint32_t RegisterSimulation(vexal::Plexon* registry) = 0;
    virtual void Release() = 0;
    virtual char const* GetName() = 0;
};

}  // namespace v0

namespace v1 {

class PluginFactory : public v0::PluginFactory
{
public:
    virtual char const* GetType() = 0;
};

class PluginInstance : public v0::PluginInstance
{
public:
    virtual uint32_t RegisterSimulationForPhase(vexal::Plexon* registry, uint32_t phase) = 0;
    virtual bool SupportsRegistrationPhase(uint32_t phase) = 0;
    virtual uint32_t SetRegistrationPhases(std::set<uint32_t> const& phases) = 0;
};

}  // namespace v1
}  // namespace RUVO

namespace test_trace_plugin {

using vexal::Plexon;
using ParameterInfo = vexal::VOKAParameterInfo_t;
using ParameterValue = vexal::VOKAParameterValue_t;
using Factory = RUVO::v1::PluginFactory;
using Instance = RUVO::v1::PluginInstance;

#ifdef TEST_TRACE_PLUGIN_REV0
constexpr uint32_t kRevision = 0;
#else
constexpr uint32_t kRevision = 1;
#endif

std::string made;

class TestInstance : public Instance
{
public:
    explicit TestInstance(char const* name) : name_(name) {}
    Plexon* ObtainInterface(char const* name, uint32_t minRevision, uint32_t* actualRevision) override
    {
        if (std::strcmp(name, "PluginInstance0") != 0 || minRevision > kRevision)
            return nullptr;
        if (actualRevision != nullptr)
            *actualRevision = kRevision;
        return this;
    }
    uint32_t RegisterSimulation(Plexon*) override { return 0; }
    void Release() override { delete this; }
    char const* GetName() override { return name_.c_str(); }
    uint32_t RegisterSimulationForPhase(Plexon*, uint32_t) override { return 0; }
    bool SupportsRegistrationPhase(uint32_t) override { return false; }
    uint32_t SetRegistrationPhases(std::set<uint32_t> const&) override { return 0; }

private:
    std::string name_;
};

struct Parameter
{
    char const* name;
    uint32_t dataType;  // 1 text, 2 boolean, 3 integer
    int64_t defaultValue;
    char const* defaultString;
};
constexpr Parameter kParameters[] = {
    {"trace-file", 1, 0, "trace.txt"},
    {"verbose", 2, 0, ""},
    {"limit", 3, 100, ""},
};
constexpr uint32_t kFirstId = 40;  // the plug-in's own ids: 40, 41, 42

class TestFactory : public Factory
{
public:
    Plexon* ObtainInterface(char const* name, uint32_t minRevision, uint32_t* actualRevision) override
    {
#ifdef TEST_TRACE_PLUGIN_NOFACTORY
        (void)name;
        (void)minRevision;
        (void)actualRevision;
        return nullptr;
#else
        if (std::strcmp(name, "PluginFactory0") != 0 || minRevision > kRevision)
            return nullptr;
        if (actualRevision != nullptr)
            *actualRevision = kRevision;
        return this;
#endif
    }
    uint32_t GetNumberOfParameters() override
    {
        return 3;
    }
    uint32_t GetParameterInfos(ParameterInfo* infos) override
    {
        if (infos == nullptr)
            return 3;
        for (uint32_t i = 0; i < 3; ++i) {
            ParameterInfo& info = infos[i];
            std::memset(&info, 0, sizeof info);
            info.id = kFirstId + i;
            std::strcpy(info.name, kParameters[i].name);
            info.dataType = kParameters[i].dataType;
            std::strcpy(info.description, kParameters[i].name);
            info.defaultValue = kParameters[i].defaultValue;
            std::strcpy(info.defaultString, kParameters[i].defaultString);
        }
        return 0;
    }
    Plexon* Instantiate(char const* name, uint32_t count, ParameterValue const* values) override
    {
        made += name;
        made += ":";
        for (uint32_t i = 0; i < count; ++i) {
            made += " " + std::to_string(values[i].parameterID) + "=";
            made += values[i].dataType == 1 ? std::string(values[i].stringValue) : std::to_string(values[i].intValue);
        }
        made += "\n";
        return new TestInstance(name);
    }
    void Release() override {}
    char const* GetType() override
    {
        return "TRACE";
    }
};

}  // namespace test_trace_plugin

TEST_TRACE_PLUGIN_EXPORT char const* testTracePluginMade()
{
    return test_trace_plugin::made.c_str();
}

#if defined(TEST_TRACE_PLUGIN_NULLPLEXON)
TEST_TRACE_PLUGIN_EXPORT vexal::Plexon* GetPlexon()
{
    return nullptr;
}
#elif defined(TEST_TRACE_PLUGIN_TAVI)
TEST_TRACE_PLUGIN_EXPORT int taviInitPlugin(void const*)
{
    return 0;
}
#elif !defined(TEST_TRACE_PLUGIN_NOENTRY)
TEST_TRACE_PLUGIN_EXPORT vexal::Plexon* GetPlexon()
{
    static test_trace_plugin::TestFactory factory;
    return &factory;
}
#endif
