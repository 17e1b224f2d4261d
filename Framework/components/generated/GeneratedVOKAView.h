#ifndef FRAMEWORK_COMPONENTS_GENERATED_GENERATEDVOKAVIEW_H
#define FRAMEWORK_COMPONENTS_GENERATED_GENERATEDVOKAVIEW_H

#include "Framework/components/VOKABase.h"
#include "Framework/components/generated/ComponentTypes.h"

#include <cstdint>

namespace Meridan_NMS {

/// The debug view of a generated component: a zg::VOKABase whose target
/// features name the component type of its row (targetName, targetVersion,
/// no profiling, no program counter, the "ETFR" register's id), which
/// describes the memory space of the row's memory family, and which answers
/// the bypass command "GetFeatures" itself. Everything else is
/// zg::VOKABase's, with its threading rules.
class GeneratedVOKAView : public zg::VOKABase
{
public:
    /// `component` (may be null) is the owning component, not owned; its
    /// local name is the view's instance name. `engine` is the simulation
    /// engine or null. `memory` is read by the memory types only.
    GeneratedVOKAView(ComponentType type, FennickComponent* component, zg::ComponentBase* engine,
                      GeneratedMemoryAccess const& memory);
    ~GeneratedVOKAView() override;
    GeneratedVOKAView(GeneratedVOKAView const&) = delete;
    GeneratedVOKAView& operator=(GeneratedVOKAView const&) = delete;

    /// "GetFeatures" (as a prefix: the command is longer than the keyword and
    /// begins with it) answers "::REZUVAVEV:", cut to the response length
    /// with a terminator; a null or empty command, or a null or empty response
    /// on that match, is VOKA_STATUS_IllegalArgument. Any other command goes
    /// to zg::VOKABase.
    vexal::VOKAReturn_t VOKAXfaceBypass(std::uint32_t commandLength, char const* command,
                                        std::uint32_t maxResponseLength, char* response) override;

    /// zg::VOKABase's register read with its threading rules; on a thread
    /// where the engine asks for no hand-over the read runs inline, without
    /// the worker slot's virtual call (no view below this one replaces it).
    vexal::VOKAReturn_t VOKARegRead(std::uint32_t regCount, vexal::VOKAReg_t* reg, std::uint32_t* numRegsRead,
                                    bool doSideEffects) override;

    vexal::VOKAReturn_t readRegisters(std::uint32_t regCount, vexal::VOKAReg_t* reg, std::uint32_t* numRegsRead,
                                      bool doSideEffects) final;

    ComponentTypeRow const& typeRow() const { return *row_; }

    FennickComponent* const component;

private:
    void describeMemory(GeneratedMemoryAccess const& memory);

    ComponentTypeRow const* row_;
};

}  // namespace Meridan_NMS

#endif
