// The SystemC library defines main and calls sc_main; test programs bring
// GoogleTest's main instead, so this entry point only satisfies the linker.
// The library looks it up by its C name, and programs are built with hidden
// visibility: it must be visible to the shared library.
#include <cstdio>

extern "C" __attribute__((visibility("default"))) int sc_main(int, char**)
{
    std::fputs("sc_main is not used by tests\n", stderr);
    return 1;
}
