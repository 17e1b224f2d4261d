#ifndef FRAMEWORK_ZG_OBJECTS_NULLPORT_H
#define FRAMEWORK_ZG_OBJECTS_NULLPORT_H

#include "Framework/zg/objects/Port.h"

namespace zg {

/// The port without behaviours that stands in for a port that does not exist.
/// Connecting another port to it connects nothing and succeeds; asking it to
/// connect to anything fails. One object serves the whole process: reach it
/// through Port::nullPort().
///
/// It adds no state to Port, and Port's stays as constructed: no behaviours, no
/// protocol name. The framework copy whose code its virtual table lies in may
/// be unloaded while others use it; a copy that stays then constructs it again
/// in place (NullPort.cpp), which also drops a name or parent that code gave it
/// by publishing it.
class NullPort : public Port
{
public:
    bool connect(Connectable* peer) override;
    bool connectWithResult(Connectable* peer, ConnectionContext const& context) override;
    bool isCompatibleWith(Connectable const* peer) const override;
};

}  // namespace zg

#endif
