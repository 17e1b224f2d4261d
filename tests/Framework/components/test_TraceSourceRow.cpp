// Trace sources described by table rows.

#include "Framework/components/TraceSourceRow.h"

#include <cstdint>
#include <gtest/gtest.h>

namespace test_trace_source_row_detail {

using trace_source_details::field_row;
using trace_source_details::source_row;

// Checks how a trace source built from a constant row takes over that row's data when
// declareSource() runs. Both tests share the constexpr rows here: kRow refers to kFields, while
// kBare has no fields at all. The signature given to each source lists one argument type per field
// row, in the same order, so rows and signature have to be changed together.
constexpr field_row kFields[] = {
    {"OFFSET", "Access offset", RUVO::v1::kFieldUnsigned, 8, 0},
    {"NSECURE", "True when not secure", RUVO::v1::kFieldBool, 1, 0},
    {"REG_NAME", "Name", RUVO::v1::kFieldString, 0, 40},
};
constexpr source_row kRow{"Ravlen.Info.Read", "Read.\nDISPLAY %{OFFSET}", kFields};
constexpr source_row kBare{"Ravlen.Info.Done", "Done."};

TEST(TraceSourceRow, DeclaresTheRowsNameDescriptionAndFieldsInOrder)
{
    described_trace_source_t<void(std::uint64_t, bool, trace_source_details::fixed_text<40>)> source(kRow);
    source.declareSource();
    EXPECT_STREQ("Ravlen.Info.Read", source.GetName());
    EXPECT_STREQ("Read.\nDISPLAY %{OFFSET}", source.GetDescription());
    ASSERT_EQ(3u, source.GetNumFields());
    for (std::uint32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(kFields[i].name);
        RUVO::v1::EventFieldType* const field = source.GetFieldByIndex(i);
        EXPECT_STREQ(kFields[i].name, field->GetName());
        EXPECT_STREQ(kFields[i].description, field->GetDescription());
        EXPECT_EQ(kFields[i].type, field->GetType());
        EXPECT_EQ(kFields[i].size, field->GetSize());
    }
    // A string field reports size 0 and carries its capacity separately: the 40 in the REG_NAME
    // row matches fixed_text<40> in the signature.
    EXPECT_EQ(40u, source.GetFieldByIndex(2)->GetMaxSize());

    described_trace_source_t<void()> bare(kBare);
    bare.declareSource();
    EXPECT_STREQ("Ravlen.Info.Done", bare.GetName());
    EXPECT_EQ(0u, bare.GetNumFields());
}

TEST(TraceSourceRow, ANamedSourceKeepsItsNameAndDescription)
{
    described_trace_source_t<void(std::uint64_t, bool, trace_source_details::fixed_text<40>)> source(kRow);
    // Name and description set before declareSource() win over the row, while the fields still
    // come from it.
    source.setName("SEND_Read");
    source.setDescription("Own text");
    source.declareSource();
    EXPECT_STREQ("SEND_Read", source.GetName());
    EXPECT_STREQ("Own text", source.GetDescription());
    EXPECT_EQ(3u, source.GetNumFields());
}

}  // namespace test_trace_source_row_detail
