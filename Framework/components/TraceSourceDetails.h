#ifndef FRAMEWORK_COMPONENTS_TRACESOURCEDETAILS_H
#define FRAMEWORK_COMPONENTS_TRACESOURCEDETAILS_H

#include "Framework/components/TraceFieldInfo.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace trace_source_details {

/// Common base of the typed trace sources of hand-written models: turns field
/// descriptions into fields of the underlying trace source. The trace source
/// keeps pointers to the value names it is given, so the base owns those
/// copies; a derived class must destroy its trace source before this base.
/// Used on the elaborating thread while a source is described.
class base
{
public:
    /// Field type of the trace interface for fields whose values have names.
    static constexpr uint32_t kEnumFieldType = 3;

    base() = default;
    base(base const&) = delete;
    base& operator=(base const&) = delete;
    virtual ~base();

    /// Sets the source's name and description unless already set and
    /// declares its fields with addField.
    virtual void declareSource() = 0;

    /// Adds the field `name` to `source` and returns its index. A description
    /// with value names makes an enumeration field (kEnumFieldType instead of
    /// `type`) with every (value, name) pair handed on in order; the source
    /// keeps the first name of a value. `Source` offers
    /// `uint32_t addFieldStr(std::string const& name, std::string const& description, uint32_t type, uint32_t size,
    /// uint32_t flags)` and `void addEnumElement(uint32_t field, int32_t value, char const* name)`.
    template <class Source>
    uint32_t addField(Source* source, std::string const& name, zg::TraceFieldInfo const& info, uint32_t type,
                      uint32_t size, uint32_t flags)
    {
        auto const& entries = info.enumEntries();
        if (entries.empty())
            return source->addFieldStr(name, info.description(), type, size, flags);
        uint32_t const field = source->addFieldStr(name, info.description(), kEnumFieldType, size, flags);
        for (auto const& entry : entries)
            source->addEnumElement(field, entry.first, keepName(entry.second));
        return field;
    }

    /// Number of value names this base keeps for its source.
    std::size_t keptNameCount() const { return names_.size(); }

private:
    char const* keepName(std::string const& name);

    std::vector<std::unique_ptr<char[]>> names_;
};

}  // namespace trace_source_details

#endif
