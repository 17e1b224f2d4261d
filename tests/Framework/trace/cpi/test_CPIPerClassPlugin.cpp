// The CPI plug-in as a processor model uses it: instantiated with a
// definition file, registered with a simulation whose stand-in model takes
// its factory, then asked for interfaces, handlers and CPI values.

#include "Framework/trace/cpi/CPIPerClassPlugin.h"
#include "Framework/trace/plugins/GenericPluginFactory.h"
#include "Framework/zg/interfaces/PlexonRegistry.h"
#include "Framework/zg/interfaces/SimpleComponentRegistry.h"

#include "tests/support/TempDir.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace test_cpi_per_class_plugin {

// Code types as the processor model passes them.
constexpr int32_t kA32 = 0;
constexpr int32_t kThumb = 1;
// The one named code type that ComputeCpi does not serve: it prints an error and answers 0.0, as
// it does for numbers outside this list.
constexpr int32_t kByteCode = 2;
constexpr int32_t kT2EE = 3;
constexpr int32_t kA64 = 4;

// Three CPU types; OrphanCore gets no profile. The A32 class LoadA32 has
// CPI 3 everywhere except on BigCore (6); LittleCore differs in its A64
// default. Thumb has a 16-bit and a 32-bit class whose patterns overlap in
// the low halfword.
constexpr char const kMainFile[] = "# CPU types and their mapping\n"
                                   "DefineCpuType BigCore ISets=A32,A64,Thumb,T2EE\n"
                                   "DefineCpuType LittleCore ISets=A32,A64,Thumb,T2EE\n"
                                   "DefineCpuType OrphanCore ISets=A32\n"
                                   "MapCpu cluster0.core* ToCpuType=BigCore\n"
                                   "MapCpu *.core1 ToCpuType=LittleCore\n"
                                   "MapCpu *.orphan ToCpuType=OrphanCore\n"
                                   "\n"
                                   "Defaults ISet=A32 Cpi=1.5\n"
                                   "Defaults ISet=Thumb Cpi=1.25\n"
                                   "Defaults ISet=T2EE Cpi=3.5\n"
                                   "Defaults ISet=A64 Cpi=0.75\n"
                                   "Defaults ISet=A64 Cpi=2.5 CpuType=LittleCore\n"
                                   "DefineClass LoadA32 Mask=0x0C000000 Value=0x04000000 ISet=A32\n"
                                   "DefineClass Thumb16 Mask=0xF800 Value=0x4800 ISet=Thumb\n"
                                   "DefineClass Thumb32 Mask=0xF8000000 Value=0xF8000000 ISet=Thumb\n"
                                   "DefineCpi LoadA32 ISet=A32 Cpi=3\n"
                                   "DefineCpi LoadA32 ISet=A32 Cpi=6 CpuType=BigCore\n"
                                   "DefineCpi Thumb16 ISet=Thumb Cpi=2\n"
                                   "DefineCpi Thumb32 ISet=Thumb Cpi=5\n";

// Reads, but names a class that nothing defines: the model build fails.
constexpr char const kUndefinedClassFile[] = "DefineCpi Nothing ISet=A32 Cpi=2\n";

// Under LoadA32's mask, 0x04000000 & 0x0C000000 gives 0x04000000, a match. kStoreWord gives
// 0x08000000, which no class in kMainFile claims, so it costs the A32 default of 1.5 until a file
// defining Store is loaded.
constexpr uint32_t kLoadWord = 0x04000000;   // LoadA32
constexpr uint32_t kStoreWord = 0x08000000;  // Store, defined by a later file

// A processor model's component that takes CPI factories, standing in for
// the models outside the system.
class ModelStandIn : public zg::FactoryPluginInterface<CPIPluginInterface>
{
public:
    // Null, for another name or with answers switched off, is what makes the plug-in report the
    // model as not compatible. The requested version is ignored.
    vexal::Plexon* ObtainInterface(char const* name, uint32_t, uint32_t*) override
    {
        return answers && std::string(name) == "CPIPluginInterface" ? this : nullptr;
    }
    // The version is recorded before accepts is looked at, so a refused registration can still be
    // checked for the version it offered. The factory is kept only on acceptance.
    bool registerFactory(Factory* given, uint32_t major, uint32_t minor, uint32_t patch) override
    {
        version = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
        if (accepts)
            factory = given;
        return accepts;
    }

    bool answers = true;
    bool accepts = true;
    // Borrowed: the factory is the plug-in instance itself, so this pointer must not be used once
    // that instance is released.
    Factory* factory = nullptr;
    std::string version;
};

// Plug-in instances are handed back through Release() rather than deleted, so the smart pointer
// needs its own deleter.
struct Released
{
    void operator()(RUVO::v1::PluginInstance* instance) const { instance->Release(); }
};
using InstancePtr = std::unique_ptr<RUVO::v1::PluginInstance, Released>;

// Returns a handler to the interface that made it. The plugin pointer is borrowed, so each handler
// has to go before its interface does. A unique_ptr holding null never calls this, so a failed
// createHandler needs no special care.
struct HandlerReleaser
{
    CPIPluginInterface* plugin;
    void operator()(zg::CpiPluginHandlerInterface* handler) const { plugin->releaseHandler(handler); }
};
using HandlerPtr = std::unique_ptr<zg::CpiPluginHandlerInterface, HandlerReleaser>;

struct Output
{
    std::string out;
    std::string err;
};

// Runs body and returns what it printed on each stream. GoogleTest allows one open capture per
// stream, so calls must not be nested, nor made while a test has its own CaptureStdout open.
template <class F>
Output captured(F&& body)
{
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    body();
    Output output;
    output.out = testing::internal::GetCapturedStdout();
    output.err = testing::internal::GetCapturedStderr();
    return output;
}

// Holds one instance, one interface made from it and the model that received its factory. Tests
// fill these through loadMain() or by hand, and keep their handlers as locals so that these are
// released before TearDown runs.
class CpiPlugin : public testing::Test
{
protected:
    // A fatal failure here skips the test body, so no test goes on to write files without a
    // directory.
    void SetUp() override { ASSERT_FALSE(dir_.path().empty()); }
    // The interface goes before the instance whose factory created it. The capture swallows the
    // line that the instance prints on destruction.
    void TearDown() override
    {
        testing::internal::CaptureStdout();
        plugin_.reset();
        instance_.reset();
        testing::internal::GetCapturedStdout();
    }

    // Gives back the path of the new file by value. Callers that pass .c_str() straight on rely on
    // the temporary living until the end of the full expression, which covers the call that reads
    // the file.
    std::string write(std::string const& name, std::string const& text) { return dir_.write(name, text); }

    /// Instantiates the plug-in through its factory as the plug-in manager
    /// does, with a cpi_file value when path is given; what construction
    /// printed goes to output.
    InstancePtr instantiate(char const* path, Output& output, char const* name = "CPI.CPIPerClass")
    {
        // With a null path the list stays empty, the count passed is 0 and the plug-in defers its
        // load.
        std::vector<vexal::VOKAParameterValue_t> values;
        // Id 0 is the one the plug-in reads the file name from; a value under another id leaves
        // the load deferred.
        if (path)
            values.emplace_back(0, vexal::VOKA_PARAM_STRING, 0, path);
        InstancePtr instance;
        output = captured([&] {
            instance.reset(static_cast<RUVO::v1::PluginInstance*>(
                factory_.Instantiate(name, static_cast<uint32_t>(values.size()), values.data())));
        });
        return instance;
    }

    /// Registers the instance with a simulation whose model takes CPI
    /// factories; returns what the model was handed.
    CPIPluginInterface* interfaceThroughModel(RUVO::v1::PluginInstance* instance)
    {
        // The registry and the component list are locals that end with this function. What
        // outlasts it is model_, which holds the factory the plug-in registered.
        vexal::PlexonRegistry simulation("simulation", false);
        zg::SimpleComponentRegistry components;
        // The plug-in reaches the model in steps: the simulation gives the component registry,
        // that gives the component by name, and the component gives its interface. All of it must
        // be in place before RegisterSimulation, which returns OK without offering the factory
        // when no model is found.
        simulation.RegisterInterface("zg.ComponentRegistry", 0, &components);
        components.registerComponent("CPIPluginInterface", &model_);
        EXPECT_EQ(vexal::VOKA_STATUS_OK, instance->RegisterSimulation(&simulation));
        EXPECT_EQ("11.23.25", model_.version);
        if (!model_.factory)
            return nullptr;
        // The caller owns the result, which is null when no usable CPI file was loaded. create()
        // prints a line either way, so callers capture standard output around this function.
        return model_.factory->create();
    }

    /// The plug-in loaded from kMainFile, and an interface from it.
    void loadMain()
    {
        // The ASSERTs return from this function only, so tests wrap the call in
        // ASSERT_NO_FATAL_FAILURE to stop as well.
        Output output;
        instance_ = instantiate(write("main.cpi", kMainFile).c_str(), output);
        ASSERT_NE(nullptr, instance_);
        ASSERT_EQ("CPIPerClassPlugin: constructed - CPI file loaded correctly\n", output.out);
        ASSERT_EQ("", output.err);
        testing::internal::CaptureStdout();
        plugin_.reset(interfaceThroughModel(instance_.get()));
        testing::internal::GetCapturedStdout();
        ASSERT_NE(nullptr, plugin_);
    }

    // Needs plugin_ to be set, and the result must not outlive it. The printed text is dropped
    // unless output is given.
    HandlerPtr handler(char const* instanceName, char const* typeName, Output* output = nullptr)
    {
        // The deleter is bound to the interface before the handler exists, so whatever
        // createHandler returns goes back to the same interface.
        HandlerPtr made(nullptr, HandlerReleaser{plugin_.get()});
        Output printed = captured([&] { made.reset(plugin_->createHandler(instanceName, typeName)); });
        if (output)
            *output = printed;
        return made;
    }

    // Declared ahead of instance_, so the factory that instantiated the plug-in is destroyed after
    // it.
    zg::GenericPluginFactory<CPIPerClassPlugin> factory_;
    ModelStandIn model_;
    InstancePtr instance_;
    std::unique_ptr<CPIPluginInterface> plugin_;

private:
    zg_test::TempDir dir_{"cpi_plugin"};
};

// Runs each way of passing the file name through construction, create() and destruction. A bad
// file never stops the instance from being made; it shows in the messages and in create()
// returning null.
TEST_F(CpiPlugin, ConstructionLogsHowTheFileLoaded)
{
    struct Case
    {
        char const* name;
        std::vector<std::pair<uint32_t, std::string>> values;  // file names are made paths
        char const* constructed;                               // standard output of construction
        std::string errors;
        bool createGivesInterface;
    };
    std::string const good = write("good.cpi", kMainFile);
    std::string const undefined = write("undefined.cpi", kUndefinedClassFile);
    // Never written, so opening it fails although its directory exists.
    std::string const missing = good + ".missing";
    Case const cases[] = {
        {"no values", {}, "CPIPerClassPlugin: constructed - The CPI file load has been deferred\n", "", false},
        {"no value with id 0",
         {{1, good}},
         "CPIPerClassPlugin: constructed - The CPI file load has been deferred\n",
         "",
         false},
        {"good file", {{0, good}}, "CPIPerClassPlugin: constructed - CPI file loaded correctly\n", "", true},
        {"first id 0 wins",
         {{1, missing}, {0, good}, {0, missing}},
         "CPIPerClassPlugin: constructed - CPI file loaded correctly\n",
         "",
         true},
        {"file cannot be opened", {{0, missing}}, "", "ERROR [" + missing + "] File could not be opened\n", false},
        {"model built with errors",
         {{0, undefined}},
         "CPIPerClassPlugin: constructed - Original CPI file had errors unfortunately\n",
         "ERROR: Instruction Class or Group 'Nothing' has no definition, when Instruction Set is 'A32' and the CPU "
         "Type is 'Default Orvan Core'.\n",
         false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<vexal::VOKAParameterValue_t> values;
        // Binding by reference matters: path.c_str() points into the case table and stays valid
        // for Instantiate. A copied pair would die at the end of each pass and leave the stored
        // pointer dangling.
        for (auto const& [id, path] : c.values)
            values.emplace_back(id, vexal::VOKA_PARAM_STRING, 0, path.c_str());
        InstancePtr instance;
        // The instance name given is not the plug-in's name.
        Output const made = captured([&] {
            instance.reset(static_cast<RUVO::v1::PluginInstance*>(
                factory_.Instantiate("anything", static_cast<uint32_t>(values.size()), values.data())));
        });
        ASSERT_NE(nullptr, instance);
        // When the file cannot be opened nothing is expected here: the error line on the other
        // stream takes the place of the "constructed" line.
        EXPECT_EQ(c.constructed, made.out);
        EXPECT_EQ(c.errors, made.err);
        EXPECT_STREQ("CPIPerClassPlugin", instance->GetName());

        // Casts across to the factory interface of the same object, so create() can be tried
        // without registering with a simulation.
        auto* const factory = dynamic_cast<zg::FactoryPluginInterface<CPIPluginInterface>::Factory*>(instance.get());
        ASSERT_NE(nullptr, factory);
        // Asking twice shows that the answer is repeatable, whether it is an interface or null.
        // Each interface is destroyed within its pass, before the instance is released.
        for (int call = 0; call < 2; ++call) {
            std::unique_ptr<CPIPluginInterface> made;
            Output const create = captured([&] { made.reset(factory->create()); });
            EXPECT_EQ(c.createGivesInterface, made != nullptr);
            EXPECT_EQ(c.createGivesInterface ? "CPIPerClassPlugin: create() returns a interface\n"
                                             : "CPIPerClassPlugin: create() returned a null interface\n",
                      create.out);
        }
        // Releases inside the capture so the destructor's message can be checked. The factory
        // pointer is dead from here on.
        Output const released = captured([&] { instance.reset(); });
        EXPECT_EQ("CPIPerClassPlugin: destructed\n", released.out);
    }
}

// A missing model is no error, since a simulation may have nothing that takes CPI factories. A
// model that is present but lacks the interface or refuses the factory makes registration fail.
TEST_F(CpiPlugin, RegistrationOffersTheFactoryToTheModel)
{
    struct Case
    {
        char const* name;
        bool registered;
        bool answers;
        bool accepts;
        vexal::VOKAReturn_t result;
        char const* errors;
    };
    Case const cases[] = {
        {"no model", false, true, true, vexal::VOKA_STATUS_OK, ""},
        {"model takes it", true, true, true, vexal::VOKA_STATUS_OK, ""},
        {"model without the interface", true, false, true, vexal::VOKA_STATUS_GeneralError,
         "CPIPerClassPlugin: ERROR - Simulation CPIPluginInterface is not compatible\n"},
        {"model refuses", true, true, false, vexal::VOKA_STATUS_GeneralError,
         "CPIPerClassPlugin: ERROR - Failed to register factory through CPIPluginInterface\n"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        Output construction;
        // No file is given: the factory is offered even while the load is deferred.
        InstancePtr instance = instantiate(nullptr, construction, "anything");
        ASSERT_NE(nullptr, instance);
        // A fresh model for each case, so a factory or version left by the previous one cannot
        // satisfy the checks.
        ModelStandIn model;
        model.answers = c.answers;
        model.accepts = c.accepts;
        vexal::PlexonRegistry simulation("simulation", false);
        zg::SimpleComponentRegistry components;
        simulation.RegisterInterface("zg.ComponentRegistry", 0, &components);
        if (c.registered)
            components.registerComponent("CPIPluginInterface", &model);
        // A model registered under another plug-in's name is not offered it.
        ModelStandIn other;
        components.registerComponent("InstPrefetchPluginInterface", &other);
        vexal::VOKAReturn_t result = vexal::VOKA_STATUS_OK;
        Output const output = captured([&] { result = instance->RegisterSimulation(&simulation); });
        EXPECT_EQ(c.result, result);
        EXPECT_EQ(c.errors, output.err);
        EXPECT_EQ("", output.out);
        // All three conditions are needed for the model to end up with a factory.
        EXPECT_EQ(c.registered && c.answers && c.accepts, model.factory != nullptr);
        EXPECT_EQ(nullptr, other.factory);
        // Covers the refusing model too, because the version is recorded before the refusal.
        if (c.registered && c.answers) {
            EXPECT_EQ("11.23.25", model.version);
        }
        // Released explicitly while the model and registries still exist. Left to scope exit, the
        // instance would go last, as it was declared before them.
        testing::internal::CaptureStdout();
        instance.reset();
        testing::internal::GetCapturedStdout();
    }
}

// A matching map decides the CPU type and overrides the type name passed in. Without a match the
// type name is used, and a type with no profile gets the default one.
TEST_F(CpiPlugin, CreateHandlerMapsInstancesToProfiles)
{
    ASSERT_NO_FATAL_FAILURE(loadMain());
    struct Case
    {
        char const* instance;
        char const* type;
        char const* printed;
        // Together the two values tell the profiles apart: 6 and 0.75 mean BigCore, 3 and 2.5
        // LittleCore, 3 and 0.75 the default profile.
        double a32Load;  // CPI of kLoadWord in A32
        double a64;      // CPI of any A64 word
    };
    Case const cases[] = {
        // Both maps match: the one added first wins.
        {"cluster0.core1", "LittleCore",
         "CPIPerClassPlugin: Requested Core Perfomance Profile for Instance:\"cluster0.core1\" of Type:\"LittleCore\"\n"
         "CPIPerClassPlugin:cluster0.core1 matched cluster0.core* (mapped to BigCore)\n",
         6.0, 0.75},
        {"cluster1.core1", "BigCore",
         "CPIPerClassPlugin: Requested Core Perfomance Profile for Instance:\"cluster1.core1\" of Type:\"BigCore\"\n"
         "CPIPerClassPlugin:cluster1.core1 matched *.core1 (mapped to LittleCore)\n",
         3.0, 2.5},
        // No map: the type name chooses the profile, exactly as spelt.
        {"cpu", "BigCore",
         "CPIPerClassPlugin: Requested Core Perfomance Profile for Instance:\"cpu\" of Type:\"BigCore\"\n", 6.0, 0.75},
        {"cpu", "bigcore",
         "CPIPerClassPlugin: Requested Core Perfomance Profile for Instance:\"cpu\" of Type:\"bigcore\"\n", 3.0, 0.75},
        // A mapped CPU type without a profile falls back silently.
        {"x.orphan", "LittleCore",
         "CPIPerClassPlugin: Requested Core Perfomance Profile for Instance:\"x.orphan\" of Type:\"LittleCore\"\n"
         "CPIPerClassPlugin:x.orphan matched *.orphan (mapped to OrphanCore)\n",
         3.0, 0.75},
        {"", "", "CPIPerClassPlugin: Requested Core Perfomance Profile for Instance:\"\" of Type:\"\"\n", 3.0, 0.75},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(std::string(c.instance) + " / " + c.type);
        Output output;
        HandlerPtr const made = handler(c.instance, c.type, &output);
        ASSERT_NE(nullptr, made);
        EXPECT_EQ(c.printed, output.out);
        EXPECT_EQ("", output.err);
        EXPECT_EQ(c.a32Load, made->ComputeCpi(kLoadWord, kA32));
        // kMainFile defines no A64 class, so the word is irrelevant and the profile's A64 default
        // comes back.
        EXPECT_EQ(c.a64, made->ComputeCpi(0x12345678, kA64));
    }
}

TEST_F(CpiPlugin, ComputeCpiSearchesTheTableOfTheCodeType)
{
    ASSERT_NO_FATAL_FAILURE(loadMain());
    // "cpu" matches no map, so the type name selects LittleCore, whose own A64 default explains
    // the 2.5 below.
    HandlerPtr const core = handler("cpu", "LittleCore");
    ASSERT_NE(nullptr, core);
    struct Case
    {
        int32_t codeType;
        // For Thumb the whole word matters. 0xF8004800 fits Thumb16 in its low halfword and
        // Thumb32 in its top bits, yet yields 5. 0xE8004800 has 11101 on top, misses Thumb32 and
        // falls to the default 1.25.
        uint32_t word;
        double cpi;
        char const* errors;
    };
    Case const cases[] = {
        {kA32, kLoadWord, 3.0, ""},
        {kA32, 0x00000000, 1.5, ""},
        {kThumb, 0x00004800, 2.0, ""},
        // Top five bits 11111: a 32-bit instruction, only 32-bit classes.
        {kThumb, 0xF8004800, 5.0, ""},
        // 11101 and 11110 are 32-bit too: the 16-bit class is not searched
        // even though its pattern matches the low halfword.
        {kThumb, 0xE8004800, 1.25, ""},
        {kThumb, 0xF0004800, 1.25, ""},
        // Anything else is a 16-bit instruction.
        {kThumb, 0xC0004800, 2.0, ""},
        {kT2EE, 0x00004800, 3.5, ""},
        {kA64, kLoadWord, 2.5, ""},
        {kByteCode, kLoadWord, 0.0, "CPIPerClas plugin doesn't support Quindle Code\n"},
        {5, kLoadWord, 0.0, "Unknown code type passed to ComputeCpi\n"},
        {-1, kLoadWord, 0.0, "Unknown code type passed to ComputeCpi\n"},
        {INT32_MIN, kLoadWord, 0.0, "Unknown code type passed to ComputeCpi\n"},
        {INT32_MAX, kLoadWord, 0.0, "Unknown code type passed to ComputeCpi\n"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(std::to_string(c.codeType) + " " + std::to_string(c.word));
        // Starts at a value no case expects, so the 0.0 for unsupported code types is known to
        // come from the call.
        double cpi = -1.0;
        Output const output = captured([&] { cpi = core->ComputeCpi(c.word, c.codeType); });
        EXPECT_EQ(c.cpi, cpi);
        EXPECT_EQ(c.errors, output.err);
        EXPECT_EQ("", output.out);
    }
}

// With no classes defined, every word costs its set's default. T32 in the file sets the Thumb
// default, and sets without a Defaults line cost 1.0.
TEST_F(CpiPlugin, DefaultsOnlyGiveEachSetItsDefault)
{
    Output output;
    instance_ =
        instantiate(write("defaults.cpi", "Defaults ISet=A32 Cpi=2\nDefaults ISet=T32 Cpi=3\n").c_str(), output);
    ASSERT_NE(nullptr, instance_);
    EXPECT_EQ("CPIPerClassPlugin: constructed - CPI file loaded correctly\n", output.out);
    testing::internal::CaptureStdout();
    plugin_.reset(interfaceThroughModel(instance_.get()));
    testing::internal::GetCapturedStdout();
    ASSERT_NE(nullptr, plugin_);
    HandlerPtr const core = handler("core", "NoSuchType");
    ASSERT_NE(nullptr, core);
    // Includes both widths of Thumb instruction: 0xF8004800 and 0xFFFFFFFF start with 11111 and
    // are 32-bit, the others 16-bit.
    for (uint32_t word : {0x00000000u, 0x04000000u, 0xF8004800u, 0xFFFFFFFFu, 0x00004800u}) {
        SCOPED_TRACE(word);
        EXPECT_EQ(2.0, core->ComputeCpi(word, kA32));
        EXPECT_EQ(3.0, core->ComputeCpi(word, kThumb));
        EXPECT_EQ(1.0, core->ComputeCpi(word, kT2EE));
        EXPECT_EQ(1.0, core->ComputeCpi(word, kA64));
    }
}

// A later file adds to the loaded model instead of replacing it, and handlers made beforehand see
// the additions at once.
TEST_F(CpiPlugin, LoadCpiFileGrowsTheModelUnderExistingHandlers)
{
    ASSERT_NO_FATAL_FAILURE(loadMain());
    HandlerPtr const big = handler("cpu", "BigCore");
    ASSERT_NE(nullptr, big);
    ASSERT_EQ(6.0, big->ComputeCpi(kLoadWord, kA32));
    // No class claims this word yet, so it costs the A32 default; the 7 expected after the load
    // shows the change.
    ASSERT_EQ(1.5, big->ComputeCpi(kStoreWord, kA32));

    // Neither a missing file nor a null path changes anything.
    Output output = captured([&] { EXPECT_FALSE(plugin_->loadCpiFile((std::string(kMainFile) + ".x").c_str())); });
    output = captured([&] { EXPECT_FALSE(plugin_->loadCpiFile(nullptr)); });
    EXPECT_EQ("", output.out + output.err);

    // Many new profiles: those made earlier must not move.
    std::string extra = "DefineClass Store Mask=0x0C000000 Value=0x08000000 ISet=A32\n"
                        "DefineCpi Store ISet=A32 Cpi=7\n";
    // Extra0 gets an A32 default of 10 and so on up to Extra39 with 49, so each new profile can be
    // recognised by its default.
    for (int i = 0; i < 40; ++i) {
        std::string const type = "Extra" + std::to_string(i);
        extra += "DefineCpuType " + type + " ISets=A32\n";
        extra += "Defaults ISet=A32 Cpi=" + std::to_string(10 + i) + " CpuType=" + type + "\n";
    }
    bool loaded = false;
    output = captured([&] { loaded = plugin_->loadCpiFile(write("extra.cpi", extra).c_str()); });
    EXPECT_TRUE(loaded);
    EXPECT_EQ("", output.out);
    EXPECT_EQ("", output.err);
    // The first file's BigCore entry survives the load, and the handler still reaches its profile
    // after 40 more were added.
    EXPECT_EQ(6.0, big->ComputeCpi(kLoadWord, kA32));
    EXPECT_EQ(7.0, big->ComputeCpi(kStoreWord, kA32));
    HandlerPtr const extra39 = handler("cpu", "Extra39");
    ASSERT_NE(nullptr, extra39);
    // Word 0 masks to 0, which is neither LoadA32 nor Store, so the profile's own default of 10 +
    // 39 applies.
    EXPECT_EQ(49.0, extra39->ComputeCpi(0, kA32));
    // The class CPI given without a CpuType reaches this later profile as well, and wins over its
    // default of 49.
    EXPECT_EQ(3.0, extra39->ComputeCpi(kLoadWord, kA32));
    EXPECT_EQ(7.0, extra39->ComputeCpi(kStoreWord, kA32));

    // A file that reads but does not build: false, the model's error, and
    // the handlers keep working.
    output = captured([&] { loaded = plugin_->loadCpiFile(write("undefined.cpi", kUndefinedClassFile).c_str()); });
    // loaded was true from the previous file, so false here can only come from this call.
    EXPECT_FALSE(loaded);
    EXPECT_EQ("", output.out);
    EXPECT_EQ("ERROR: Instruction Class or Group 'Nothing' has no definition, when Instruction Set is 'A32' and the "
              "CPU Type is 'Default Orvan Core'.\n",
              output.err);
    EXPECT_EQ(7.0, big->ComputeCpi(kStoreWord, kA32));
}

// Loads a file through one interface and reads the effect through a handler from another.
TEST_F(CpiPlugin, InterfacesShareOneModel)
{
    ASSERT_NO_FATAL_FAILURE(loadMain());
    // The second interface comes straight from the factory; plugin_ was obtained through the
    // model.
    auto* const factory = dynamic_cast<zg::FactoryPluginInterface<CPIPluginInterface>::Factory*>(instance_.get());
    ASSERT_NE(nullptr, factory);
    std::unique_ptr<CPIPluginInterface> second;
    Output output = captured([&] { second.reset(factory->create()); });
    ASSERT_NE(nullptr, second);
    EXPECT_NE(plugin_.get(), second.get());
    output = captured([&] {
        EXPECT_TRUE(second->loadCpiFile(write("store.cpi", "DefineClass Store Mask=0x0C000000 Value=0x08000000 "
                                                           "ISet=A32\nDefineCpi Store ISet=A32 Cpi=7\n")
                                            .c_str()));
    });
    // Made by plugin_, not by second. "Generic" has no profile, so the default one is used, and it
    // costs 7 only if the file loaded through second reached the same model; otherwise it would be
    // 1.5.
    HandlerPtr const core = handler("cpu", "Generic");
    ASSERT_NE(nullptr, core);
    EXPECT_EQ(7.0, core->ComputeCpi(kStoreWord, kA32));

    // A null handler is ignored.
    output = captured([&] { plugin_->releaseHandler(nullptr); });
    EXPECT_EQ("", output.out + output.err);
}

}  // namespace test_cpi_per_class_plugin
