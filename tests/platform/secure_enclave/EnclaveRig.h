#ifndef TESTS_PLATFORM_SECURE_ENCLAVE_ENCLAVERIG_H
#define TESTS_PLATFORM_SECURE_ENCLAVE_ENCLAVERIG_H

// An enclave block as its composition holds it (HostBlockRig), with a
// signal driver for its inputs.

#include "tests/platform/host_blocks/HostBlockRig.h"

#include <string>

namespace enclave_test {

using host_blocks_test::Log;
using host_blocks_test::Messages;

template <class Component, class Factory>
class EnclaveRig : public host_blocks_test::HostBlockRig<Component, Factory>
{
public:
    explicit EnclaveRig(zg::Params const& params = zg::Params(), char const* name = "top:block")
        : host_blocks_test::HostBlockRig<Component, Factory>(params, name)
    {
    }

    /// Drives the input port `name` once through a transient driver.
    void input(std::string const& name, zg::Signal::State state)
    {
        zg::Port* port = this->block->getPort(name);
        zg::Signal driver;
        zg::Port::connectToWithResult(&driver, port);
        driver.setValue(state);
        driver.disconnectFrom(port);
    }

    static std::string indexed(char const* name, int i) { return std::string(name) + "[" + std::to_string(i) + "]"; }
};

}  // namespace enclave_test

#endif
