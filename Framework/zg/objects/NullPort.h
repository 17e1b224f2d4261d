#ifndef FRAMEWORK_ZG_OBJECTS_NULLPORT_H
#define FRAMEWORK_ZG_OBJECTS_NULLPORT_H

#include "Framework/zg/objects/Port.h"

namespace zg {

/// The port without behaviours that stands in for a port that does not exist.
/// Connecting another port to it connects nothing and succeeds; asking it to
/// connect to anything fails. One object serves the whole process: reach it
/// through Port::nullPort().
class NullPort : public Port
{
public:
    bool connect(Connectable* peer) override;
    bool connectWithResult(Connectable* peer, ConnectionContext const& context) override;
    bool isCompatibleWith(Connectable const* peer) const override;
};

}  // namespace zg

#endif
