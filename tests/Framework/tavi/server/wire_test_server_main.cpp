// A debug server reduced to the transport, for clients written outside this
// code base: the connection adapters of a small event loop on a free loopback
// port, the fake global instance and one instance to call. Prints
// "listening on port <port>, target <instance id>" and serves until its
// standard input ends.
#include "Framework/tavi/instance/TaviInstance.h"

#include "support/FakeGlobalInstance.h"
#include "support/WireTestServer.h"

#include <cstdio>

int main()
{
    tavi::test::FakeGlobalInstance fake;
    tavi::q0lyn::TaviInstance target(&fake, "test.target", 0);
    tavi::test::WireTestServer server(&fake);
    std::printf("listening on port %u, target %llu\n", static_cast<unsigned>(server.port()),
                static_cast<unsigned long long>(target.getInstId()));
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    return 0;
}
