#ifndef MODELS_FLASH_LOADER_MESSAGES_H
#define MODELS_FLASH_LOADER_MESSAGES_H

// Texts of the flash loader, each exactly as the system prints or publishes
// it. "%s" first is the loader's instance name unless a text says otherwise.

namespace flash_loader {
namespace msg {

constexpr char const kTargetName[] = "FlashLoader";
constexpr char const kTargetVersion[] = "unreleased";
constexpr char const kViewVersion[] = "11.23.25";
constexpr char const kTargetDescription[] = "A device that can preload a gzipped image into flash at startup";
constexpr char const kClassification[] = "Other";
constexpr char const kParamFname[] = "fname";
constexpr char const kParamFnameWrite[] = "fnameWrite";
constexpr char const kNone[] = "(none)";
constexpr char const kParamFnameDescription[] =
    "Filename (Default '(none)' means: Do not load any file. An empty string will cause a warning.)";
constexpr char const kParamFnameWriteDescription[] =
    "FilenameWrite (Default '(none)' means: Do not save any file. An empty string will cause a warning.)";

/// Port names, one per index 0 to 3.
constexpr char const* const kPortNames[] = {"flash_device0", "flash_device1", "flash_device2", "flash_device3"};

constexpr char const kFnameEmpty[] = "%s: FlashLoader: fname parameter is empty. Nothing loaded.\n";
constexpr char const kFnameWriteEmpty[] = "%s: FlashLoader: fnameWrite parameter is empty. Nothing saved.\n";
/// File name only, on standard output.
constexpr char const kCouldNotOpen[] = " - Couldn't open file: %s\n";
constexpr char const kReadError[] = "%s: FlashLoader: Error while reading file '%s'!\n";
constexpr char const kWriteError[] = "%s: FlashLoader: Error while writing file '%s'\n";
/// Instance name, size text, file name.
constexpr char const kLoaded[] = "%s: FlashLoader: Loaded %s from file '%s'\n";
constexpr char const kSaved[] = "%s: FlashLoader: Saved %dMB to file '%s'\n";
constexpr char const kSizeBytes[] = "%u bytes";
constexpr char const kSizeKilobytes[] = "%u kB";
constexpr char const kSizeMegabytes[] = "%u MB";

}  // namespace msg
}  // namespace flash_loader

#endif
