/*
 * Loads a CPI definition file into one shared model and answers cost queries for single
 * instruction words from it. The plug-in's constructor picks the file from its parameter values
 * and loads it; create then hands out objects that refer to that same model, can merge further
 * files into it and make handlers. A handler is bound to one profile when it is made, and each
 * query only selects a table of that profile by code type. References run from handler to model,
 * so the plug-in has to outlive everything it handed out.
 */
#include "Framework/trace/cpi/CPIPerClassPlugin.h"

#include "Framework/trace/cpi/CPIPerClassParser.h"
#include "Framework/trace/plugins/GenericPluginFactory.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <iterator>
#include <memory>
#include <new>
#include <string>

namespace CPIPerClass {

namespace {

// Separates failures by whether the model was touched: after NotRead it is unchanged, after
// BuiltWithErrors it may hold part of the file.
enum class LoadOutcome
{
    NotRead,
    BuiltWithErrors,
    Loaded
};

// Reads the file with a fresh parser and merges its definitions into the
// model. The reader and the model report their own errors. An exception
// (out of memory, a broken value deep down) ends the load: the processor
// model that asked must not be taken down by a bad file.
LoadOutcome loadInto(CpiModel& model, std::string const& path)
{
    // Set just before build starts, so the handler below can tell an exception thrown while
    // reading from one thrown with the model partly changed.
    bool building = false;
    try {
        // Made inside the try block so that running out of memory here also ends as NotRead.
        std::unique_ptr<CPIPerClassParser> parser = std::make_unique<CPIPerClassParser>();
        if (parser->LoadFile(path, nullptr) != 0)
            return LoadOutcome::NotRead;
        building = true;
        return model.build(parser->definitions) ? LoadOutcome::Loaded : LoadOutcome::BuiltWithErrors;
    } catch (std::exception const& e) {
        std::fprintf(stderr, zg::msg::cpi::kLoadAborted, zg::msg::cpi::kPluginInstanceName, path.c_str(), e.what());
        std::fflush(stderr);
        return building ? LoadOutcome::BuiltWithErrors : LoadOutcome::NotRead;
    }
}

// Instruction set searched per code type; byte code (2) has no table.
constexpr Utils::EnumInstructSet kCodeTypeSets[] = {Utils::A32, Utils::Thumb, Utils::MaxInstructSet, Utils::T2EE,
                                                    Utils::A64};

}  // namespace

bool PluginImplementation::loadCpiFile(char const* path)
{
    // Tested first because constructing a std::string from a null pointer is undefined.
    if (!path)
        return false;
    return loadInto(model_, path) == LoadOutcome::Loaded;
}

zg::CpiPluginHandlerInterface* PluginImplementation::createHandler(char const* instanceName, char const* typeName)
{
    char const* const instance = instanceName ? instanceName : "";
    char const* const type = typeName ? typeName : "";
    std::fprintf(stdout, zg::msg::cpi::kRequestedProfile, zg::msg::cpi::kPluginInstanceName, instance, type);
    std::fflush(stdout);
    try {
        std::string profileName = type;
        // A matching map overrides typeName; without one the requested type name is looked up as
        // given.
        if (CpuMap const* map = model_.mapInstance(instance)) {
            std::fprintf(stdout, zg::msg::cpi::kInstanceMapped, zg::msg::cpi::kPluginInstanceName, instance,
                         map->instanceName.c_str(), map->cpuType.c_str());
            std::fflush(stdout);
            profileName = map->cpuType;
        }
        // The two ways of running out of memory both end in null: the nothrow form covers the
        // handler itself, the catch below covers the strings and lookups.
        return new (std::nothrow) HandlerImplementation(model_.findProfile(profileName));
    } catch (std::bad_alloc const&) {
        return nullptr;
    }
}

void PluginImplementation::releaseHandler(zg::CpiPluginHandlerInterface* handler)
{
    delete handler;
}

double HandlerImplementation::ComputeCpi(uint32_t word, int32_t codeType)
{
    // One unsigned comparison also turns negative code types away.
    if (static_cast<uint32_t>(codeType) >= std::size(kCodeTypeSets)) {
        std::fputs(zg::msg::cpi::kUnknownCodeType, stderr);
        std::fflush(stderr);
        return 0.0;
    }
    // Code types are not table indexes: code type 4 selects A64, whose table is number 1.
    Utils::EnumInstructSet const set = kCodeTypeSets[codeType];
    // Must come before the lookup, since MaxInstructSet is 4 and the tables end at index 3.
    if (set == Utils::MaxInstructSet) {
        std::fputs(zg::msg::cpi::kQuindleNotSupported, stderr);
        std::fflush(stderr);
        return 0.0;
    }
    return profile_.tables[set].lookup(word, set);
}

}  // namespace CPIPerClass

CPIPerClassPlugin::CPIPerClassPlugin(char const*, uint32_t count, vexal::VOKAParameterValue_t const* values)
    : zg::FactoryPlugin<CPIPluginInterface>(zg::msg::cpi::kPluginInstanceName)
{
    vexal::VOKAParameterValue_t const* file = nullptr;
    // A null array skips the loop whatever count says, and the first value with id 0 wins over
    // later ones.
    for (uint32_t i = 0; values && i < count && !file; ++i)
        if (values[i].parameterID == 0)
            file = &values[i];
    if (!file) {
        log(zg::msg::cpi::kLoadDeferred);
        return;
    }
    // The record comes from outside: its text need not be terminated.
    std::string const path(file->stringValue, strnlen(file->stringValue, vexal::VOKA_TEXT_SIZE));
    switch (CPIPerClass::loadInto(model_, path)) {
    // Nothing is logged here because the reader has already reported the reason.
    case CPIPerClass::LoadOutcome::NotRead:
        break;
    case CPIPerClass::LoadOutcome::BuiltWithErrors:
        log(zg::msg::cpi::kLoadHadErrors);
        break;
    case CPIPerClass::LoadOutcome::Loaded:
        // The one place that sets the flag, so create keeps returning null after any other
        // outcome.
        cpiFileLoaded_ = true;
        log(zg::msg::cpi::kLoadedCorrectly);
        break;
    }
}

CPIPerClassPlugin::~CPIPerClassPlugin()
{
    log(zg::msg::cpi::kDestructed);
}

CPIPluginInterface* CPIPerClassPlugin::create()
{
    if (!cpiFileLoaded_) {
        log(zg::msg::cpi::kCreateReturnedNull);
        return nullptr;
    }
    log(zg::msg::cpi::kCreateReturns);
    return new (std::nothrow) CPIPerClass::PluginImplementation(model_);
}

void CPIPerClassPlugin::log(char const* message)
{
    std::fprintf(stdout, zg::msg::cpi::kLogLine, GetName(), message);
    std::fflush(stdout);
}

void initCpiPluginParameterInfos(std::vector<vexal::VOKAParameterInfo_t>& infos)
{
    // The id 0 given here is the one the constructor searches for; the two must change together.
    infos.emplace_back(0, zg::msg::cpi::kCpiFileParameter, vexal::VOKA_PARAM_STRING, zg::msg::cpi::kCpiFileDescription,
                       0, 0, 0, 0, "");
}

vexal::Plexon* CPIPerClass_GetPlexon()
{
    return &zg::GenericPluginFactory<CPIPerClassPlugin>::instance();
}
