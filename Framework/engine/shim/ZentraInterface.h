#ifndef FRAMEWORK_ENGINE_SHIM_ZENTRAINTERFACE_H
#define FRAMEWORK_ENGINE_SHIM_ZENTRAINTERFACE_H

// The interface of the outside model library Zentra, as the platform calls it.
// C++ objects cross it, so Zentra is built with our compiler and these headers.

#include "Framework/components/runtime/TargetInfoEntry.h"

#include <cstdint>
#include <string>

namespace zg {
class ComponentBase;
class Params;
class SimulationContext;
}  // namespace zg

namespace zentra {

/// The library's file name as the platform names it (loaded as libZentra.so).
constexpr char const kLibraryName[] = "Zentra.dll";
constexpr char const kVersionFunction[] = "getZentraVersion";
constexpr char const kFactoryFunction[] = "makeCpuFactory";

/// The platform's four models.
constexpr char const kHostClusterModel[] = "ORVAN_Vantel-H52x4";
constexpr char const kEnclaveCoreModel[] = "ORVAN_Vantel-L11";
constexpr char const kExternalSystemCoreModel[] = "ORVAN_Vantel-L13";
constexpr char const kInterruptControllerModel[] = "QD74";

/// The version of Zentra the platform is built against.
constexpr std::uint32_t kExpectedMajor = 11;
constexpr std::uint32_t kExpectedMinor = 23;
constexpr std::uint32_t kExpectedPatch = 25;

/// A factory of one Zentra model, made by makeCpuFactory and owned by whoever
/// asked for it (deleted through its virtual destructor). Used on the thread
/// that builds the platform.
class CpuFactory
{
public:
    CpuFactory() = default;
    CpuFactory(CpuFactory const&) = delete;
    CpuFactory& operator=(CpuFactory const&) = delete;
    virtual ~CpuFactory() = default;

    /// How many debuggable instances a component of the model contains.
    virtual std::uint32_t getNumberOfTargetInfos() = 0;
    /// The entry at index (below getNumberOfTargetInfos); it lives as long as
    /// the factory, its records as long as the library.
    virtual zg::TargetInfoEntry const* getTargetInfo(std::uint32_t index) = 0;
    /// Makes a component of the model, owned by the caller. 0 on success with
    /// the component in *result; otherwise a non-zero code with *error filled.
    virtual int instantiate(zg::ComponentBase** result, std::string const& instanceName, zg::SimulationContext* context,
                            zg::Params const& params, std::string* error) = 0;
};

}  // namespace zentra

/// Fills Zentra's version numbers.
using ZentraVersionFunction = void (*)(std::uint32_t* major, std::uint32_t* minor, std::uint32_t* patch);
/// 0 with the model's factory in *factory (which may still be null), else
/// non-zero with *error filled. modelName is zero-terminated.
using ZentraFactoryFunction = int (*)(char const* modelName, zentra::CpuFactory** factory, std::string* error);

#endif
