#ifndef FRAMEWORK_COMPONENTS_PARAMETERIFTOVOKA2ADAPTER_H
#define FRAMEWORK_COMPONENTS_PARAMETERIFTOVOKA2ADAPTER_H

#include "Framework/components/ParameterInterface.h"
#include "Framework/components/VOKAAllUnsupported.h"
#include "Framework/zg/interfaces/PlexonRegistry.h"
#include "Framework/zg/support/Runnable.h"

#include <functional>

/// A plug-in instance's run-time parameters shown as a debug target: the four
/// parameter operations reach the instance's parameter interface, every other
/// debug operation is unsupported. Interfaces come from the adapter's own
/// registry ("vexal.Plexon", "vexal.PlexonRegistry", "vexal.VOKA2", all
/// revision 0; a newer revision is refused with the newer-model hint). The
/// parameter interface is not owned; its plug-in instance outlives the adapter.
///
/// Debuggers call from their own threads, while the plug-in's parameters
/// (its trace stream, for one) belong to the simulation thread: with a carrier
/// the four operations run as runnables handed to it, which runs them on the
/// simulation thread (or at once where that is safe) and returns its status.
class ParameterIFtoVOKA2Adapter final : public VOKAAllUnsupported
{
public:
    /// Runs the runnable where the plug-in may be called; the status is the
    /// carrier's (not OK: the runnable did not run).
    using Carrier = std::function<vexal::VOKAReturn_t(zg::Runnable&)>;

    explicit ParameterIFtoVOKA2Adapter(RUVO::v0::ParameterInterface* parameterInterface, Carrier carrier = {});
    ~ParameterIFtoVOKA2Adapter() override;
    ParameterIFtoVOKA2Adapter(ParameterIFtoVOKA2Adapter const&) = delete;
    ParameterIFtoVOKA2Adapter& operator=(ParameterIFtoVOKA2Adapter const&) = delete;

    vexal::Plexon* ObtainInterface(char const* name, uint32_t minRevision, uint32_t* actualRevision) override;
    vexal::VOKAReturn_t VOKAGetParameters(uint32_t startIndex, uint32_t desiredNumOfParams, uint32_t* actualNumOfParams,
                                          vexal::VOKAParameterInfo_t* params) override;
    vexal::VOKAReturn_t VOKAGetParameterInfo(char const* parameterName, vexal::VOKAParameterInfo_t* param) override;
    vexal::VOKAReturn_t VOKAGetParameterValues(uint32_t parameterCount, uint32_t* actualNumOfParamsRead,
                                               vexal::VOKAParameterValue_t* paramValuesOut) override;
    vexal::VOKAReturn_t VOKASetParameters(uint32_t parameterCount, vexal::VOKAParameterValue_t* parameters,
                                          vexal::VOKAFactoryErrorMessage_t* error) override;

private:
    /// Calls `call` through the carrier, or directly without one.
    template <typename Call>
    vexal::VOKAReturn_t carry(Call const& call);

    RUVO::v0::ParameterInterface* parameterInterface_;
    Carrier carrier_;
    vexal::PlexonRegistry registry_;
};

#endif
