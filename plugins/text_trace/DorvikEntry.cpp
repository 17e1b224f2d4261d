// The two exports of libDorvik.so, with C linkage; everything else in the
// library stays hidden.

#include "plugins/text_trace/DorvikPluginFactory.h"

#define DORVIK_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Made at load, before the plug-in manager looks up an export, so that the
// first call does not race a second loader thread.
DorvikV8PluginFactory& loadedFactory = dorvikPluginFactory();

}  // namespace

DORVIK_EXPORT vexal::Plexon* Dorvik_GetPlexon()
{
    return &loadedFactory;
}

DORVIK_EXPORT vexal::Plexon* GetPlexon()
{
    return Dorvik_GetPlexon();
}
