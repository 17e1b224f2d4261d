// The SystemC library defines main and calls sc_main; test programs bring
// GoogleTest's main instead, so this entry point only satisfies the linker.
#include <cstdio>

int sc_main(int, char**)
{
    std::fputs("sc_main is not used by tests\n", stderr);
    return 1;
}
