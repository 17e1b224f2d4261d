#include "Framework/trace/sources/InterfaceTable.h"

#include <cstring>

namespace zg {

vexal::Plexon* answerInterface(char const* name, uint32_t minRevision, uint32_t* actualRevision,
                               InterfaceRow const* rows, std::size_t count)
{
    if (name == nullptr)
        return nullptr;
    for (std::size_t i = 0; i < count; ++i) {
        InterfaceRow const& row = rows[i];
        if (std::strcmp(row.name, name) != 0 || minRevision > row.maxRevision)
            continue;
        if (actualRevision != nullptr)
            *actualRevision = row.reportedRevision;
        return row.object;
    }
    return nullptr;
}

}  // namespace zg
