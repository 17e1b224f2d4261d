#ifndef MODELS_SARNIC_SARNICVOKA_H
#define MODELS_SARNIC_SARNICVOKA_H

#include "Framework/components/VOKAInterface.h"

#include <cstdint>
#include <string>

namespace ns_Sarnic {

class Sarnic;

/// The crypto accelerator's debug view: target "Sarnic", version
/// "11.23.25". After the component's init it lists every register of the
/// core's offset index in group "Default", lowest offset first, each 32 bits
/// wide under its name and description with its offset as the id its hooks
/// receive. Reads and writes are secure privileged accesses of the register
/// file with their side effects and trace events; a read asked without side
/// effects gives the register's base read and emits nothing. While the
/// component's DISABLE_DEVICE is set the view lists nothing and its hooks
/// leave the value alone. Owned by the component; accesses on the simulation
/// thread.
class SarnicVOKA : public tq::VOKAInterface
{
public:
    SarnicVOKA(std::string const& instanceName, zg::ComponentBase* engine, Sarnic& component);
    ~SarnicVOKA() override;

    void setupRegisters();

protected:
    std::uint32_t registerReadHook(std::uint32_t id, void* data, std::uint32_t capacity, bool sideEffects) override;
    std::uint32_t registerWriteHook(std::uint32_t id, void const* data, bool sideEffects) override;

private:
    Sarnic* component_;
};

}  // namespace ns_Sarnic

#endif
