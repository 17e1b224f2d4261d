#ifndef FRAMEWORK_COMPONENTS_TRACESOURCEROW_H
#define FRAMEWORK_COMPONENTS_TRACESOURCEROW_H

#include "Framework/components/TraceSource.h"

#include <cstddef>
#include <cstdint>

namespace trace_source_details {

/// One field of a trace source as a table row: name, description, type code
/// (RUVO::v1::EventFieldTypeCode), value size in bytes (0 for texts) and the
/// longest text.
struct field_row
{
    char const* name;
    char const* description;
    std::uint32_t type;
    std::uint32_t size;
    std::uint32_t maxSize;
};

/// A trace source as a table row: its name, description and fields in order.
/// The texts are static.
struct source_row
{
    char const* name;
    char const* description;
    field_row const* fields;
    std::size_t fieldCount;

    template <std::size_t N>
    constexpr source_row(char const* sourceName, char const* sourceDescription, field_row const (&rows)[N])
        : name(sourceName), description(sourceDescription), fields(rows), fieldCount(N)
    {
    }
    /// A source without fields.
    constexpr source_row(char const* sourceName, char const* sourceDescription)
        : name(sourceName), description(sourceDescription), fields(nullptr), fieldCount(0)
    {
    }
};

/// What a row-described source's declareSource does: the row's name and
/// description while the source has none yet, then the row's fields in order.
void declareFromRow(base& kit, zg::EventSourceBase& source, source_row const& row);

}  // namespace trace_source_details

/// A typed trace source described by a table row (see trace_source_t): the
/// row must outlive the source. The classes of a model's sources derive from
/// it and pass their row.
template <class F, class A = trace_source_details::default_allocator>
class described_trace_source_t : public trace_source_t<F, A>
{
public:
    explicit described_trace_source_t(trace_source_details::source_row const& row) : row_(&row) {}

    void declareSource() override { trace_source_details::declareFromRow(*this, *this, *row_); }

    trace_source_details::source_row const& row() const { return *row_; }

private:
    trace_source_details::source_row const* row_;
};

#endif
