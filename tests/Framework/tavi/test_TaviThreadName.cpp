#include "Framework/tavi/TaviThreadName.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>
#include <string>

namespace tavi {
namespace q0lyn {
namespace {

// The codec reaches the operating system through the thread-name file only:
// no other source of the library includes a system or C header (the C++
// <cxxx> forms excepted) or looks up symbols itself.
TEST(TaviThreadNameTest, SystemCallsStayInTheThreadNameFile)
{
    const std::regex systemHeader(R"(#\s*include\s*<[^>]*\.h>)");
    int sources = 0;
    for (auto const& entry : std::filesystem::directory_iterator(TAVI_SOURCE_DIR)) {
        const std::string file = entry.path().filename().string();
        const std::string extension = entry.path().extension().string();
        if (extension != ".h" && extension != ".cpp")
            continue;
        ++sources;
        if (file == "TaviThreadName.cpp")
            continue;
        SCOPED_TRACE(file);
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        std::smatch include;
        const std::string content = text.str();
        EXPECT_FALSE(std::regex_search(content, include, systemHeader)) << include.str();
        EXPECT_EQ(content.find("dlsym"), std::string::npos);
    }
    EXPECT_GT(sources, 1);
}

}  // namespace
}  // namespace q0lyn
}  // namespace tavi
