// A library found by file name: each build of it says where it was placed, so a
// test can tell which folder the loader took it from.

extern "C" __attribute__((visibility("default"))) char const* probe_where()
{
    return PROBE_WHERE;
}
