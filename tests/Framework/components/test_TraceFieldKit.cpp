// Trace field descriptions turned into fields of a trace source.

#include "Framework/components/TraceSourceDetails.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace test_trace_field_kit_detail {

// Records fields as a trace source does: enumeration pairs sorted by value,
// a value already present ignored, names kept by pointer.
class RecordingSource
{
public:
    struct Field
    {
        std::string name;
        std::string description;
        uint32_t type;
        uint32_t size;
        uint32_t flags;
        std::map<int32_t, char const*> names;
    };
    std::vector<Field> fields;

    uint32_t addFieldStr(std::string const& name, std::string const& description, uint32_t type, uint32_t size,
                         uint32_t flags)
    {
        fields.push_back({name, description, type, size, flags, {}});
        return static_cast<uint32_t>(fields.size() - 1);
    }
    void addEnumElement(uint32_t field, int32_t value, char const* name)
    {
        fields.at(field).names.emplace(value, name);
    }
};

class TestSource : public trace_source_details::base
{
public:
    RecordingSource source;
    void declareSource() override {}
    using trace_source_details::base::addField;
};

TEST(TraceFieldKit, FieldsAreDeclaredAsDescribed)
{
    struct Case
    {
        char const* name;
        std::vector<std::pair<int32_t, char const*>> entries;
        uint32_t expectedType;
        std::map<int32_t, std::string> expectedNames;
        std::size_t expectedKept;
    } const cases[] = {
        {"no names: type, size and flags as given", {}, 2, {}, 0},
        {"bool field with names becomes an enumeration", {{0, "OFF"}, {1, "ON"}}, 3, {{0, "OFF"}, {1, "ON"}}, 2},
        {"same value twice: the source keeps the first",
         {{5, "FIRST"}, {5, "SECOND"}, {-1, "NEG"}},
         3,
         {{-1, "NEG"}, {5, "FIRST"}},
         3},
    };
    for (auto const& row : cases) {
        SCOPED_TRACE(row.name);
        TestSource trace;
        zg::TraceFieldInfo info("the state");
        for (auto const& entry : row.entries)
            info.addEnumValue(entry.first, entry.second);
        trace.addField(&trace.source, "other", zg::TraceFieldInfo("first field"), 1, 4, 0);
        EXPECT_EQ(1u, trace.addField(&trace.source, "state", info, 2, 1, 0x10));
        ASSERT_EQ(2u, trace.source.fields.size());
        RecordingSource::Field const& field = trace.source.fields[1];
        EXPECT_EQ("state", field.name);
        EXPECT_EQ("the state", field.description);
        EXPECT_EQ(row.expectedType, field.type);
        EXPECT_EQ(1u, field.size);
        EXPECT_EQ(0x10u, field.flags);
        std::map<int32_t, std::string> names;
        for (auto const& item : field.names)
            names.emplace(item.first, item.second);
        EXPECT_EQ(row.expectedNames, names);
        EXPECT_EQ(row.expectedKept, trace.keptNameCount());
    }
}

TEST(TraceFieldKit, NamesOutliveTheDescription)
{
    TestSource trace;
    {
        zg::TraceFieldInfo info("mode");
        info.addEnumValue(0, "IDLE").addEnumValue(1, "RUN");
        trace.addField(&trace.source, "mode", info, 2, 1, 0);
    }
    EXPECT_STREQ("IDLE", trace.source.fields[0].names.at(0));
    EXPECT_STREQ("RUN", trace.source.fields[0].names.at(1));
}

TEST(TraceFieldKit, HasEnumValueFindsTheFirstName)
{
    zg::TraceFieldInfo info;
    info.addEnumValue(2, "TWO").addEnumValue(2, "AGAIN").addEnumValue(-3, "MINUS");
    EXPECT_STREQ("TWO", info.hasEnumValue(2));
    EXPECT_STREQ("MINUS", info.hasEnumValue(-3));
    EXPECT_EQ(nullptr, info.hasEnumValue(7));
}

}  // namespace test_trace_field_kit_detail
