/*
 * Formats a failed library call in a stack buffer and logs it as a failure.
 */
#include "models/sarnic/core/CryptoMessages.h"

#include <cstdio>

namespace ns_Sarnic {

void reportLibraryFailure(CryptoRunLog const& log, char const* name, int code)
{
    if (!log)
        return;
    char text[160];
    // Longer texts are cut to 159 characters and stay terminated.
    std::snprintf(text, sizeof text, "%s failed. Error code %d.", name, code);
    log(true, text);
}

}  // namespace ns_Sarnic
