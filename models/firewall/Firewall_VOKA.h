#ifndef MODELS_FIREWALL_FIREWALL_VOKA_H
#define MODELS_FIREWALL_FIREWALL_VOKA_H

#include "Framework/components/VOKAInterface.h"

#include <cstdint>
#include <string>

namespace Firewall_ns {

class Firewall;

/// The firewall's debug view: target "Firewall", version "11.23.25". It lists
/// the firewall's register block in group "Register FW0", then the window
/// registers of each firewall component i in group "Register FW<i>", every
/// register 32 bits wide with its programming-interface offset as the value
/// its hooks receive. Reads and writes are secure accesses of the firewall's
/// debug path, with every side effect a secure bus access has. Owned by the
/// firewall; accesses on the simulation thread.
class Firewall_VOKA : public tq::VOKAInterface
{
public:
    Firewall_VOKA(std::string const& instanceName, zg::ComponentBase* engine, Firewall& firewall);
    ~Firewall_VOKA() override;

protected:
    std::uint32_t registerReadHook(std::uint32_t value, void* data, std::uint32_t capacity, bool sideEffects) override;
    std::uint32_t registerWriteHook(std::uint32_t value, void const* data, bool sideEffects) override;

private:
    void listBlock();
    void listComponent(std::uint32_t index);
    void add(std::string const& name, std::uint32_t offset, std::string const& group);

    Firewall* firewall_;
};

}  // namespace Firewall_ns

#endif
