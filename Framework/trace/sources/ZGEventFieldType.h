#ifndef FRAMEWORK_TRACE_SOURCES_ZGEVENTFIELDTYPE_H
#define FRAMEWORK_TRACE_SOURCES_ZGEVENTFIELDTYPE_H

#include "Framework/trace/sources/RuvoTrace.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zg {

class EventSourceBase;

/// One declared field of a trace source, owned by it.
class ZGEventFieldType final : public RUVO::v1::EventFieldType
{
public:
    /// A non-zero `size` with a `maxSize` of 0 gives a maximum size equal to
    /// the size; a variable-size field (size 0) reserves `maxSize` bytes.
    ZGEventFieldType(EventSourceBase* source, uint32_t index, std::string name, std::string description, uint32_t type,
                     uint16_t size, uint16_t maxSize);
    ZGEventFieldType(ZGEventFieldType const&) = delete;
    ZGEventFieldType& operator=(ZGEventFieldType const&) = delete;
    ~ZGEventFieldType() override;

    RUVO::v1::TraceSource* GetSource() override;
    uint32_t GetIndex() override { return index_; }
    char const* GetName() override { return name_.c_str(); }
    char const* GetDescription() override { return description_.c_str(); }
    uint32_t GetType() override { return type_; }
    uint16_t GetSize() override { return size_; }
    uint16_t GetMaxSize() override { return maxSize_; }
    uint32_t GetNumEnumElements() override { return static_cast<uint32_t>(enumElements_.size()); }
    vexal::VOKAReturn_t GetEnumElement(uint32_t index, uint32_t* value, char const** name) override;
    char const* LookupEnum(uint32_t value) override;

    /// Adds (value, name) at its place in value order; false when `value`
    /// already has a name. `name` is not copied and must outlive the field.
    bool addEnumElement(uint32_t value, char const* name);

    std::string const& name() const { return name_; }
    std::string const& description() const { return description_; }
    uint32_t type() const { return type_; }
    uint16_t size() const { return size_; }
    uint16_t maxSize() const { return maxSize_; }
    /// Bytes the field takes in a record: its size, or 2 + maximum size for a
    /// variable-size field.
    uint32_t slotSize() const { return size_ != 0 ? size_ : 2U + maxSize_; }
    std::vector<std::pair<uint32_t, char const*>> const& enumElements() const { return enumElements_; }

    /// The debug-protocol type text of a field type code.
    static char const* taviTypeText(uint32_t type);

private:
    EventSourceBase* source_;
    uint32_t index_;
    std::string name_;
    std::string description_;
    uint32_t type_;
    uint16_t size_;
    uint16_t maxSize_;
    std::vector<std::pair<uint32_t, char const*>> enumElements_;
};

}  // namespace zg

#endif
