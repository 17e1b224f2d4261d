#ifndef STAND_INS_ZENTRA_MODELFACTORY_H
#define STAND_INS_ZENTRA_MODELFACTORY_H

#include "Framework/engine/shim/ZentraInterface.h"
#include "stand-ins/zentra/ModelDescription.h"

#include <cstdint>
#include <string>

namespace zentra_standin {

/// Zentra's factory of one model: the model's target information and its
/// components. Elaborating thread.
class ModelFactory final : public zentra::CpuFactory
{
public:
    explicit ModelFactory(ModelDescription const& model) : model_(model) {}

    std::uint32_t getNumberOfTargetInfos() override;
    zg::TargetInfoEntry const* getTargetInfo(std::uint32_t index) override;
    int instantiate(zg::ComponentBase** result, std::string const& instanceName, zg::SimulationContext* context,
                    zg::Params const& params, std::string* error) override;

private:
    ModelDescription const& model_;
};

/// From now on, the first model with cores that any factory makes prints
/// once on standard error what the stand-in is (libZentra.so's entry calls
/// it; test programs that link the models directly stay silent).
/// Elaborating thread.
void announceStandIn();

/// makeCpuFactory's work: 0 with a new factory of the named model, else 1
/// with the error text.
int makeModelFactory(char const* modelName, zentra::CpuFactory** factory, std::string* error);

}  // namespace zentra_standin

#endif
