/*
 * Defines both interface destructors out of line, which anchors their vtables here.
 */
#include "Framework/scheduler/systemc/SimControl.h"

namespace qor {

qor_simcallback_if::~qor_simcallback_if() = default;
qor_simcontrol_if::~qor_simcontrol_if() = default;

}  // namespace qor
