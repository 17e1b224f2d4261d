#ifndef TESTS_SUPPORT_CONNECTIONTAVI_H
#define TESTS_SUPPORT_CONNECTIONTAVI_H

// The debug protocol's side of a test simulation: hands out the connection it
// was given.

#include "Framework/components/runtime/CATaviInterface.h"

#include <cstdint>
#include <cstring>

namespace zg_test {

class ConnectionTavi : public zg::CATaviInterface
{
public:
    explicit ConnectionTavi(tavi::q0lyn::TaviConnectionInterface* connection) : connection_(connection) {}
    vexal::Plexon* ObtainInterface(char const* name, std::uint32_t minRevision, std::uint32_t* actual) override
    {
        if (std::strcmp(name, IFNAME()) != 0 || minRevision > 0)
            return nullptr;
        if (actual != nullptr)
            *actual = 0;
        return this;
    }
    tavi::q0lyn::TaviConnectionInterface* getTaviConnectionInterface() override { return connection_; }

private:
    tavi::q0lyn::TaviConnectionInterface* connection_;
};

}  // namespace zg_test

#endif
