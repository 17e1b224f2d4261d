/*
 * Counts the references to a factory, which deletes itself when the last one is released, and
 * names its component type.
 */
#include "Framework/components/runtime/TQComponentFactory.h"

namespace zg {

TQComponentFactory::~TQComponentFactory() = default;

// The factory may no longer exist on return.
void TQComponentFactory::dereference()
{
    if (--references_ == 0)
        delete this;
}

char const* TQComponentFactory::getComponentTypeName()
{
    TargetInfoEntry const* const entry = getTargetInfo(0);
    return entry != nullptr && entry->targetInfo != nullptr ? entry->targetInfo->targetName : "";
}

}  // namespace zg
