#ifndef TESTS_STAND_INS_ZENTRA_KERNEL_STANDINMODEL_H
#define TESTS_STAND_INS_ZENTRA_KERNEL_STANDINMODEL_H

#include "Framework/zg/parameters/Params.h"
#include "stand-ins/zentra/ModelFactory.h"
#include "stand-ins/zentra/ZentraModel.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace zentra_test {

/// One of the stand-in's models made through its factory, as the platform
/// makes it; the factory lives as long as the model.
struct Model
{
    std::unique_ptr<zentra::CpuFactory> factory;
    std::unique_ptr<zg::ComponentBase> component;
    zentra_standin::ZentraModel& model() { return static_cast<zentra_standin::ZentraModel&>(*component); }
};

/// The model of `type` at `path`, without parameters; failures are test
/// failures.
inline Model make(char const* type, char const* path, zg::SimulationContext* context)
{
    Model made;
    zentra::CpuFactory* factory = nullptr;
    std::string error;
    EXPECT_EQ(zentra_standin::makeModelFactory(type, &factory, &error), 0) << error;
    made.factory.reset(factory);
    zg::ComponentBase* component = nullptr;
    if (made.factory) {
        EXPECT_EQ(made.factory->instantiate(&component, path, context, zg::Params(), &error), 0) << error;
    }
    made.component.reset(component);
    return made;
}

}  // namespace zentra_test

#endif
