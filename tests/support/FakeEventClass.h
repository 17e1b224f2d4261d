/*
 * Turns each row of a field table into a field type object and answers index-based queries from
 * two parallel vectors, so one index names the same field in both. A consumer typically looks up a
 * field's index by name, then asks for its type and its byte offset with that index. Both vectors
 * are filled during construction and not changed afterwards, which keeps the returned field
 * pointers valid for the event class's lifetime.
 */
#ifndef TESTS_SUPPORT_FAKEEVENTCLASS_H
#define TESTS_SUPPORT_FAKEEVENTCLASS_H

// An event class made from a table of fields (name, type code, size, offset
// in the record, enumeration elements), for code that formats event records
// without a trace source behind them.

#include "Framework/trace/sources/RuvoTrace.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zg_test {

class FakeFieldType : public RUVO::v1::EventFieldType
{
public:
    // The names in enums are stored as raw pointers, so their text must outlive this object;
    // string literals do.
    FakeFieldType(std::string name, uint32_t type, uint16_t size, std::vector<std::pair<uint32_t, char const*>> enums)
        : name_(std::move(name)), type_(type), size_(size), enums_(std::move(enums))
    {
    }
    RUVO::v1::TraceSource* GetSource() override { return nullptr; }
    uint32_t GetIndex() override { return 0; }
    char const* GetName() override { return name_.c_str(); }
    char const* GetDescription() override { return ""; }
    uint32_t GetType() override { return type_; }
    uint16_t GetSize() override { return size_; }
    uint16_t GetMaxSize() override { return size_; }
    uint32_t GetNumEnumElements() override { return static_cast<uint32_t>(enums_.size()); }
    // Indexes run from 0 to GetNumEnumElements() - 1. On a larger index both outputs stay
    // untouched, so check the status before reading them.
    vexal::VOKAReturn_t GetEnumElement(uint32_t index, uint32_t* value, char const** name) override
    {
        if (index >= enums_.size())
            return vexal::VOKA_STATUS_IllegalArgument;
        *value = enums_[index].first;
        *name = enums_[index].second;
        return vexal::VOKA_STATUS_OK;
    }
    // Returns null for every value, so a name can be had only by walking the elements through
    // GetEnumElement.
    char const* LookupEnum(uint32_t) override { return nullptr; }

private:
    std::string name_;
    uint32_t type_;
    uint16_t size_;
    std::vector<std::pair<uint32_t, char const*>> enums_;
};

struct FieldRow
{
    std::string name;
    uint32_t type;
    uint16_t size;
    int64_t offset;
    std::vector<std::pair<uint32_t, char const*>> enums;
};

class FakeEventClass : public RUVO::v1::EventClass
{
public:
    explicit FakeEventClass(std::vector<FieldRow> rows) : rows_(std::move(rows))
    {
        // Builds one type per row in row order, which keeps types_[i] and rows_[i] describing the
        // same field.
        for (FieldRow const& row : rows_)
            types_.emplace_back(row.name, row.type, row.size, row.enums);
    }
    uint16_t GetId() override { return 0; }
    RUVO::v1::TraceSource* GetSource() override { return nullptr; }
    uint32_t GetMask() override { return ~0u; }
    // A fixed size that is not derived from the rows: a 4-byte field at offset 8 ends at byte 12,
    // yet 64 is still reported.
    uint32_t GetRecordSize() override { return 64; }
    uint32_t GetNumFields() override { return static_cast<uint32_t>(rows_.size()); }
    // An index outside the table throws std::out_of_range instead of returning null.
    RUVO::v1::EventFieldType* GetFieldType(uint32_t index) override { return &types_.at(index); }
    int32_t GetValueIndex(char const* name) override
    {
        for (std::size_t i = 0; i < rows_.size(); ++i)
            if (rows_[i].name == name)
                return static_cast<int32_t>(i);
        // -1 means no row has this name; with duplicate names the first row wins.
        return -1;
    }
    int64_t GetValueOffset(uint32_t index) override { return rows_.at(index).offset; }
    vexal::VOKAReturn_t RegisterCallback(RUVO::v1::EventCallback, void*) override { return vexal::VOKA_STATUS_OK; }
    vexal::VOKAReturn_t UnregisterCallback(RUVO::v1::EventCallback, void*) override { return vexal::VOKA_STATUS_OK; }
    vexal::VOKAReturn_t DumpState(RUVO::v1::EventCallback, void*) override { return vexal::VOKA_STATUS_OK; }

private:
    std::vector<FieldRow> rows_;
    std::vector<FakeFieldType> types_;
};

}  // namespace zg_test

#endif
