// A process without a framework copy of its own that loads and unloads two
// copies (startup probes) in the order its arguments give and calls the null
// port through them, so that the first copy it loads makes the null port.
//
//   zg_null_port_handover <copy 1> <copy 2> <action>...
//
// Actions: "+n" loads copy n, "-n" unloads it (and fails when it stays
// mapped), "=n" calls the null port through copy n and prints
// "copy n, port k: " and what the copy saw, where k numbers the null port
// addresses in the order they were first seen. A call into unmapped code ends
// the process with a signal.

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <unistd.h>
#include <vector>

namespace {

int fail(char const* what, char const* detail)
{
    std::printf("%s: %s\n", what, detail != nullptr ? detail : "");
    std::fflush(stdout);
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return fail("usage", "zg_null_port_handover <copy 1> <copy 2> <action>...");
    unsetenv("STARTUP_PROBE_RECORDER");
    char const* const paths[2] = {argv[1], argv[2]};
    void* handles[2] = {nullptr, nullptr};
    std::vector<void*> ports;

    for (int i = 3; i < argc; ++i) {
        char const* action = argv[i];
        int const copy = action[1] - '1';
        if ((action[0] != '+' && action[0] != '-' && action[0] != '=') || copy < 0 || copy > 1 || action[2] != '\0')
            return fail("bad action", action);
        if (action[0] == '+') {
            handles[copy] = dlopen(paths[copy], RTLD_NOW | RTLD_LOCAL);
            if (handles[copy] == nullptr)
                return fail("load failed", dlerror());
        } else if (action[0] == '-') {
            if (dlclose(handles[copy]) != 0)
                return fail("unload failed", dlerror());
            handles[copy] = nullptr;
            if (void* still = dlopen(paths[copy], RTLD_NOW | RTLD_NOLOAD)) {
                dlclose(still);
                return fail("stays loaded", action);
            }
        } else {
            auto nullPort = reinterpret_cast<void* (*)()>(dlsym(handles[copy], "probe_nullPort"));
            auto callNullPort =
                reinterpret_cast<void (*)(char*, std::size_t)>(dlsym(handles[copy], "probe_callNullPort"));
            if (nullPort == nullptr || callNullPort == nullptr)
                return fail("probe exports missing", dlerror());
            void* const port = nullPort();
            std::size_t k = 0;
            while (k < ports.size() && ports[k] != port)
                ++k;
            if (k == ports.size())
                ports.push_back(port);
            char text[256];
            callNullPort(text, sizeof text);
            std::printf("copy %d, port %zu: %s\n", copy + 1, k + 1, text);
            std::fflush(stdout);
        }
    }
    // Without exit handlers: the process-wide objects that the copies leave
    // behind (singleton table, environment mutex, null port) are meant to stay
    // until the process ends and are no leak to report.
    std::fflush(stdout);
    _exit(0);
}
