#ifndef TESTS_PLUGINS_TEXT_TRACE_GICV3TESTCOMPONENT_H
#define TESTS_PLUGINS_TEXT_TRACE_GICV3TESTCOMPONENT_H

// One interrupt-controller component for the line tests: the stand-in's
// sources of one kind (some rows replaced, to name enumerations as the
// expected lines do), bound to a `PellamGICv3Part` the way the per-component
// object binds them, each event handed to the part's entry point.

#include "Framework/trace/sources/ComponentTrace.h"
#include "plugins/text_trace/Dorvik.h"
#include "plugins/text_trace/PellamGICv3Part.h"
#include "plugins/text_trace/PerComponent.h"
#include "stand-ins/zentra/TraceSources.h"
#include "stand-ins/zentra/TraceTables.h"

#include "DorvikTestSupport.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace gicv3_test {

using dorvik::PellamGICv3Part;
using zentra_standin::TableSource;
using zentra_standin::TraceKind;
using zentra_standin::TraceSourceRow;
using zentra_standin::TraceValue;

/// A value of a field by name: an integer, a text (a literal: zero-ended)
/// or a byte array.
struct Value
{
    Value(char const* fieldName, uint64_t number) : name(fieldName) { value.integer = number; }
    Value(char const* fieldName, std::string_view text) : name(fieldName) { value.data = text.data(); }
    Value(char const* fieldName, std::vector<uint8_t> const& bytes) : name(fieldName)
    {
        value.data = bytes.data();
        value.length = static_cast<uint16_t>(bytes.size());
    }
    char const* name;
    TraceValue value;
};

class GICv3Component
{
public:
    /// The sources of `kind`, a source of a row in `replaced` made from that
    /// row instead (the rows are copied; their fields must outlive the
    /// component).
    explicit GICv3Component(TraceKind kind, std::vector<TraceSourceRow> replaced = {}) : replaced_(std::move(replaced))
    {
        addSources(1u << kind);
    }
    /// The sources of every interrupt-controller kind, each once.
    struct EveryKind
    {};
    explicit GICv3Component(EveryKind /*every*/, std::vector<TraceSourceRow> replaced = {})
        : replaced_(std::move(replaced))
    {
        uint32_t kinds = 0;
        for (unsigned kind = zentra_standin::kTraceGicDistributor; kind <= zentra_standin::kTraceGicv4Its; ++kind)
            kinds |= 1u << kind;
        addSources(kinds);
    }
    GICv3Component(GICv3Component const&) = delete;
    GICv3Component& operator=(GICv3Component const&) = delete;

    /// Binds `source` to a register-access or message kind.
    bool bind(char const* source, unsigned kind, bool updatedValue = false)
    {
        Dorvik::FieldBinding const* const bindings = kind < PellamGICv3Part::kCpuInterfaceSend
                                                         ? part.registerBindings(kind, updatedValue)
                                                         : part.commsBindings(kind);
        if (!attach(source, kind, bindings))
            return false;
        if (kind >= PellamGICv3Part::kCpuInterfaceSend)
            part.learnCommandNames(kind, trace.GetTraceSource(source));
        return true;
    }
    /// Binds `source` to its field set, then the set's descriptors to it.
    bool bindFieldSet(char const* source)
    {
        int const set = PellamGICv3Part::fieldSetIndex(source);
        if (set < 0)
            return false;
        auto const index = static_cast<unsigned>(set);
        if (!attach(source, PellamGICv3Part::kFirstFieldSet + index, part.fieldSet(index).bindings.data()))
            return false;
        part.fieldSet(index).bindToSource(trace.GetTraceSource(source));
        return true;
    }
    /// Binds every field-set source the component has.
    void bindEveryFieldSet()
    {
        for (unsigned set = 0; set < PellamGICv3Part::kFieldSetCount; ++set) {
            if (find(PellamGICv3Part::fieldSetSource(set)) != nullptr)
                bindFieldSet(PellamGICv3Part::fieldSetSource(set));
        }
    }

    /// One value per field of `source`'s row: the named values, the others 0
    /// or empty (all 0 for a source the component lacks).
    std::array<TraceValue, 16> values(char const* source, std::vector<Value> const& named) const
    {
        std::array<TraceValue, 16> record{};
        TableSource const* const found = find(source);
        if (found == nullptr || found->row().fieldCount > record.size())
            return record;
        TraceSourceRow const& row = found->row();
        for (Value const& value : named) {
            for (std::size_t i = 0; i < row.fieldCount; ++i) {
                if (std::strcmp(row.fields[i].name, value.name) == 0)
                    record[i] = value.value;
            }
        }
        return record;
    }

    /// Fires `source` with the named values; the others are 0 or empty.
    void fire(char const* source, std::vector<Value> const& named = {})
    {
        if (TableSource* const found = find(source))
            found->fire(values(source, named).data());
    }

    /// The pending lines (without prefix), then none.
    std::string takeLines()
    {
        std::string text(part.lines().text().view());
        part.reset();
        return text;
    }

    /// The names of the component's sources, in table order.
    std::vector<std::string> sourceNames() const
    {
        std::vector<std::string> names;
        for (auto const& source : sources_)
            names.emplace_back(source->row().name);
        return names;
    }

    TableSource* find(char const* name) const
    {
        for (auto const& source : sources_) {
            if (std::strcmp(source->row().name, name) == 0)
                return source.get();
        }
        return nullptr;
    }

    dorvik_test::Instance plugin = dorvik_test::instantiate({dorvik_test::text(0, "/dev/null")});
    zg::ComponentTrace trace;
    PellamGICv3Part part{*plugin, "gicd"};

private:
    struct Hook
    {
        PellamGICv3Part* part;
        unsigned kind;
    };
    static void onEvent(void* user, RUVO::v1::EventClass* /*eventClass*/, void const* record)
    {
        auto* const hook = static_cast<Hook*>(user);
        hook->part->format(hook->kind, record);
    }
    void addSources(uint32_t kinds)
    {
        TraceSourceRow const* const rows = zentra_standin::traceSources();
        for (std::size_t i = 0; i < zentra_standin::traceSourceCount(); ++i) {
            if ((rows[i].kinds & kinds) == 0 || find(rows[i].name) != nullptr)
                continue;
            TraceSourceRow const* row = &rows[i];
            for (TraceSourceRow const& replacement : replaced_) {
                if (std::strcmp(replacement.name, row->name) == 0)
                    row = &replacement;
            }
            sources_.push_back(std::make_unique<TableSource>(*row));
            trace.addTraceSource(sources_.back().get());
        }
    }
    bool attach(char const* source, unsigned kind, Dorvik::FieldBinding const* bindings)
    {
        RUVO::v1::EventClass* made = nullptr;
        if (!Dorvik::attachSource(&trace, source, bindings, false, &made, nullptr) || made == nullptr)
            return false;
        hooks_.push_back(std::make_unique<Hook>(Hook{&part, kind}));
        return made->RegisterCallback(&onEvent, hooks_.back().get()) == vexal::VOKA_STATUS_OK;
    }

    std::vector<TraceSourceRow> const replaced_;
    std::vector<std::unique_ptr<TableSource>> sources_;
    std::vector<std::unique_ptr<Hook>> hooks_;
};

}  // namespace gicv3_test

#endif
