#ifndef FRAMEWORK_TRACE_CPI_CPIPERCLASSPLUGIN_H
#define FRAMEWORK_TRACE_CPI_CPIPERCLASSPLUGIN_H

// The built-in plug-in "CPIPerClass": reads a CPI definition file into a CPI
// model and hands processor models a factory of CPIPluginInterface objects on
// that model. Made, registered and released by the plug-in manager on the
// engine's set-up thread; what it hands out is used by the processor model,
// which must not overlap building (loadCpiFile, createHandler) with lookups
// (ComputeCpi) on one plug-in.

#include "Framework/trace/cpi/CPIPluginInterface.h"
#include "Framework/trace/cpi/CpiModel.h"
#include "Framework/trace/cpi/Messages.h"
#include "Framework/trace/plugins/FactoryPlugin.h"
#include "Framework/zg/interfaces/Plexon.h"
#include "Framework/zg/interfaces/VOKATypes.h"

#include <cstdint>
#include <vector>

namespace CPIPerClass {

/// Handed to the processor model by create; refers to the plug-in's model,
/// which it must not outlive. Every object made shares the one model.
class PluginImplementation : public CPIPluginInterface
{
public:
    explicit PluginImplementation(CpiModel& model) : model_(model) {}

    bool loadCpiFile(char const* path) override;
    /// Logs the request and, when a CPU map matches the instance name, the
    /// match on the standard output stream. The handler uses the profile of
    /// the mapped CPU type (else of typeName), or the default profile when
    /// there is no profile of that name. Null only when out of memory.
    zg::CpiPluginHandlerInterface* createHandler(char const* instanceName, char const* typeName) override;
    void releaseHandler(zg::CpiPluginHandlerInterface* handler) override;

private:
    CpiModel& model_;
};

/// One core's handler: reads one profile of the model. The profile stays in
/// place while the model grows, so the handler stays valid until the
/// plug-in is released.
class HandlerImplementation : public zg::CpiPluginHandlerInterface
{
public:
    explicit HandlerImplementation(CoreProfile const& profile) : profile_(profile) {}

    double ComputeCpi(uint32_t word, int32_t codeType) override;

private:
    CoreProfile const& profile_;
};

}  // namespace CPIPerClass

/// The "CPI" plug-in. Its instance name is always "CPIPerClassPlugin",
/// whatever name it is instantiated under; that name begins each line it
/// logs on the standard output stream.
class CPIPerClassPlugin : public zg::FactoryPlugin<CPIPluginInterface>
{
public:
    static constexpr char const* kPluginType = zg::msg::cpi::kPluginType;

    /// Reads the file named by the text of the first value with id 0, if
    /// any, and builds the model from it. A missing, unreadable or broken
    /// file leaves the plug-in usable but without interfaces to hand out.
    CPIPerClassPlugin(char const* instanceName, uint32_t count, vexal::VOKAParameterValue_t const* values);
    ~CPIPerClassPlugin() override;

    /// A new PluginImplementation on the model, or null (logged) when
    /// construction did not load a file without error.
    CPIPluginInterface* create() override;

private:
    void log(char const* message);

    CPIPerClass::CpiModel model_;
    bool cpiFileLoaded_ = false;
};

/// The parameter descriptions of the static "CPI" factory, appended to infos:
/// "cpi_file", a string. Run once at load.
void initCpiPluginParameterInfos(std::vector<vexal::VOKAParameterInfo_t>& infos);

/// The entry function of the built-in plug-in: the static factory of
/// CPIPerClassPlugin.
vexal::Plexon* CPIPerClass_GetPlexon();

#endif
