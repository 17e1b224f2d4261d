#include "Framework/components/TraceSourceRow.h"

#include "Framework/components/TraceFieldInfo.h"

#include <cstring>

namespace trace_source_details {

void declareFromRow(base& kit, zg::EventSourceBase& source, source_row const& row)
{
    if (std::strlen(source.getName()) == 0)
        source.setName(row.name);
    if (std::strlen(source.getDescription()) == 0)
        source.setDescription(row.description);
    for (std::size_t i = 0; i < row.fieldCount; ++i) {
        field_row const& field = row.fields[i];
        kit.addField(&source, field.name, zg::TraceFieldInfo(field.description), field.type, field.size, field.maxSize);
    }
}

}  // namespace trace_source_details
