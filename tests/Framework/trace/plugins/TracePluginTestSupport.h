#ifndef TESTS_FRAMEWORK_TRACE_PLUGINS_TRACEPLUGINTESTSUPPORT_H
#define TESTS_FRAMEWORK_TRACE_PLUGINS_TRACEPLUGINTESTSUPPORT_H

// Helpers of the plug-in manager tests: the test plug-in libraries' paths and
// what they report, and the values an engine would hand back.

#include "Framework/zg/interfaces/VOKATypes.h"
#include "Framework/zg/support/GlobalData.h"
#include "Framework/zg/support/VLMEnvironmentVariables.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace trace_plugin_test {

/// Resolves the process-wide objects the manager uses (the environment lock,
/// the global data) with standard error captured, so that what the process
/// says once about its object registry is not taken for the manager's words.
inline void settleProcessObjects()
{
    testing::internal::CaptureStderr();
    std::string value;
    VLMEnvironmentVariables::get_env_if_present("VLM_PLUGINS", value, true);
    zg::GlobalData::instance();
    testing::internal::GetCapturedStderr();
}

/// A test plug-in library as a plug-in list names it: folder/file.dll.
inline std::string pluginPath(std::string const& folder, std::string const& file)
{
    return std::string(TRACE_TEST_PLUGIN_DIR) + "/" + folder + "/" + file + ".dll";
}

/// The lines "name: id=value ..." of the instances a loaded test plug-in made;
/// empty when the library is not loaded.
inline std::string madeBy(std::string const& folder, std::string const& file)
{
    std::string const path = std::string(TRACE_TEST_PLUGIN_DIR) + "/" + folder + "/lib" + file + ".so";
    void* const library = dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (library == nullptr)
        return std::string();
    auto const made = reinterpret_cast<char const* (*)()>(dlsym(library, "testTracePluginMade"));
    std::string const text = made != nullptr ? made() : "";
    dlclose(library);
    return text;
}

/// The values an engine returns when nobody changed a parameter: the defaults,
/// ids as published.
inline std::vector<vexal::VOKAParameterValue_t> defaultValues(std::vector<vexal::VOKAParameterInfo_t> const& infos)
{
    std::vector<vexal::VOKAParameterValue_t> values;
    for (auto const& info : infos)
        values.emplace_back(info.id, info.dataType, info.defaultValue, info.defaultString);
    return values;
}

inline std::vector<std::string> names(std::vector<vexal::VOKAParameterInfo_t> const& infos)
{
    std::vector<std::string> result;
    for (auto const& info : infos)
        result.emplace_back(info.name);
    return result;
}

}  // namespace trace_plugin_test

#endif
