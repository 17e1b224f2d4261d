#ifndef TESTS_FRAMEWORK_TRACE_SOURCES_SUPPORT_TRACETESTVIEW_H
#define TESTS_FRAMEWORK_TRACE_SOURCES_SUPPORT_TRACETESTVIEW_H

// A component's debug view and component trace, as a debug view base wires
// them, without the component framework: the view answers "vexal.VOKA2" with
// itself and "zg.ComponentTrace" with the trace, and describes itself by a
// target name.

#include "Framework/trace/sources/ComponentTrace.h"
#include "Framework/zg/interfaces/VOKATypes.h"

#include "tests/support/FakeVOKA.h"

#include <cstring>
#include <string>

class TraceTestView : public FakeVOKA
{
public:
    TraceTestView(std::string instanceName, char const* targetName)
        : instanceName_(std::move(instanceName)), targetName_(targetName)
    {
        trace.setDebugInterface(this, &instanceName_);
    }

    vexal::Plexon* ObtainInterface(char const* name, uint32_t minRevision, uint32_t* actual) override
    {
        if (minRevision != 0)
            return nullptr;
        if (actual != nullptr)
            *actual = 0;
        if (std::strcmp(name, "vexal.VOKA2") == 0)
            return this;
        if (std::strcmp(name, "zg.ComponentTrace") == 0)
            return &trace;
        return nullptr;
    }
    R VOKAXfaceGetFeatures(vexal::VOKATargetFeatures_t* features) override
    {
        *features = vexal::VOKATargetFeatures_t{};
        vexal::copyVOKAText(features->targetName, targetName_);
        return vexal::VOKA_STATUS_OK;
    }

    zg::ComponentTrace trace;

private:
    std::string instanceName_;
    char const* targetName_;
};

#endif
