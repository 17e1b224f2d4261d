#ifndef STAND_INS_ZENTRA_TRACESOURCES_H
#define STAND_INS_ZENTRA_TRACESOURCES_H

#include "Framework/trace/sources/ComponentTrace.h"
#include "Framework/trace/sources/EventSourceBase.h"
#include "Framework/trace/sources/RuvoTrace.h"
#include "stand-ins/zentra/TraceTables.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zentra_standin {

/// The value of one field of an event: `integer` for integer, boolean and
/// enumeration fields (`high` the upper 64 bits of a 16-byte field); `data`
/// for a text (zero-terminated) or a byte array of `length` bytes. Null data
/// reads as empty.
struct TraceValue
{
    std::uint64_t integer = 0;
    std::uint64_t high = 0;
    void const* data = nullptr;
    std::uint16_t length = 0;
};

/// A source declared from its table row. Events carry one value per field of
/// the row, in field order. Simulation thread only; while nobody listens and
/// bypass output is off, fire costs one byte test.
class TableSource final : public zg::EventSourceBase
{
public:
    explicit TableSource(TraceSourceRow const& row);

    TraceSourceRow const& row() const { return row_; }

    /// values: one per field of the row (may be null for a source without
    /// fields).
    void fire(TraceValue const* values)
    {
        if (!isArmed())
            return;
        if (!directPlanned_) {
            emitArmed(values);
            return;
        }
        // The direct dispatch of a planned class, inline: the buffer holds
        // the class's id already.
        zg::ZGEventClass* const only = directClass();
        std::uint8_t* const record = directRecord();
        countDirect();
        writePlanned(0, values, record);
        if (!deliverDirect(only, record))
            endDirect(values);
    }

    /// fire, with the direct dispatch's record written without its plan
    /// while it holds one integer word, as PERIODIC's does: for a source
    /// fired at every slice, whose one consumer then costs a word's copy and
    /// the callback's call.
    void fireInline(TraceValue const* values)
    {
        zg::ZGEventClass* const only = directWordClass_;
        if (only == nullptr) {
            fire(values);
            return;
        }
        countDirect();
        std::uint8_t* const record = directRecord();
        std::memcpy(record + directWord_.at, reinterpret_cast<std::uint8_t const*>(values) + directWord_.value, 8);
        lastPlan_ = 0;
        if (!deliverDirect(only, record))
            endDirect(values);
    }

    /// Decides bypass output now if it is still undecided (as the first
    /// event would), so that isArmed() tells whether anybody would get one.
    void settleBypass() { bypassOn(); }

    /// The values a state dump of this source reports (one per field, kept
    /// by the caller for the source's life); without them a dump is refused.
    void setState(TraceValue const* values) { state_ = values; }
    vexal::VOKAReturn_t DumpState(zg::ZGEventClass* eventClass, RUVO::v1::EventCallback callback,
                                  void* userData) override;

private:
    /// Where the values of one class's record go, worked out once per class:
    /// the integers as 8-byte words in record order, then the texts and byte
    /// arrays, each of which fills its whole area. A word of a narrower
    /// field runs over into the next field's bytes (or the buffer's spare
    /// bytes behind the record), which that field's own write then replaces.
    struct Plan
    {
        struct Word
        {
            std::uint32_t value;  // byte offset of the 8 bytes in the values
            std::uint32_t at;     // record offset
        };
        struct Area
        {
            std::uint32_t value;  // index of the value
            std::uint32_t at;     // record offset of the 2-byte length
            std::uint16_t capacity;
            bool text;
            /// The bytes of the area's room after its length that the
            /// plan's last record wrote. While the buffer's last record is
            /// this plan's (lastPlan_), the room holds zeros beyond them,
            /// but for what a word of the next record runs over.
            std::uint16_t written;
        };
        /// Copied two a round: an odd count ends with its last word twice.
        std::vector<Word> words;
        /// Whether the record holds one word and no area.
        bool oneWord = false;
        /// Texts and byte arrays in record order.
        std::vector<Area> areas;
    };
    static constexpr std::size_t kNoPlan = ~std::size_t{0};

    __attribute__((noinline)) void emitArmed(TraceValue const* values);
    /// Keeps the direct class's plan for the direct path and fireInline.
    void OnDirectChanged() override;
    /// The end of an event whose direct callback changed the registrations.
    __attribute__((noinline)) void endDirect(TraceValue const* values);
    /// The record of the class at `index` of the source's classes.
    void writeRecord(std::size_t index, zg::ZGEventClass* eventClass, TraceValue const* values);
    /// The classes from `first` on get the event, then the counter watchers.
    void emitToClasses(std::size_t first, TraceValue const* values);
    /// The generic writer: one value at a time through the base's field
    /// writers (rows with fields the plans do not cover, state dumps).
    void writeValues(TraceValue const* values);
    /// Plans the classes created since the last call.
    void planClasses();
    /// The record of plan `index` into `record`, the class id aside.
    void writePlanned(std::size_t index, TraceValue const* values, std::uint8_t* record)
    {
        Plan& plan = plans_[index];
        auto const* const from = reinterpret_cast<std::uint8_t const*>(values);
        Plan::Word const* const end = plan.words.data() + plan.words.size();
        for (Plan::Word const* word = plan.words.data(); word != end; word += 2) {
            std::memcpy(record + word[0].at, from + word[0].value, 8);
            std::memcpy(record + word[1].at, from + word[1].value, 8);
        }
        if (!plan.areas.empty())
            writeAreas(plan, values, record, lastPlan_ == index);
        lastPlan_ = index;
    }
    /// `again`: the buffer's last record was this plan's, so each area is
    /// zeroed only as far as the last record wrote it.
    static void writeAreas(Plan& plan, TraceValue const* values, std::uint8_t* record, bool again);
    void bypassValues(TraceValue const* values);

    TraceSourceRow const& row_;
    TraceValue const* state_ = nullptr;
    // Whether every field of the row is an integer of 1, 2, 4, 8 or 16
    // bytes, a variable-size text or a byte array: then records are written
    // through the plans, one per class in class order.
    bool planned_ = true;
    std::vector<Plan> plans_;
    /// The plan whose record the buffer holds last, or kNoPlan after a
    /// record written otherwise (a state dump).
    std::size_t lastPlan_ = kNoPlan;
    /// Whether the direct class (the first) is planned: the direct path
    /// writes its record through plans_.front().
    bool directPlanned_ = false;
    /// The direct class while its plan (the first) is one word,
    /// directWord_, and no area; null otherwise.
    zg::ZGEventClass* directWordClass_ = nullptr;
    Plan::Word directWord_ = {};
};

/// Every source of one kind, listed on a component trace in table order.
class ComponentSources
{
public:
    ComponentSources(zg::ComponentTrace& trace, TraceKind kind);
    ComponentSources(ComponentSources const&) = delete;
    ComponentSources& operator=(ComponentSources const&) = delete;

    TraceKind kind() const { return kind_; }
    /// The source of that name, or null.
    TableSource* find(char const* name) const;
    std::vector<std::unique_ptr<TableSource>> const& sources() const { return sources_; }

private:
    TraceKind kind_;
    std::vector<std::unique_ptr<TableSource>> sources_;
};

/// A traced component that is no debug target (a cache, a TLB, a part of the
/// interrupt controller): its component trace reports its kind as its type.
class SubComponentTrace final : public zg::ComponentTrace
{
public:
    explicit SubComponentTrace(TraceKind kind);
    /// Removes the sources before the component trace goes.
    ~SubComponentTrace() override;

    char const* GetComponentType() override;
    char const* GetComponentVersion() override;
    ComponentSources& sources() { return *sources_; }

private:
    TraceKind kind_;
    std::unique_ptr<ComponentSources> sources_;
};

/// "SystemTraceInterface1" of one model's view: the view's own component
/// trace under the empty path and the traced components below it, in the
/// order added. The traces are not owned.
class ModelTraceList final : public RUVO::v1::SystemTraceInterface
{
public:
    static char const* IFNAME() { return "SystemTraceInterface1"; }
    static std::uint32_t IFREVISION() { return 0; }

    void add(std::string path, RUVO::v1::ComponentTraceInterface* trace);
    std::string const& pathAt(std::size_t index) const { return entries_[index].first; }

    vexal::Plexon* ObtainInterface(char const* name, std::uint32_t minRevision, std::uint32_t* actualRevision) override;
    std::uint32_t GetNumOfTraceComponents() override;
    char const* GetComponentTracePath(std::uint32_t index) override;
    RUVO::v1::ComponentTraceInterface* GetComponentTraceByPath(char const* path) override;
    RUVO::v1::ComponentTraceInterface* GetComponentTrace(std::uint32_t index) override;

private:
    std::vector<std::pair<std::string, RUVO::v1::ComponentTraceInterface*>> entries_;
};

}  // namespace zentra_standin

#endif
