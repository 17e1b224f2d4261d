#include "Framework/engine/Banners.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <iterator>
#include <string>

namespace {

TEST(Banners, VersionBannerHasThreeLines)
{
    EXPECT_EQ("Velmont [11.23.25 (Nov 16 2023)]\nPart of the Meridan virtual platform.\nAll rights reserved.\n",
              qor::qor_get_version_banner());
}

struct PlatformBannerCase
{
    char const* product;
    char const* version;
    bool platform;
    char const* date;
    char const* extension;
    char const* expected;
};

TEST(Banners, PlatformBannerPartsAppearAsAsked)
{
    PlatformBannerCase const cases[] = {
        {"Korvel Target Model", "11.23.25", true, "default", "",
         "Velmont\n\nKorvel Target Model 11.23.25 - Win32  (Nov 16 2023)\n"
         "Part of the Meridan virtual platform.\nAll rights reserved.\n\n"},
        {"Korvel Target Model", "11.23.25", true, "default", "EXT-7",
         "Velmont\n\nKorvel Target Model 11.23.25 EXT-7 - Win32  (Nov 16 2023)\n"
         "Part of the Meridan virtual platform.\nAll rights reserved.\n\n"},
        {"P", "1.0", false, "", "",
         "Velmont\n\nP 1.0\nPart of the Meridan virtual platform.\nAll rights reserved.\n\n"},
        {"P", "1.0", false, "Jan 1 2000", "",
         "Velmont\n\nP 1.0  (Jan 1 2000)\nPart of the Meridan virtual platform.\nAll rights reserved.\n\n"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(c.expected,
                  qor::platform_banner_with_extension(c.product, c.version, c.platform, c.date, c.extension));
    }
}

TEST(Banners, UnpatchedLibraryHasNoVersionExtension)
{
    EXPECT_EQ("", qor::version_extension());
    EXPECT_EQ("Velmont\n\nKorvel Target Model 11.23.25 - Win32  (Nov 16 2023)\n"
              "Part of the Meridan virtual platform.\nAll rights reserved.\n\n",
              qor::qor_get_platform_banner("Korvel Target Model", "11.23.25", true, "default"));
}

TEST(Banners, PatchedFieldIsReadUpToItsFirstZeroOrItsEnd)
{
    char field[102];
    std::string const marker = "MARKER_____VEREXT_____PATCH_TOOL__DO_NOT_CHANGE!";
    std::fill(std::begin(field), std::end(field), '_');
    std::copy(marker.begin(), marker.end(), field);
    field[101] = '\0';
    EXPECT_EQ("", qor::version_extension_of(field));

    std::fill(std::begin(field), std::end(field), 'x');
    EXPECT_EQ(std::string(102, 'x'), qor::version_extension_of(field));
    field[3] = '\0';
    EXPECT_EQ("xxx", qor::version_extension_of(field));
    // Only a field that begins with all six letters is unpatched.
    char const almost[] = "MARKEZ";
    std::copy(std::begin(almost), std::end(almost), field);
    EXPECT_EQ("MARKEZ", qor::version_extension_of(field));
}

}  // namespace
