// A library that registers a process-exit handler and is then unloaded: the
// handler says the status it was given.

#include "Framework/zg/support/OSProcess.h"

#include <cstdio>

namespace {

void sayStatus(int status, void* argument)
{
    std::fprintf(stderr, "%s: status %d\n", static_cast<char const*>(argument), status);
    std::fflush(stderr);
}

char const kName[] = "exit probe";

}  // namespace

extern "C" __attribute__((visibility("default"))) bool exit_probe_register()
{
    return os_add_exit_handler(&sayStatus, const_cast<char*>(kName));
}
