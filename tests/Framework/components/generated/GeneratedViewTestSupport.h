#ifndef TESTS_FRAMEWORK_COMPONENTS_GENERATED_GENERATEDVIEWTESTSUPPORT_H
#define TESTS_FRAMEWORK_COMPONENTS_GENERATED_GENERATEDVIEWTESTSUPPORT_H

// A generated component as far as its debug view sees it: a FennickComponent
// whose register table holds `registersBeforeETFR` 32-bit registers (ids
// from `firstRegisterId` up, values in `values`, writes through
// `writeFunction`) followed by the "ETFR" register, as a generated register
// table lists them, and whose messages reach a test port.

#include "Framework/components/generated/GeneratedViews.h"
#include "Framework/components/runtime/FennickComponent.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace generated_test {

using Messages = std::vector<std::pair<std::string, int>>;

class TestComponent : public FennickComponent
{
public:
    explicit TestComponent(char const* path, zg::SimulationContext* context = nullptr)
        : FennickComponent(path, context, zg::Params())
    {
        parentSide.message.bind(
            &received, +[](void* self, std::string const& text, int severity) {
                static_cast<Messages*>(self)->emplace_back(text, severity);
            });
        zg::Port::connectToWithResult(&parentSide, &controlPort());
        deliverPendingMessages();
    }
    ~TestComponent() override
    {
        // The terminate behaviour's part: the view goes before its component.
        delete getDebugView();
    }
    TestComponent(TestComponent const&) = delete;
    TestComponent& operator=(TestComponent const&) = delete;

    /// A register-table routine: the plain registers, then "ETFR".
    static void registerTable(FennickComponent* self)
    {
        auto* component = static_cast<TestComponent*>(self);
        std::vector<zg::VOKARegisterTableEntry> entries;
        std::vector<zg::VOKARegisterAccessFunctions> functions;
        for (std::uint32_t id = 0; id < component->registersBeforeETFR; ++id) {
            zg::VOKARegisterTableEntry entry;
            entry.name = kNames[id % 16];
            entry.groups = "Registers";
            entry.registerId = component->firstRegisterId + id;
            entry.bitWidth = 32;
            entry.wideRead = {component, &TestComponent::readValue};
            entry.wideWrite = component->writeFunction;
            entries.push_back(entry);
        }
        entries.push_back(extendedTargetFeaturesRegister(component->firstRegisterId + component->registersBeforeETFR));
        functions.push_back(extendedTargetFeaturesFunctions(component));
        zg::VOKAParameterAccessor accessor;
        accessor.id = 0;
        component->setupVOKA(entries.data(), static_cast<std::uint32_t>(entries.size()), functions.data(),
                             static_cast<std::uint32_t>(functions.size()), &accessor, 1);
    }

    static zg::AccessFuncResult readValue(void* self, std::uint32_t id, std::uint64_t* words, bool)
    {
        auto* component = static_cast<TestComponent*>(self);
        words[0] = component->values[id - component->firstRegisterId];
        return 0;
    }
    static zg::AccessFuncResult writeValue(void* self, std::uint32_t id, std::uint64_t* words, bool)
    {
        auto* component = static_cast<TestComponent*>(self);
        component->values[id - component->firstRegisterId] = words[0];
        return 0;
    }

    std::uint32_t registersBeforeETFR = 0;
    std::uint32_t firstRegisterId = 0;
    std::uint64_t values[16] = {};
    zg::VOKAFunction<zg::RegisterWideFunction> writeFunction{this, &TestComponent::writeValue};
    zg::ZGControlProtocol parentSide;
    Messages received;

private:
    static constexpr char const* kNames[16] = {"R0", "R1", "R2",  "R3",  "R4",  "R5",  "R6",  "R7",
                                               "R8", "R9", "R10", "R11", "R12", "R13", "R14", "R15"};
};

/// The registers of a view as VOKARegGetMap lists them.
inline std::vector<vexal::VOKARegInfo_t> registerMap(vexal::VOKA& view)
{
    std::vector<vexal::VOKARegInfo_t> infos(64);
    std::uint32_t count = 0;
    if (view.VOKARegGetMap(0xFFFFFFFFu, 0, static_cast<std::uint32_t>(infos.size()), &count, infos.data()) !=
        vexal::VOKA_STATUS_OK)
        count = 0;
    infos.resize(count);
    return infos;
}

inline vexal::VOKAReg_t registerRecord(std::uint32_t number)
{
    vexal::VOKAReg_t record{};
    record.regNumber = number;
    return record;
}

}  // namespace generated_test

#endif
