// Fuzz target of source descriptions: the input is the description text of a
// trace source, written by whoever built the component. Any text parses; its
// display template (or the whole text when it has none) compiles against an
// event class of every field type, and the line renders from a record whose
// fields all lie inside it.
#include "Framework/trace/format/LineFormat.h"
#include "Framework/trace/format/SourceDescription.h"
#include "Framework/trace/format/TextBuffer.h"

#include "tests/support/FakeEventClass.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace fuzz_display_template {

zg_test::FakeEventClass makeClass()
{
    return zg_test::FakeEventClass({
        {"b", RUVO::v1::kFieldUnsigned, 1, 2, {}},
        {"h", RUVO::v1::kFieldSigned, 2, 3, {}},
        {"w", RUVO::v1::kFieldUnsigned, 4, 5, {}},
        {"q", RUVO::v1::kFieldUnsigned, 8, 9, {}},
        {"flag", RUVO::v1::kFieldBool, 1, 17, {}},
        {"mode", RUVO::v1::kFieldEnum, 1, 18, {{0, "A"}, {1, "B"}}},
        {"odd", RUVO::v1::kFieldUnsigned, 3, 19, {}},
        {"f", RUVO::v1::kFieldFloat, 4, 22, {}},
        {"raw", RUVO::v1::kFieldUnsigned, 0, 28, {}},
        {"text", RUVO::v1::kFieldString, 0, 36, {}},
    });
}

}  // namespace fuzz_display_template

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size)
{
    std::string_view const input(reinterpret_cast<char const*>(data), size);
    zg::SourceDescription const description = zg::parseSourceDescription(input);
    if (description.display && description.display->find_first_not_of(" \t\n\v\f\r") != 0)
        std::abort();

    zg_test::FakeEventClass eventClass = fuzz_display_template::makeClass();
    zg::LineFormat format;
    zg::compileDisplayTemplate(format, description.display ? *description.display : description.text, eventClass, "  ");
    format.finish();

    unsigned char record[48] = {};
    for (std::size_t i = 0; i < sizeof record; ++i)
        record[i] = static_cast<unsigned char>(0x5a + i * 7);
    record[26] = 6;  // raw: 6 bytes
    record[27] = 0;
    record[34] = 5;  // text: 4 characters and the terminating zero
    record[35] = 0;
    zg::TextBuffer buffer(16);
    format.render(buffer, record);
    format.render(buffer, record);
    return 0;
}
