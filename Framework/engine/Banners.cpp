/*
 * Puts together the version and platform banner texts. The platform banner takes its optional
 * extension from a byte field in the library: version_extension copies the field,
 * version_extension_of decides whether it still holds the marker, and
 * platform_banner_with_extension inserts the result after the version. The texts are built anew on
 * every call, with no state changed.
 */
#include "Framework/engine/Banners.h"

#include "Framework/engine/Messages.h"

#include <cstddef>
#include <cstring>

namespace qor {

namespace banners_detail {

constexpr std::size_t kFieldSize = 102;
constexpr char const kMarker[] = "MARKER";

// The field a patch tool may overwrite in the delivered library. Volatile, so
// that every read looks at the bytes in the file instead of a folded constant.
extern "C" __attribute__((used)) char const volatile qor_version_extension_field[kFieldSize] =
    "MARKER_____VEREXT_____PATCH_TOOL__DO_NOT_CHANGE!"
    "_____________________________________________________";

}  // namespace banners_detail

char const* build_date_text()
{
    return "Nov 16 2023";
}

// Only the six letters of the marker are compared, without its terminating zero. field must hold a
// zero byte or 102 readable bytes, as the scan stops at whichever comes first: "p1" and a zero
// give length 2.
std::string version_extension_of(char const* field)
{
    if (std::strncmp(field, banners_detail::kMarker, sizeof banners_detail::kMarker - 1) == 0)
        return std::string();
    std::size_t length = 0;
    while (length < banners_detail::kFieldSize && field[length] != '\0')
        ++length;
    return std::string(field, length);
}

std::string version_extension()
{
    // Bytes are copied one at a time because the field is volatile, which strncmp and std::string
    // cannot take.
    char copy[banners_detail::kFieldSize];
    for (std::size_t i = 0; i < banners_detail::kFieldSize; ++i)
        copy[i] = banners_detail::qor_version_extension_field[i];
    return version_extension_of(copy);
}

std::string qor_get_version_banner()
{
    std::string banner = engine_msg::kProductName;
    banner += " [";
    banner += engine_msg::kVersion;
    banner += " (";
    banner += build_date_text();
    banner += ")]\n";
    banner += engine_msg::kOwnershipNotice;
    banner += '\n';
    banner += engine_msg::kRightsNotice;
    banner += '\n';
    return banner;
}

std::string platform_banner_with_extension(std::string const& productName, std::string const& version, bool platform,
                                           std::string const& dateText, std::string const& extension)
{
    std::string banner = engine_msg::kProductName;
    banner += "\n\n";
    banner += productName;
    banner += ' ';
    banner += version;
    if (!extension.empty()) {
        banner += ' ';
        banner += extension;
    }
    if (platform)
        banner += engine_msg::kPlatformSuffix;
    if (!dateText.empty()) {
        banner += "  (";
        // Only the exact text of kDefaultDate is replaced by the build date; other text is printed
        // as given.
        banner += dateText == engine_msg::kDefaultDate ? std::string(build_date_text()) : dateText;
        banner += ')';
    }
    banner += '\n';
    banner += engine_msg::kOwnershipNotice;
    banner += '\n';
    banner += engine_msg::kRightsNotice;
    banner += "\n\n";
    return banner;
}

std::string qor_get_platform_banner(std::string const& productName, std::string const& version, bool platform,
                                    std::string const& dateText)
{
    return platform_banner_with_extension(productName, version, platform, dateText, version_extension());
}

}  // namespace qor
