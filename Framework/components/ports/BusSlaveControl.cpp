#include "Framework/components/ports/BusSlaveControl.h"

namespace pv {

BusSlaveControl::BusSlaveControl()
{
#define MERIDAN_BEHAVIOUR(Stem, Kind, name, Result, Arity, Types) addBehaviour(#name, &(name));
#include "Framework/components/ports/WendraSlaveControl.def"
#undef MERIDAN_BEHAVIOUR
}

BusSlaveControl::~BusSlaveControl() = default;

}  // namespace pv
