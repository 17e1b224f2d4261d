#include "Framework/zg/parameters/WildcardParameterPattern.h"

#include "Framework/zg/support/StartupSequence.h"

#include <cassert>
#include <new>

namespace {

constexpr std::uint32_t kParametersBand = zg::startupBand(1, 3);
constexpr std::uint32_t kRankWildcardParameterPattern = kParametersBand + 10;

// Zero-initialised storage, so the pattern waits for no C++ static constructor
// and is gone before the lower layers' objects at unload.
alignas(std::regex) unsigned char patternStorage[sizeof(std::regex)];
bool patternMade;

void makePattern()
{
    new (patternStorage) std::regex("\\$<([^>]+)>", std::regex::ECMAScript);
    patternMade = true;
}

void releasePattern()
{
    patternMade = false;
    std::launder(reinterpret_cast<std::regex*>(patternStorage))->~basic_regex();
}

zg::StartupStep const parametersSteps[] = {
    {kRankWildcardParameterPattern, "wildcard parameter pattern", &makePattern, &releasePattern},
};
zg::StartupSteps parametersStepsNode{parametersSteps};

__attribute__((constructor(ZG_STARTUP_REGISTER_PRIORITY))) void addParametersSteps()
{
    zg::StartupSequence::add(parametersStepsNode);
}

}  // namespace

namespace qor {

std::regex const& wildcardParameterPattern()
{
    assert(patternMade && "the wildcard parameter pattern exists from load to unload");
    return *std::launder(reinterpret_cast<std::regex*>(patternStorage));
}

}  // namespace qor
