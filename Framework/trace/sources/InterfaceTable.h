#ifndef FRAMEWORK_TRACE_SOURCES_INTERFACETABLE_H
#define FRAMEWORK_TRACE_SOURCES_INTERFACETABLE_H

#include "Framework/zg/interfaces/Plexon.h"

#include <cstddef>
#include <cstdint>

namespace zg {

/// One interface an object answers: `object` for `name` at requested
/// revisions up to `maxRevision`, reporting `reportedRevision`.
struct InterfaceRow
{
    char const* name;
    uint32_t maxRevision;
    uint32_t reportedRevision;
    vexal::Plexon* object;
};

/// The answer of a table of interfaces to ObtainInterface: the object of the
/// first row named `name` (exactly) whose maximum revision is at least
/// `minRevision`, storing its reported revision through `actualRevision`
/// when that is not null; null otherwise (also for a null name).
vexal::Plexon* answerInterface(char const* name, uint32_t minRevision, uint32_t* actualRevision,
                               InterfaceRow const* rows, std::size_t count);

template <std::size_t N>
vexal::Plexon* answerInterface(char const* name, uint32_t minRevision, uint32_t* actualRevision,
                               InterfaceRow const (&rows)[N])
{
    return answerInterface(name, minRevision, actualRevision, rows, N);
}

}  // namespace zg

#endif
