#include "Framework/zg/objects/NullPort.h"

namespace zg {

bool NullPort::connect(Connectable*)
{
    return false;
}

bool NullPort::connectWithResult(Connectable*, ConnectionContext const&)
{
    return false;
}

bool NullPort::isCompatibleWith(Connectable const*) const
{
    return false;
}

}  // namespace zg
