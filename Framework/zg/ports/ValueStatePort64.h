#ifndef FRAMEWORK_ZG_PORTS_VALUESTATEPORT64_H
#define FRAMEWORK_ZG_PORTS_VALUESTATEPORT64_H

#include "Framework/zg/ports/ValuePort64.h"

namespace zg {

/// A 64-bit value line whose current value can also be asked for. getValue
/// has no default: asked with nothing behind it, it reports the undefined
/// behaviour and answers 0.
class ValueStatePort64 : public ValuePort64
{
public:
    ValueStatePort64();
    ~ValueStatePort64() override;

    PeerConnector<unsigned long long()> getValue;
};

}  // namespace zg

#endif
