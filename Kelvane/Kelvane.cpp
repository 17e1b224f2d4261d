// The shared library is assembled from the subsystem archives; this unit holds
// what belongs to the library as a whole.
#include "Framework/zg/support/Export.h"

// The SystemC user entry of the library: the kernel, loaded with Kelvane,
// calls it on the SystemC thread. The simulation engine elaborates the
// platform here; without it there is nothing to simulate.
extern "C" KELVANE_EXPORT int sc_main(int, char**)
{
    return 1;
}
