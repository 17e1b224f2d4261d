/*
 * Keeps the origin of the calling thread's work in a thread-local pointer, which nested scopes
 * save and restore; reading it leaves it in place.
 */
#include "Framework/tavi/instance/TaviRequestOrigin.h"

namespace tavi {
namespace q0lyn {

namespace {

thread_local TaviRequestOrigin const* currentOrigin = nullptr;

}  // namespace

TaviRequestOriginScope::TaviRequestOriginScope(TaviRequestOrigin const* origin) : previous_(currentOrigin)
{
    currentOrigin = origin;
}

TaviRequestOriginScope::~TaviRequestOriginScope()
{
    currentOrigin = previous_;
}

TaviRequestOrigin const* currentRequestOrigin()
{
    return currentOrigin;
}

}  // namespace q0lyn
}  // namespace tavi
