// Zentra as the shim's tests need it: one source built in several variants
// (ZENTRA_VARIANT_*), each a libZentra.so of its own. It reports on standard
// output when it is loaded and when its factories are made and deleted, so
// that a test sees how often the shim loaded it and what it released.

#include "Framework/engine/shim/ZentraInterface.h"
#include "Framework/zg/interfaces/VOKATypes.h"

#include <cstdint>
#include <cstdio>
#include <string>

#define ZENTRA_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

__attribute__((constructor)) void announceLoad()
{
    std::printf("zentra loaded\n");
    std::fflush(stdout);
}

// Stands for a component: the shim hands it on and never uses it.
int componentMarker = 0;

int factoriesMade = 0;

class VariantFactory final : public zentra::CpuFactory
{
public:
    explicit VariantFactory(char const* model) : number_(++factoriesMade)
    {
        std::printf("factory %d made for %s\n", number_, model);
        std::fflush(stdout);
        for (int i = 0; i < 2; ++i) {
            std::string const name = "cpu" + std::to_string(i);
            infos_[i] = vexal::VOKATargetInfo_t(static_cast<std::uint32_t>(i), "VariantCore", name.c_str(), "1.0", "",
                                                "Core", 0, true, 1, "", 0, "", false);
            entries_[i].targetInfo = &infos_[i];
            // The entry's own path is not the instance name: the shim must use the record's.
            entries_[i].instancePath = "ignored";
        }
    }
    ~VariantFactory() override
    {
        std::printf("factory %d deleted\n", number_);
        std::fflush(stdout);
    }

    std::uint32_t getNumberOfTargetInfos() override { return 2; }
    zg::TargetInfoEntry const* getTargetInfo(std::uint32_t index) override { return &entries_[index]; }
    int instantiate(zg::ComponentBase** result, std::string const& instanceName, zg::SimulationContext*,
                    zg::Params const&, std::string* error) override
    {
        if (instanceName == "refused") {
            *error = "the variant makes no component named refused\n";
            return 5;
        }
        *result = instanceName == "none" ? nullptr : reinterpret_cast<zg::ComponentBase*>(&componentMarker);
        return 0;
    }

private:
    int number_;
    vexal::VOKATargetInfo_t infos_[2];
    zg::TargetInfoEntry entries_[2];
};

}  // namespace

#ifndef ZENTRA_VARIANT_NO_VERSION_FUNCTION
ZENTRA_EXPORT void getZentraVersion(std::uint32_t* major, std::uint32_t* minor, std::uint32_t* patch)
{
    *major = 11;
    *minor = 23;
#ifdef ZENTRA_VARIANT_OLD
    *patch = 24;
#else
    *patch = 25;
#endif
}
#endif

#ifndef ZENTRA_VARIANT_NO_FACTORY_FUNCTION
ZENTRA_EXPORT int makeCpuFactory(char const* modelName, zentra::CpuFactory** factory, std::string* error)
{
#if defined(ZENTRA_VARIANT_FAILS)
    (void)factory;
    *error = std::string("the variant knows no model ") + modelName + "\n";
    return 1;
#elif defined(ZENTRA_VARIANT_NULL_FACTORY)
    (void)modelName;
    (void)error;
    *factory = nullptr;
    return 0;
#else
    (void)error;
    *factory = new VariantFactory(modelName);
    return 0;
#endif
}
#endif
