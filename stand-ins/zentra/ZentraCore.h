#ifndef STAND_INS_ZENTRA_ZENTRACORE_H
#define STAND_INS_ZENTRA_ZENTRACORE_H

#include "Framework/components/VOKAInterface.h"
#include "Framework/zg/scheduler/SchedulerObjects.h"
#include "stand-ins/zentra/EventScript.h"
#include "stand-ins/zentra/TraceSources.h"
#include "stand-ins/zentra/TraceTables.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pv {
class TransactionGenerator;
}
namespace zg::v1_scheduler {
class SchedulerInterfaceForComponents;
}

namespace zentra_standin {

/// A step command's count: decimal digits only, at most 2^64 - 1.
bool parseCycleCount(std::string const& text, std::uint64_t* count);

/// The scheduler units a step of count cycles at rateInHz takes, rounded up,
/// in integers; UINT64_MAX when that is past what 64 bits hold (the timer
/// then ends it at the last instant the kernel can represent). The rate is
/// taken to the nearest hertz and at least 1.
std::uint64_t stepInterval(std::uint64_t count, double rateInHz, double unitInSeconds);

/// What a core reads from the model that holds it.
class CoreHost
{
public:
    virtual ~CoreHost() = default;
    /// Clock cycles of the core's clock since the simulation started.
    virtual std::uint64_t cycles() = 0;
    /// The core's clock rate; 0 without a clock.
    virtual double rateInHz() = 0;
    /// Debug accesses of the core's bus master; null without one.
    virtual pv::TransactionGenerator* bus() = 0;
    /// What the core's slices report may have become wanted: a consumer came
    /// to one of its sources, or recorded events were handed to it
    /// (ZentraCore::wantsSlices). Simulation thread, or while it is stopped.
    virtual void sliceConsumersChanged() {}
};

/// The debug view of a core that executes nothing: a program counter, memory
/// through its bus master, program breakpoints (kept by the base view), and
/// an instruction count equal to the clock cycles since the simulation
/// started. Its registers come in groups, each a table of rows (kRegisterGroups
/// in the source): "Core" holds "PC", as wide as the core's addresses, and the
/// read-only "InstructionCount". A step of n instructions (VOKAExecSingleStep, "Tovaro-Step64:n")
/// runs the simulation for n cycles and then stops it; "LoadApp:FILE" writes
/// an ELF file's loadable segments through the bus master and sets the PC to
/// its entry. Built on the elaborating thread; its workers (the step, the
/// counts, memory, registers, loading and the bypass commands) run on the
/// simulation thread, to which the base view carries other threads' requests:
/// the step arms a kernel timer, the counts read the clock.
///
/// Its trace sources are those of its kind (TraceTables.cpp) on the view's
/// component trace. It reports its own instructions in slices: each
/// reportSlice reports the instructions counted since the last one.
class ZentraCore final : public tq::VOKAInterface, private zg::v1_scheduler::TimerCallback, private zg::ValueListener
{
public:
    /// scheduler may be null: steps are then refused. addressBits: the width
    /// of the core's addresses, and so of its PC (32 or 64).
    /// kind: kTraceCoreA64 or kTraceCoreM; features: DETAILED_CORE_FEATURES.
    ZentraCore(std::string const& instanceName, zg::ComponentBase* engine, CoreHost& host, char const* targetName,
               std::uint32_t addressBits, zg::v1_scheduler::SchedulerInterfaceForComponents* scheduler,
               TraceKind kind = kTraceCoreA64, std::uint32_t features = 0);
    ~ZentraCore() override;

    /// Instructions between two PERIODIC events.
    static constexpr std::uint64_t kPeriodicInstructions = 10000;

    /// Reports the instructions counted since the last slice up to `now`,
    /// the core's count (its model's clock cycles, which the model counts
    /// once per slice for all its cores): SYNC first; then,
    /// while INST, INST_START or INST_END has a consumer, each instruction
    /// as INST_START, INST, INST_END; PERIODIC at every multiple of
    /// kPeriodicInstructions. With nobody listening it tests the sources'
    /// flags and allocates nothing. Simulation thread.
    void reportSlice(std::uint64_t now);
    /// Whether the core wants a slice every kSliceCycles: a source that
    /// reports each instruction has a consumer (or bypass output not yet
    /// off), or a recorded event is still to come. PERIODIC and SYNC alone
    /// are served by the resting slices, which end on every multiple of
    /// kPeriodicInstructions. A model may rest while no core wants them.
    bool wantsSlices() const
    {
        return inst_.isArmed() || instStart_.isArmed() || instEnd_.isArmed() || nextScripted_ < scripted_.size();
    }
    /// Takes the slices up to `count` as run while nothing wanted them: the
    /// next slice reports from `count` + 1.
    void skipSlicesTo(std::uint64_t count) { reported_ = count; }
    /// The instruction count the last slice reported up to.
    std::uint64_t reported() const { return reported_; }
    /// The recorded events this core fires, in file order (not owned; they
    /// must outlive their use or be replaced by an empty list). Each fires
    /// during its instruction, between INST and INST_END, or at the end of
    /// the slice when the slice reports no instructions.
    void setScriptedEvents(std::vector<ScriptEvent const*> events);
    ComponentSources const& traceSources() const { return *sources_; }

    std::uint64_t pc() const { return pc_; }
    /// Runs the simulation for count cycles of the core's clock, then stops
    /// it. Where the model may be touched.
    vexal::VOKAReturn_t step(std::uint64_t count);
    /// Writes the image's segments through the bus master and sets the PC.
    vexal::VOKAReturn_t loadElfFile(std::string const& fileName);

    vexal::VOKAReturn_t singleStep(uint32_t instructionCount, bool stepCycle, bool stepOver) override;
    vexal::VOKAReturn_t readInstructionCount(uint64_t& instructionCount) override;
    vexal::VOKAReturn_t readCycleCount(uint64_t& cycleCount, bool systemCycles) override;
    vexal::VOKAReturn_t handleBypassCommand(uint32_t commandLength, char const* command, uint32_t maxResponseLength,
                                            char* response) override;
    vexal::VOKAReturn_t loadApplication(char const* filename, bool loadData, bool verbose,
                                        char const* parameters) override;
    vexal::VOKAReturn_t readMemory(vexal::VOKAAddrComplete_t startAddress, uint32_t unitsToRead,
                                   uint32_t unitSizeInBytes, uint8_t* data, uint32_t* actualNumOfUnitsRead,
                                   bool doSideEffects) override;
    vexal::VOKAReturn_t writeMemory(vexal::VOKAAddrComplete_t startAddress, uint32_t unitsToWrite,
                                    uint32_t unitSizeInBytes, uint8_t const* data, uint32_t* actualNumOfUnitsWritten,
                                    bool doSideEffects) override;

protected:
    uint32_t registerReadHook(uint32_t value, void* data, uint32_t capacity, bool sideEffects) override;
    uint32_t registerWriteHook(uint32_t value, void const* data, bool sideEffects) override;

private:
    /// One register of a group: its width (0: the core's address width), and
    /// how the core reads it and writes it (null: read-only).
    struct RegisterRow
    {
        char const* name;
        char const* description;
        std::uint32_t bits;
        std::uint64_t (ZentraCore::*read)() const;
        void (ZentraCore::*write)(std::uint64_t value);
    };
    struct RegisterGroup
    {
        char const* name;
        RegisterRow const* rows;
        std::size_t count;
    };

    static RegisterRow const kCoreRegisters[];
    static RegisterGroup const kRegisterGroups[];

    char const* getName() override;
    std::uint64_t instructionCount() const;
    void setPc(std::uint64_t value) { pc_ = value; }
    std::uint64_t signal() override;
    /// A slice source's consumers changed: tells the host when the source
    /// now has one.
    void valueChanged(uint8_t enabled) override;
    void ownerGoingAway() override {}
    /// Moves bytes through the bus master, one byte per access; the count moved.
    std::uint64_t transfer(bool write, std::uint64_t address, std::uint8_t* bytes, std::uint64_t count);
    /// Moves `units` units of `unitBytes` bytes each through the bus master: a
    /// unit of 1, 2, 4 or 8 bytes at an address aligned to its size as one
    /// access of that width (register blocks decode the width, and refuse a
    /// byte where they hold words), any other unit byte by byte. After a unit
    /// that plain memory served, the units left in its 4 KiB page go as one
    /// burst. The bytes moved, up to the first refused access.
    std::uint64_t transferUnits(bool write, std::uint64_t address, std::uint8_t* bytes, std::uint64_t units,
                                std::uint32_t unitBytes);

    /// Looks up a source the core's kind always has.
    TableSource& source(char const* name) const;
    /// The index of a field the source always has.
    static std::size_t fieldIndex(TableSource const& source, char const* name);
    void reportInstructions(std::uint64_t first, std::uint64_t last);
    /// Apart from reportSlice, so that the slices of a core nobody listens
    /// to keep their short path.
    __attribute__((noinline)) void reportPeriodic(std::uint64_t first, std::uint64_t now);
    /// PERIODIC at the multiples of kPeriodicInstructions from `first` to
    /// `last`, itself one.
    __attribute__((noinline)) void reportPeriodics(std::uint64_t first, std::uint64_t last);
    /// Fires the recorded events whose count is at most `count`.
    void fireScripted(std::uint64_t count)
    {
        while (nextScripted_ < scripted_.size() && scripted_[nextScripted_]->count <= count) {
            ScriptEvent const& event = *scripted_[nextScripted_++];
            event.source->fire(event.values.data());
        }
    }

    CoreHost& host_;
    std::string timerName_;
    zg::v1_scheduler::SchedulerInterfaceForComponents* scheduler_;
    std::uint32_t addressBits_;
    std::unique_ptr<zg::v1_scheduler::Timer> stepTimer_;
    std::uint64_t pc_ = 0;
    /// The rows by the value their registers carry to the hooks.
    std::vector<RegisterRow const*> registerRows_;

    std::unique_ptr<ComponentSources> sources_;
    TableSource& inst_;
    TableSource& instStart_;
    TableSource& instEnd_;
    TableSource& periodic_;
    TableSource& sync_;
    /// INST's values: all zero but the PC, INST_COUNT, LOCAL_TIME and ISET.
    std::vector<TraceValue> instValues_;
    std::size_t instPc_;
    std::size_t instCount_;
    std::size_t instLocalTime_;
    TraceValue periodicValue_;
    /// What CORE_INFO and CORE_ENDIAN dump.
    TraceValue coreInfo_[4];
    TraceValue coreEndian_[1];
    /// The instruction count the last slice reported up to.
    std::uint64_t reported_ = 0;
    std::vector<ScriptEvent const*> scripted_;
    std::size_t nextScripted_ = 0;
};

}  // namespace zentra_standin

#endif
