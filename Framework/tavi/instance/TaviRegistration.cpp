/*
 * Keeps, for each thread, the registration its next routed message is meant for; scopes set and
 * restore it.
 */
#include "Framework/tavi/instance/TaviRegistration.h"

namespace tavi {
namespace q0lyn {

namespace {

thread_local TaviRegistration const* intendedRegistration = nullptr;

}  // namespace

TaviIntendedRegistrationScope::TaviIntendedRegistrationScope(TaviRegistration const* registration)
    : previous_(intendedRegistration)
{
    intendedRegistration = registration;
}

TaviIntendedRegistrationScope::~TaviIntendedRegistrationScope()
{
    intendedRegistration = previous_;
}

TaviRegistration const* takeIntendedRegistration()
{
    TaviRegistration const* registration = intendedRegistration;
    // Cleared on taking, so a second message sent within the same scope finds no intended
    // registration.
    intendedRegistration = nullptr;
    return registration;
}

}  // namespace q0lyn
}  // namespace tavi
