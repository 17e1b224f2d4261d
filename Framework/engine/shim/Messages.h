#ifndef FRAMEWORK_ENGINE_SHIM_MESSAGES_H
#define FRAMEWORK_ENGINE_SHIM_MESSAGES_H

// Texts of the processor-model shim, each exactly as the system gives it.

namespace shim_msg {

constexpr char const kLoadFailed[] = "Failed to load Zentra core DLL.\n";
constexpr char const kNoVersionFunction[] = "Couldn't find Zentra version function in DLL.\n";
// Followed by the expected version, kFoundVersion, the found one and a line end.
constexpr char const kVersionMismatch[] = "Version mismatch between model and core. Expected: ";
constexpr char const kFoundVersion[] = " found: ";
constexpr char const kNoFactoryFunction[] = "Couldn't find Zentra core factory function in DLL.\n";
constexpr char const kNoFactory[] = "Couldn't instantiate factory from DLL.\n";
constexpr char const kNoComponent[] = "Couldn't instantiate Zentra core from DLL.\n";
constexpr char const kDisableVersionCheck[] = "TOVARO_DISABLE_VERSIONCHECK";

}  // namespace shim_msg

#endif
