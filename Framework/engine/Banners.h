#ifndef FRAMEWORK_ENGINE_BANNERS_H
#define FRAMEWORK_ENGINE_BANNERS_H

#include <string>

namespace qor {

/// The build date in the compiler's date form with single blanks
/// ("Nov 16 2023").
char const* build_date_text();

/// The version extension: empty while the library's patchable version field
/// still holds its marker text, else the field's text up to its first zero
/// byte (at most 102 characters).
std::string version_extension();
/// The same rule applied to a field of 102 bytes.
std::string version_extension_of(char const* field);

/// "Velmont [<version> (<build date>)]", then the ownership and the rights
/// lines, each line ended by a line feed.
std::string qor_get_version_banner();

/// The validation-platform banner. dateText "default" stands for the build
/// date; an empty one leaves the date out.
std::string qor_get_platform_banner(std::string const& productName, std::string const& version, bool platform,
                                    std::string const& dateText);
/// As qor_get_platform_banner, with the given version extension.
std::string platform_banner_with_extension(std::string const& productName, std::string const& version, bool platform,
                                           std::string const& dateText, std::string const& extension);

}  // namespace qor

#endif
