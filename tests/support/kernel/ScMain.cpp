// The SystemC library defines main and calls sc_main; test programs bring
// GoogleTest's main instead, so this entry point only satisfies the linker.
// The library looks it up with C linkage, so it must be visible to it.
#include <cstdio>

extern "C" __attribute__((visibility("default"))) int sc_main(int, char**)
{
    std::fputs("sc_main is not used by tests\n", stderr);
    return 1;
}
