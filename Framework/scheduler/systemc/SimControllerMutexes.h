#ifndef FRAMEWORK_SCHEDULER_SYSTEMC_SIMCONTROLLERMUTEXES_H
#define FRAMEWORK_SCHEDULER_SYSTEMC_SIMCONTROLLERMUTEXES_H

#include "Framework/zg/support/OSSync.h"

/// The simulation controller's two mutexes, shared by every copy of the
/// framework in the process so that two copies never run their controllers'
/// critical sections at once. Kept in the process-wide singleton table under
/// the undecorated name of this type; never destroyed once entered there.
struct simulation_controller_mutexes
{
    os_mutex_t callbacks;  // guards a controller's callback list
    os_mutex_t status;     // guards a controller's state and resume flag
};

namespace qor {

/// Finds the process's record or makes and enters it. This copy takes one
/// reference on the first call and keeps it. Any thread.
simulation_controller_mutexes* controller_mutexes();

}  // namespace qor

#endif
